/*
 * Gives each point of a route a position: points that bring their own keep it, and the rest are
 * looked up in the sources, in the order given. After each source the resolver places what it can,
 * first the two ends and then the points between, which are judged by their distance from the line
 * between the ends and by the detour they cause. The next source is asked only for points still
 * open. Success adds warnings about where positions came from; running out of sources gives a
 * reason that names the points.
 */
#include "navdata/ResolveRoute.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "navdata/FindNavData.h"

namespace {

// With this radius one degree of arc is about 60.04 nm.
constexpr double kEarthRadiusNm = 3440.065;
constexpr double kPi = 3.14159265358979323846;
constexpr double kSameInNm = 1.0;            // entries this close are one point (a VOR and its DME)
constexpr double kOffRouteFloorNm = 200.0;   // off the route by more than this, or half the route
constexpr double kDetourFactor = 10.0;       // a detour this many times the way around it
constexpr double kDetourFloorNm = 20.0;      // ... where the way around counts as at least this

struct CVector {
    double x, y, z;
};

// x points to 0 north 0 east, y to 0 north 90 east, z to the north pole. In this form the 180
// degree meridian needs no special case.
CVector UnitVector(double dLatitude, double dLongitude)
{
    const double dLat = dLatitude * kPi / 180.0;
    const double dLon = dLongitude * kPi / 180.0;
    return {std::cos(dLat) * std::cos(dLon), std::cos(dLat) * std::sin(dLon), std::sin(dLat)};
}

double Dot(const CVector& a, const CVector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

CVector Cross(const CVector& a, const CVector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The angle in radians, from 0 to pi. atan2 of sine and cosine stays accurate for very small
// angles and those near pi, where acos of the dot product loses digits.
double AngleBetween(const CVector& a, const CVector& b)
{
    const CVector c = Cross(a, b);
    return std::atan2(std::sqrt(Dot(c, c)), Dot(a, b));
}

struct CPosition {
    double dLatitude = 0.0;
    double dLongitude = 0.0;
};

double Distance(const CPosition& a, const CPosition& b)
{
    return DistanceNm(a.dLatitude, a.dLongitude, b.dLatitude, b.dLongitude);
}

// Distance from p to the great-circle segment from a to b.
double DistanceFromSegment(const CPosition& p, const CPosition& a, const CPosition& b)
{
    const CVector vp = UnitVector(p.dLatitude, p.dLongitude);
    const CVector va = UnitVector(a.dLatitude, a.dLongitude);
    const CVector vb = UnitVector(b.dLatitude, b.dLongitude);
    // The answer whenever the nearest point of the segment is one of its ends, or no perpendicular
    // can be drawn.
    const double dToEnds = std::min(AngleBetween(vp, va), AngleBetween(vp, vb)) * kEarthRadiusNm;
    CVector normal = Cross(va, vb);
    const double dLength = std::sqrt(Dot(normal, normal));
    // The length is the sine of the angle between a and b. Near zero they coincide or are
    // antipodal, no single great circle is defined, and the division below would blow up.
    if (dLength < 1e-12)
        return dToEnds;
    normal = {normal.x / dLength, normal.y / dLength, normal.z / dLength};
    // The sine of p's angle out of the plane of the great circle; its sign tells the side.
    const double dSide = Dot(vp, normal);
    // The foot of the perpendicular, and whether it lies between a and b.
    CVector foot = {vp.x - dSide * normal.x, vp.y - dSide * normal.y, vp.z - dSide * normal.z};
    const double dFoot = std::sqrt(Dot(foot, foot));
    // p is then a pole of the great circle, equally far from each point on it, so there is no foot
    // to find.
    if (dFoot < 1e-12)
        return dToEnds;
    foot = {foot.x / dFoot, foot.y / dFoot, foot.z / dFoot};
    const double dSegment = AngleBetween(va, vb);
    // For a foot between a and b the two angles add up to the segment's; outside it they add up to
    // more. The margin of 1e-9 radians, a few millimetres, absorbs rounding.
    if (AngleBetween(va, foot) + AngleBetween(foot, vb) > dSegment + 1e-9)
        return dToEnds;
    // For p at 1 north 5 east and a segment along the equator from 0 to 10 east, the sine is that
    // of 1 degree, giving 60.04 nm. The cap keeps rounding above 1 from making asin return NaN.
    return std::asin(std::min(1.0, std::fabs(dSide))) * kEarthRadiusNm;
}

bool SameText(const std::string& a, const std::string& b)
{
    // Folds only a to z, whatever the locale; other bytes must match exactly. The sizes are
    // compared first because std::equal reads as many bytes of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
        return (x >= 'a' && x <= 'z' ? x - 32 : x) == (y >= 'a' && y <= 'z' ? y - 32 : y);
    });
}

// "2,300"
std::string GroupedNumber(double dValue)
{
    // Expects a value that is not negative, as distances are, since a sign would be counted as a
    // digit. For 2300 the comma goes in before index 1, where three digits remain.
    const std::string strDigits = std::to_string(static_cast<long long>(std::llround(dValue)));
    std::string strText;
    for (std::size_t i = 0; i < strDigits.size(); ++i) {
        if (i > 0 && (strDigits.size() - i) % 3 == 0)
            strText += ',';
        strText += strDigits[i];
    }
    return strText;
}

// The candidates a request accepts, by region and airport, with entries at
// the same place counted once.
std::vector<CNavCandidate> AcceptCandidates(const CNavRequest& request, const std::vector<CNavCandidate>& candidates)
{
    std::vector<CNavCandidate> first;   // the airport's own, or en route when no airport is asked for
    std::vector<CNavCandidate> second;  // en route for a terminal fix, or terminal ones
    for (const CNavCandidate& candidate : candidates) {
        // A region rules a candidate out only when both sides give one, so data without regions
        // can still answer a request that names one.
        if (!request.strRegion.empty() && !candidate.strRegion.empty() &&
            !SameText(request.strRegion, candidate.strRegion))
            continue;
        if (!request.strAirport.empty()) {
            // For a fix of EDDF, EDDF's own entries come first and en route entries second; those
            // of other airports are dropped.
            if (SameText(candidate.strAirport, request.strAirport))
                first.push_back(candidate);
            else if (candidate.strAirport.empty())
                second.push_back(candidate);
        } else {
            (candidate.strAirport.empty() ? first : second).push_back(candidate);
        }
    }
    // The second list is used only when the first is empty. The two are not mixed, so a weaker
    // match cannot win by being nearer.
    std::vector<CNavCandidate>& chosen = first.empty() ? second : first;
    std::vector<CNavCandidate> accepted;
    for (const CNavCandidate& candidate : chosen) {
        // Compared with the entries already kept, not with those dropped. Of three entries in a
        // row 0.6 nm apart the second goes, but the third stays, being 1.2 nm from the first.
        // Without this a VOR listed twice would be reported as a choice among several.
        const bool bSeen = std::any_of(accepted.begin(), accepted.end(), [&](const CNavCandidate& other) {
            return DistanceNm(candidate.dLatitude, candidate.dLongitude, other.dLatitude, other.dLongitude) <
                   kSameInNm;
        });
        if (!bSeen)
            accepted.push_back(candidate);
    }
    return accepted;
}

// Why the best of a point's candidates was refused, for the reason.
struct CRefusal {
    bool bAny = false;
    bool bOffRoute = true;   // else a detour
    double dDistance = std::numeric_limits<double>::max();
    std::size_t nSource = 0;
};

// What is known of each point lies in vectors with the same index as the points. Run does not
// reset them, so one object serves one run.
class CResolver {
public:
    CResolver(const std::vector<CRoutePoint>& points, const std::vector<CNavSource*>& sources)
        : m_points(points), m_sources(sources), m_accepted(points.size(), std::vector<std::vector<CNavCandidate>>()),
          m_decided(points.size(), false), m_refusals(points.size())
    {
    }

    bool Run(CResolvedRoute& route, std::string* pstrReason)
    {
        route = CResolvedRoute();
        route.points.resize(m_points.size());
        m_pRoute = &route;
        for (std::size_t i = 0; i < m_points.size(); ++i) {
            if (m_points[i].bKnown) {
                route.points[i].dLatitude = m_points[i].dLatitude;
                route.points[i].dLongitude = m_points[i].dLongitude;
                m_decided[i] = true;
            }
        }
        // Round n decides with the answers of the first n sources. Round 0 has none, and ends the
        // search without asking anyone when each position is known already. With two sources,
        // rounds 0, 1 and 2 decide, and the sources are asked after rounds 0 and 1.
        for (std::size_t nQueried = 0;; ++nQueried) {
            Decide(nQueried);
            std::vector<std::size_t> pending;
            for (std::size_t i = 0; i < m_points.size(); ++i)
                if (!m_decided[i])
                    pending.push_back(i);
            if (pending.empty())
                break;
            // Tested after Decide, so that the answers of the last source are still used before
            // giving up.
            if (nQueried == m_sources.size())
                return Fail(pstrReason);
            // A source that cannot be read ends the whole search, even if a later one might have
            // the points. The route is then left partly filled.
            if (!Query(nQueried, pending, pstrReason))
                return false;
        }
        WriteWarnings();
        return true;
    }

private:
    // Asks source nSource for the pending points, once.
    bool Query(std::size_t nSource, const std::vector<std::size_t>& pending, std::string* pstrReason)
    {
        std::vector<CNavRequest> requests;
        for (const std::size_t i : pending)
            requests.push_back(m_points[i].request);
        std::vector<std::vector<CNavCandidate>> candidates;
        std::string strReason;
        if (!m_sources[nSource]->FindPoints(requests, candidates, &strReason)) {
            if (pstrReason)
                *pstrReason = "cannot search " + m_sources[nSource]->Describe() + ": " + strReason;
            return false;
        }
        // Makes the index k valid below even if a source returned a list of another length.
        candidates.resize(requests.size());
        for (std::size_t k = 0; k < pending.size(); ++k) {
            // Entry k of the answer belongs to point pending[k]. The point gets a slot for each
            // source, and the slots of those not asked yet stay empty.
            auto& accepted = m_accepted[pending[k]];
            accepted.resize(m_sources.size());
            accepted[nSource] = AcceptCandidates(requests[k], candidates[k]);
        }
        return true;
    }

    // Needs at least one point, or the subtraction wraps; ResolveRoute returns early for an empty
    // route.
    std::size_t Last() const { return m_points.size() - 1; }

    // Meaningful only for a decided point, as the others have no position yet.
    CPosition PositionOf(std::size_t i) const
    {
        return {m_pRoute->points[i].dLatitude, m_pRoute->points[i].dLongitude};
    }

    // Final: a decided point is no longer pending, so later sources are not asked for it.
    // nPlausible counts the candidates it was chosen from, including itself.
    void Place(std::size_t i, std::size_t nSource, const CNavCandidate& candidate, int nPlausible)
    {
        CResolvedPoint& point = m_pRoute->points[i];
        point.dLatitude = candidate.dLatitude;
        point.dLongitude = candidate.dLongitude;
        point.nSource = static_cast<int>(nSource);
        point.strSource = m_sources[nSource]->Describe();
        point.nCandidates = nPlausible;
        point.bChosenAmongSeveral = nPlausible > 1;
        point.bFromOldData = m_sources[nSource]->IsOld();
        m_decided[i] = true;
    }

    // The one nearest to near among candidates; the first when near is unknown.
    static std::size_t Nearest(const std::vector<CNavCandidate>& candidates, const CPosition* pNear)
    {
        // Expects at least one candidate, since 0 is returned when nothing is compared. Between
        // equal distances the earlier entry wins.
        std::size_t nBest = 0;
        double dBest = std::numeric_limits<double>::max();
        for (std::size_t k = 0; pNear && k < candidates.size(); ++k) {
            const double d = Distance({candidates[k].dLatitude, candidates[k].dLongitude}, *pNear);
            if (d < dBest) {
                dBest = d;
                nBest = k;
            }
        }
        return nBest;
    }

    // Places what the sources asked so far allow: the two airports first,
    // then, along the route, each point from the first source with a
    // plausible candidate.
    void Decide(std::size_t nQueried)
    {
        // With both ends unknown, the departure takes its first candidate and the destination then
        // the one nearest to it. On a route of one point both indexes are 0, and the test for
        // nOther keeps the point from being measured against itself.
        for (const std::size_t nEnd : {std::size_t(0), Last()}) {
            if (m_decided[nEnd])
                continue;
            const std::size_t nOther = nEnd == 0 ? Last() : 0;
            CPosition other;
            const bool bOther = m_decided[nOther] && nOther != nEnd;
            if (bOther)
                other = PositionOf(nOther);
            // The first source with a candidate wins, even if a later one has a nearer entry. The
            // second bound matters because a point's list has no slots until it has been asked
            // for.
            for (std::size_t s = 0; s < nQueried && s < m_accepted[nEnd].size(); ++s) {
                const auto& candidates = m_accepted[nEnd][s];
                if (candidates.empty())
                    continue;
                Place(nEnd, s, candidates[Nearest(candidates, bOther ? &other : nullptr)],
                      static_cast<int>(candidates.size()));
                break;
            }
        }
        // The points between are judged against both ends, so they wait for a later round.
        if (!m_decided[0] || !m_decided[Last()])
            return;
        const CPosition departure = PositionOf(0);
        const CPosition destination = PositionOf(Last());
        // Half the route, but at least the floor: a route of 300 nm allows 200 nm, one of 1,000 nm
        // allows 500 nm.
        const double dOffRouteLimit = std::max(kOffRouteFloorNm, Distance(departure, destination) / 2.0);
        for (std::size_t i = 1; i < Last(); ++i) {
            if (m_decided[i])
                continue;
            // Stops at index 0 at the latest, as the departure is decided by now. An undecided
            // neighbour is stepped over.
            std::size_t nPrevious = i - 1;
            while (!m_decided[nPrevious])
                --nPrevious;
            std::size_t nNext = i + 1;
            // Looks ahead only to a point that came with its own position, or to the destination.
            // A point placed by lookup does not count here, so a doubtful choice further on cannot
            // sway this one.
            while (!m_points[nNext].bKnown && nNext != Last())
                ++nNext;
            const CPosition previous = PositionOf(nPrevious);
            const CPosition next = PositionOf(nNext);
            // The floor keeps close neighbours from making the limit tiny: with 1 nm between them
            // a detour of up to 200 nm passes, with 100 nm between them up to 1,000 nm.
            const double dAround = std::max(kDetourFloorNm, Distance(previous, next));
            // Starts again from the first source in each round, because a neighbour placed since
            // may have changed previous, and with it what counts as a detour.
            for (std::size_t s = 0; s < nQueried && s < m_accepted[i].size(); ++s) {
                std::vector<CNavCandidate> plausible;
                for (const CNavCandidate& candidate : m_accepted[i][s]) {
                    const CPosition position = {candidate.dLatitude, candidate.dLongitude};
                    const double dOff = DistanceFromSegment(position, departure, destination);
                    const double dDetour = Distance(previous, position) + Distance(position, next);
                    // Tested before the detour, so an entry that fails both tests is recorded as
                    // off the route.
                    if (dOff > dOffRouteLimit)
                        Refuse(i, s, true, dOff);
                    else if (dDetour > kDetourFactor * dAround)
                        Refuse(i, s, false, dDetour);
                    else
                        plausible.push_back(candidate);
                }
                // A source whose entries were all refused does not end the search: the next one
                // gets its turn.
                if (plausible.empty())
                    continue;
                Place(i, s, plausible[Nearest(plausible, &previous)], static_cast<int>(plausible.size()));
                break;
            }
        }
    }

    void Refuse(std::size_t i, std::size_t nSource, bool bOffRoute, double dDistance)
    {
        // By this test a detour replaces an entry off the route but not the other way round, and
        // within a kind the shorter distance is kept. After 900 nm off the route, a 2,500 nm
        // detour and 300 nm off the route, the detour remains.
        CRefusal& refusal = m_refusals[i];
        // An entry off the route is the worse mistake to explain; among the same kind the nearest.
        if (refusal.bAny && (refusal.bOffRoute < bOffRoute ||
                             (refusal.bOffRoute == bOffRoute && refusal.dDistance <= dDistance)))
            return;
        refusal.bAny = true;
        refusal.bOffRoute = bOffRoute;
        refusal.dDistance = dDistance;
        refusal.nSource = nSource;
    }

    bool HasCandidates(std::size_t i) const
    {
        // Counts accepted entries whether or not they were later refused as implausible.
        return std::any_of(m_accepted[i].begin(), m_accepted[i].end(),
                           [](const std::vector<CNavCandidate>& c) { return !c.empty(); });
    }

    // Names each point left unplaced, and what was searched.
    bool Fail(std::string* pstrReason) const
    {
        std::string strSearched;
        for (std::size_t s = 0; s < m_sources.size(); ++s)
            strSearched += (s ? ", " : "") + m_sources[s]->Describe();
        std::string strReason;
        for (std::size_t i = 0; i < m_points.size(); ++i) {
            if (m_decided[i])
                continue;
            const CRefusal& refusal = m_refusals[i];
            std::string strPoint;
            // Refused entries, no entries and entries not judged are told apart. The reason does
            // not end up empty: an end with a candidate is placed, so an end that holds up the
            // others has none and is named.
            if (refusal.bAny) {
                strPoint = DescribeRoutePoint(m_points, i) + " was found only ";
                strPoint += refusal.bOffRoute ? GroupedNumber(refusal.dDistance) + " nm off the route"
                                              : "where it makes a " + GroupedNumber(refusal.dDistance) + " nm detour";
                strPoint += " in " + m_sources[refusal.nSource]->Describe();
            } else if (!HasCandidates(i)) {
                strPoint = DescribeRoutePoint(m_points, i) + " is not in the navigation data searched: " + strSearched;
            } else {
                continue;  // not judged: the route's airports are not placed
            }
            strReason += (strReason.empty() ? "" : "; ") + strPoint;
        }
        if (pstrReason)
            *pstrReason = strReason;
        return false;
    }

    void WriteWarnings()
    {
        std::vector<int> counts(m_sources.size(), 0);
        for (const CResolvedPoint& point : m_pRoute->points)
            if (point.nSource >= 0)
                ++counts[static_cast<std::size_t>(point.nSource)];
        std::string strSummary;
        for (std::size_t s = 0; s < m_sources.size(); ++s) {
            if (counts[s] == 0)
                continue;
            // "X-Plane 12 (cycle 2401)" -> "X-Plane 12 navigation data (cycle 2401)"
            std::string strData = m_sources[s]->Describe();
            // Without a parenthesis the words go at the end of the name.
            const std::size_t nParen = strData.find(" (");
            strData.insert(nParen == std::string::npos ? strData.size() : nParen, " navigation data");
            // Only the first source carries the total: "3 of 5 waypoints placed from X-Plane 12
            // navigation data (cycle 2401), 1 from Little Navmap navigation data (MSFS 2024)".
            if (strSummary.empty())
                strSummary = std::to_string(counts[s]) + " of " + std::to_string(m_points.size()) +
                             " waypoints placed from " + strData;
            else
                strSummary += ", " + std::to_string(counts[s]) + " from " + strData;
        }
        if (!strSummary.empty())
            m_pRoute->warnings.push_back(strSummary);
        for (std::size_t i = 0; i < m_points.size(); ++i) {
            const CResolvedPoint& point = m_pRoute->points[i];
            if (!point.bChosenAmongSeveral && !point.bFromOldData)
                continue;
            std::string strLine = DescribeRoutePoint(m_points, i) + ": ";
            if (point.bChosenAmongSeveral)
                strLine += std::to_string(point.nCandidates) + " in the data, the one nearest the route taken";
            else
                strLine += "found";
            if (point.bFromOldData)
                strLine += " in old data only (" + point.strSource + "), which may have changed since";
            strLine += " (" + FormatPosition(point.dLatitude, point.dLongitude) + ")";
            m_pRoute->warnings.push_back(strLine);
        }
    }

    // Both are references to the caller's vectors, which must outlive this object and keep their
    // size while it runs.
    const std::vector<CRoutePoint>& m_points;
    const std::vector<CNavSource*>& m_sources;
    std::vector<std::vector<std::vector<CNavCandidate>>> m_accepted;  // [point][source]
    std::vector<bool> m_decided;
    std::vector<CRefusal> m_refusals;
    CResolvedRoute* m_pRoute = nullptr;
};

}  // namespace

double DistanceNm(double dLatitude1, double dLongitude1, double dLatitude2, double dLongitude2)
{
    const double dLat1 = dLatitude1 * kPi / 180.0;
    const double dLat2 = dLatitude2 * kPi / 180.0;
    const double dHalfLat = (dLat2 - dLat1) / 2.0;
    // Halves and converts to radians in one step. The difference may exceed 180 degrees: from 179
    // east to 179 west it is -358, and the squared sine of -179 equals that of 1, so the way
    // across the date line comes out as 2 degrees.
    const double dHalfLon = (dLongitude2 - dLongitude1) * kPi / 360.0;
    const double h = std::sin(dHalfLat) * std::sin(dHalfLat) +
                     std::cos(dLat1) * std::cos(dLat2) * std::sin(dHalfLon) * std::sin(dHalfLon);
    // Rounding can lift the root just above 1 for points on opposite sides of the globe, where
    // asin would give NaN.
    return 2.0 * kEarthRadiusNm * std::asin(std::min(1.0, std::sqrt(h)));
}

std::string FormatPosition(double dLatitude, double dLongitude)
{
    // Whole numbers only, so that no locale has a say.
    auto part = [](double dValue, char cPositive, char cNegative, int nDegreeDigits) {
        // Rounded once, before the split, so minutes cannot show as 60.0: 50.99999 becomes 30600
        // tenths and prints as 51 degrees 00.0. For 8.5706 it is 5142 tenths, that is 8 degrees
        // 34.2.
        const long long nTenths = std::llround(std::fabs(dValue) * 600.0);  // tenths of a minute
        char text[32];
        // The star takes the number of degree digits from the argument, two for latitude and three
        // for longitude. The two escaped bytes are the degree sign in UTF-8.
        std::snprintf(text, sizeof text, "%c%0*lld\xC2\xB0%02lld.%lld'", dValue < 0.0 ? cNegative : cPositive,
                      nDegreeDigits, nTenths / 600, nTenths % 600 / 10, nTenths % 10);
        return std::string(text);
    };
    return part(dLatitude, 'N', 'S', 2) + " " + part(dLongitude, 'E', 'W', 3);
}

std::string DescribeRoutePoint(const std::vector<CRoutePoint>& points, std::size_t nIndex)
{
    const CRoutePoint& point = points[nIndex];
    const CNavRequest& request = point.request;
    // Only an airport at either end of a longer route gets these words; a route of a single point
    // is described as a waypoint.
    if (request.nType == NAVPOINT_AIRPORT && points.size() > 1 && (nIndex == 0 || nIndex + 1 == points.size()))
        return std::string(nIndex == 0 ? "the departure airport (" : "the destination airport (") + request.strIdent +
               ")";
    // Indexed by the request's type, so the order must follow NavPointType. A result reads
    // "waypoint 4 (ROKIL, ED, intersection of EDDF)".
    static const char* const kTypes[] = {"airport", "intersection", "VOR", "NDB"};
    std::string strText = "waypoint " + std::to_string(point.nWaypoint) + " (" + request.strIdent;
    if (!request.strRegion.empty())
        strText += ", " + request.strRegion;
    strText += ", ";
    strText += kTypes[request.nType];
    if (!request.strAirport.empty())
        strText += " of " + request.strAirport;
    return strText + ")";
}

bool ResolveRoute(const std::vector<CRoutePoint>& points, const std::vector<CNavSource*>& sources,
                  const std::vector<std::string>& placesLooked, CResolvedRoute& route, std::string* pstrReason)
{
    // Missing sources matter only if some point needs a lookup; a route with its positions given
    // resolves without them.
    const bool bAnyUnknown = std::any_of(points.begin(), points.end(), [](const CRoutePoint& p) { return !p.bKnown; });
    if (bAnyUnknown && sources.empty()) {
        if (pstrReason)
            *pstrReason = DescribeNoNavData(placesLooked);
        return false;
    }
    // Must come before the resolver is built, because its index of the last point would wrap on an
    // empty route.
    if (points.empty()) {
        route = CResolvedRoute();
        return true;
    }
    try {
        CResolver resolver(points, sources);
        return resolver.Run(route, pstrReason);
    } catch (const std::exception& error) {
        if (pstrReason)
            *pstrReason = std::string("cannot look up the route: ") + error.what();
        return false;
    }
}
