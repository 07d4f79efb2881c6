#include "route/RoutePicture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>

#include <GeographicLib/AzimuthalEquidistant.hpp>
#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>

#include "model/FlightPlan.h"
#include "route/LandOutlines.h"

namespace {

using GeographicLib::AzimuthalEquidistant;
using GeographicLib::Geocentric;
using GeographicLib::Geodesic;
using GeographicLib::GeodesicLine;

constexpr double kMetresPerNauticalMile = 1852.0;

// A spike: both of a waypoint's legs at least this long, while its
// neighbours lie within a tenth of the shorter leg of each other, and the
// point with the sign of its latitude or longitude turned lies within that
// tenth of both of them; judged from the three points alone, so that a plan
// of three is covered. A lost sign moves a fix by thousands of kilometres;
// an out-and-return glider task turns a few hundred out, and a flight out
// to a far airport and back turns nowhere near a mirror of its start.
constexpr double kSpikeLegMetres = 500'000.0;
constexpr double kSpikeNeighbourShare = 0.1;

// The smallest stretch of the earth a picture shows: one point, or a few
// close together, still get some land around them.
constexpr double kMinimumSpanMetres = 40'000.0;
// Land further from the centre than this is not drawn: near the antipode the
// projection turns outlines inside out.
constexpr double kLandReachMetres = 17'000'000.0;
// Great-circle arcs get at most about this many extra points in all.
constexpr double kArcPointBudget = 20'000.0;

struct CUsablePoint {
    std::size_t nWaypoint;
    double dLatitude;
    double dLongitude;
};

bool IsUsable(const CWaypoint& waypoint)
{
    return std::isfinite(waypoint.m_dLatitude) && std::isfinite(waypoint.m_dLongitude) &&
           std::abs(waypoint.m_dLatitude) <= 90.0 && std::abs(waypoint.m_dLongitude) <= 180.0;
}

std::string NumberText(double dValue)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, dValue);
    return std::string(buffer, result.ptr);
}

std::string NauticalMilesText(double dMetres)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::llround(dMetres / kMetresPerNauticalMile));
    return std::string(buffer, result.ptr) + " nm";
}

// "waypoint 3 (DIXAN)", numbered from 1 as a pilot counts.
std::string WaypointText(std::size_t nWaypoint, const CWaypoint& waypoint)
{
    std::string strText = "waypoint " + std::to_string(nWaypoint + 1);
    if (!waypoint.m_strName.empty())
        strText += " (" + waypoint.m_strName + ")";
    return strText;
}

// The plan's departure or destination for the summary: a missing one is
// "?", never the name of the first or last waypoint, which is not the
// airport the plan leaves or flies to.
std::string EndText(const std::string& strIdentifier)
{
    return strIdentifier.empty() ? "?" : strIdentifier;
}

double Distance(const CUsablePoint& from, const CUsablePoint& to)
{
    double dMetres = 0.0;
    Geodesic::WGS84().Inverse(from.dLatitude, from.dLongitude, to.dLatitude, to.dLongitude, dMetres);
    return dMetres;
}

// The route as measured: its usable points, the legs between them (leg i
// joins points i and i + 1) and what the checks found.
struct CMeasuredRoute {
    std::vector<CUsablePoint> points;
    std::vector<double> legs;
    CRouteMeasure measure;
};

// A finding before its text is made: only the listed ones get one.
struct CFoundPoint {
    RouteFindingKind nKind;
    std::size_t nWaypoint;
    double dShorter = 0.0;     // a spike's shorter leg
    double dNeighbours = 0.0;  // and the distance between its neighbours
};

void FindSpikes(CMeasuredRoute& route, std::vector<CFoundPoint>& spikes)
{
    for (std::size_t i = 1; i + 1 < route.points.size(); ++i) {
        const double dShorter = std::min(route.legs[i - 1], route.legs[i]);
        if (dShorter < kSpikeLegMetres)
            continue;
        const double dNeighbours = Distance(route.points[i - 1], route.points[i + 1]);
        const double dNear = kSpikeNeighbourShare * dShorter;
        if (dNeighbours > dNear)
            continue;
        const CUsablePoint& point = route.points[i];
        const auto nearBoth = [&](const CUsablePoint& turned) {
            return Distance(turned, route.points[i - 1]) <= dNear && Distance(turned, route.points[i + 1]) <= dNear;
        };
        if (!nearBoth({point.nWaypoint, -point.dLatitude, point.dLongitude}) &&
            !nearBoth({point.nWaypoint, point.dLatitude, -point.dLongitude}))
            continue;
        spikes.push_back({FINDING_SPIKE, route.points[i].nWaypoint, dShorter, dNeighbours});
    }
}

std::string FindingText(const CFlightPlan& plan, const CFoundPoint& found)
{
    const CWaypoint& waypoint = *plan.m_waypoints[found.nWaypoint];
    const std::string strWaypoint = WaypointText(found.nWaypoint, waypoint);
    switch (found.nKind) {
    case FINDING_UNUSABLE:
        return strWaypoint + " has an impossible position: latitude " + NumberText(waypoint.m_dLatitude)
            + ", longitude " + NumberText(waypoint.m_dLongitude);
    case FINDING_AT_ZERO: return strWaypoint + " is at 0°, 0°: a missing position?";
    case FINDING_SPIKE:
        return strWaypoint + " lies " + NauticalMilesText(found.dShorter)
            + " off the route, whose points before and after it are " + NauticalMilesText(found.dNeighbours)
            + " apart: a lost sign?";
    }
    return strWaypoint;
}

// 2999990 as "2,999,990", whatever the locale.
std::string CountText(std::size_t nCount)
{
    std::string strDigits = std::to_string(nCount);
    for (std::size_t nAt = strDigits.size(); nAt > 3; nAt -= 3)
        strDigits.insert(nAt - 3, 1, ',');
    return strDigits;
}

// "and 2,999,990 more points at 0°, 0°": the findings of one kind that are
// not listed.
std::string UnlistedText(RouteFindingKind nKind, std::size_t nCount)
{
    const std::string strCount = "and " + CountText(nCount) + (nCount == 1 ? " more point" : " more points");
    switch (nKind) {
    case FINDING_AT_ZERO: return strCount + " at 0°, 0°";
    case FINDING_UNUSABLE: return strCount + " with an impossible position";
    case FINDING_SPIKE: return strCount + " off the route: lost signs?";
    }
    return strCount;
}

CMeasuredRoute Measure(const CFlightPlan& plan)
{
    CMeasuredRoute route;
    std::vector<CFoundPoint> found;

    // Positions that cannot be drawn, and positions never filled in.
    for (std::size_t i = 0; i < plan.m_waypoints.size(); ++i) {
        const CWaypoint& waypoint = *plan.m_waypoints[i];
        if (!IsUsable(waypoint)) {
            found.push_back({FINDING_UNUSABLE, i});
            continue;
        }
        if (waypoint.m_dLatitude == 0.0 && waypoint.m_dLongitude == 0.0)
            found.push_back({FINDING_AT_ZERO, i});
        route.points.push_back({i, waypoint.m_dLatitude, waypoint.m_dLongitude});
    }

    route.legs.reserve(route.points.size());
    double dLength = 0.0;
    for (std::size_t i = 1; i < route.points.size(); ++i) {
        route.legs.push_back(Distance(route.points[i - 1], route.points[i]));
        dLength += route.legs.back();
    }

    // A point at 0°, 0° is a spike too, usually: one finding is enough. Both
    // lists are in waypoint order, so one pass merges them.
    std::vector<CFoundPoint> spikes;
    FindSpikes(route, spikes);
    std::vector<CFoundPoint> merged;
    merged.reserve(found.size() + spikes.size());
    std::size_t nSpike = 0;
    for (const CFoundPoint& point : found) {
        for (; nSpike < spikes.size() && spikes[nSpike].nWaypoint <= point.nWaypoint; ++nSpike) {
            if (spikes[nSpike].nWaypoint < point.nWaypoint)
                merged.push_back(spikes[nSpike]);
        }
        merged.push_back(point);
    }
    merged.insert(merged.end(), spikes.begin() + static_cast<std::ptrdiff_t>(nSpike), spikes.end());

    // The first few with their text; the others counted, by kind.
    std::vector<CRouteFinding> findings;
    std::size_t unlisted[3] = {};
    for (const CFoundPoint& point : merged) {
        if (findings.size() < kListedFindings)
            findings.push_back({point.nKind, point.nWaypoint, FindingText(plan, point)});
        else
            ++unlisted[point.nKind];
    }
    for (RouteFindingKind nKind : {FINDING_AT_ZERO, FINDING_UNUSABLE, FINDING_SPIKE}) {
        if (unlisted[nKind] > 0)
            route.measure.unlisted.push_back(UnlistedText(nKind, unlisted[nKind]));
    }
    route.measure.nFindings = merged.size();

    const std::size_t nWaypoints = plan.m_waypoints.size();
    route.measure.dLengthMetres = dLength;
    route.measure.findings = std::move(findings);
    route.measure.strSummary = EndText(plan.m_strDeparture) + " → " + EndText(plan.m_strDestination) + " · " +
                               std::to_string(nWaypoints) + (nWaypoints == 1 ? " waypoint · " : " waypoints · ") +
                               NauticalMilesText(dLength);
    return route;
}

// Points in the projection's plane, metres east and north of its centre.
struct CPlanePoint {
    double dX;
    double dY;
};

struct CPlaneBox {
    double dMinX = HUGE_VAL, dMinY = HUGE_VAL, dMaxX = -HUGE_VAL, dMaxY = -HUGE_VAL;

    void Add(const CPlanePoint& point)
    {
        dMinX = std::min(dMinX, point.dX);
        dMaxX = std::max(dMaxX, point.dX);
        dMinY = std::min(dMinY, point.dY);
        dMaxY = std::max(dMaxY, point.dY);
    }
};

// The route's centre: the middle of the box around its points in earth-centred
// coordinates, brought back to the surface; and the box's largest side, how
// far apart the points lie.
void FindCentre(const std::vector<CUsablePoint>& points, double& dLatitude, double& dLongitude, double& dSpread)
{
    const Geocentric& earth = Geocentric::WGS84();
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const CUsablePoint& point : points) {
        double xyz[3] = {};
        earth.Forward(point.dLatitude, point.dLongitude, 0.0, xyz[0], xyz[1], xyz[2]);
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], xyz[axis]);
            high[axis] = std::max(high[axis], xyz[axis]);
        }
    }
    double dHeight = 0.0;
    earth.Reverse((low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2, dLatitude, dLongitude,
                  dHeight);
    dSpread = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
}

// Where a land outline lies, in hundredths of a degree: its latitudes, and
// the shortest run of longitudes eastwards from nWest that holds all of its
// points (nWidth 36000: all around), told in whole degrees.
struct CRingBox {
    int nSouth;
    int nNorth;
    int nWest;
    int nWidth;
};

// The boxes of the land outlines, worked out once: a few microseconds for
// the five thousand points.
const std::vector<CRingBox>& LandRingBoxes()
{
    static const std::vector<CRingBox> boxes = [] {
        const CLandOutlines land = LandOutlines();
        std::vector<CRingBox> ringBoxes;
        ringBoxes.reserve(land.ringEnds.size());
        std::uint32_t nStart = 0;
        for (std::uint32_t nEnd : land.ringEnds) {
            CRingBox box{9000, -9000, -18000, 36000};
            bool occupied[360] = {};
            for (std::uint32_t k = nStart; k < nEnd; ++k) {
                box.nSouth = std::min<int>(box.nSouth, land.coordinates[2 * k + 1]);
                box.nNorth = std::max<int>(box.nNorth, land.coordinates[2 * k + 1]);
                occupied[std::clamp((land.coordinates[2 * k] + 18000) / 100, 0, 359)] = true;
            }
            // The longest run of degrees without a point, around the circle;
            // the box is the rest.
            int nGapStart = 0, nGapLength = 0;
            for (int i = 0, nLength = 0; i < 720 && nLength < 360; ++i) {
                nLength = occupied[i % 360] ? 0 : nLength + 1;
                if (nLength > nGapLength) {
                    nGapStart = i + 1 - nLength;
                    nGapLength = nLength;
                }
            }
            nGapStart %= 360;
            if (nGapLength > 0 && nGapLength < 360) {
                box.nWest = ((nGapStart + nGapLength) % 360) * 100 - 18000;
                box.nWidth = (360 - nGapLength) * 100;
            }
            ringBoxes.push_back(box);
            nStart = nEnd;
        }
        return ringBoxes;
    }();
    return boxes;
}

// What of the earth a picture can show, as a box of latitudes and
// longitudes around everything within dReachMetres of its centre, with room
// to spare: an outline whose box misses it lies wholly outside the picture,
// and so do the straight lines between its points (no outline has a leg
// longer than a few degrees), so it would be cut away whole.
class CVisibleBox {
public:
    CVisibleBox(double dLatitude, double dLongitude, double dReachMetres)
        : m_dAntipodeLatitude(-dLatitude), m_dAntipodeLongitude(dLongitude > 0.0 ? dLongitude - 180.0 : dLongitude + 180.0)
    {
        // The reach as an angle on a sphere smaller than the earth anywhere
        // is, and ten degrees more for the outlines' legs and the ellipsoid.
        constexpr double kSmallestRadius = 6'300'000.0;
        constexpr double kRoomDegrees = 10.0;
        const double dAngle = std::min(dReachMetres / kSmallestRadius * (180.0 / std::numbers::pi) + kRoomDegrees, 180.0);
        m_dSouth = dLatitude - dAngle;
        m_dNorth = dLatitude + dAngle;
        const double dSine = std::sin(dAngle * std::numbers::pi / 180.0);
        const double dCosine = std::cos(dLatitude * std::numbers::pi / 180.0);
        if (dAngle >= 90.0 || m_dNorth >= 90.0 || m_dSouth <= -90.0 || dSine >= dCosine)
            return;  // a pole in reach: every longitude
        const double dHalfWidth = std::asin(dSine / dCosine) * (180.0 / std::numbers::pi);
        m_dWest = dLongitude - dHalfWidth;
        m_dWidth = 2.0 * dHalfWidth;
    }

    // True when box lies outside this one. An outline around the centre's
    // antipode is always looked at: the projection could turn it into a
    // ring around the whole picture, which the cut would fill.
    bool Misses(const CRingBox& box) const
    {
        return Apart(box, m_dSouth, m_dNorth, m_dWest, m_dWidth)
               && Apart(box, m_dAntipodeLatitude, m_dAntipodeLatitude, m_dAntipodeLongitude, 0.0);
    }

private:
    static bool Apart(const CRingBox& box, double dSouth, double dNorth, double dWest, double dWidth)
    {
        if (box.nNorth / 100.0 < dSouth || box.nSouth / 100.0 > dNorth)
            return true;
        if (dWidth >= 360.0 || box.nWidth >= 36000)
            return false;
        // Two runs of longitudes eastwards, apart when neither starts in the other.
        const double dBoxWest = box.nWest / 100.0;
        const double dBoxWidth = box.nWidth / 100.0;
        const double dToBox = std::fmod(dBoxWest - dWest + 720.0, 360.0);
        const double dToThis = std::fmod(dWest - dBoxWest + 720.0, 360.0);
        return dToBox > dWidth && dToThis > dBoxWidth;
    }


    double m_dAntipodeLatitude;
    double m_dAntipodeLongitude;
    double m_dSouth = -90.0;
    double m_dNorth = 90.0;
    double m_dWest = -180.0;
    double m_dWidth = 360.0;
};

// Keeps the part of a closed outline inside the rectangle (Sutherland and
// Hodgman, one side at a time).
std::vector<CPicturePoint> ClipOutline(std::vector<CPicturePoint> outline, double dLeft, double dTop, double dRight,
                                       double dBottom)
{
    struct CSide {
        bool bVertical;
        double dAt;
        bool bKeepBelow;  // keep coordinates below dAt
    };
    const CSide sides[] = {{true, dLeft, false}, {true, dRight, true}, {false, dTop, false}, {false, dBottom, true}};
    for (const CSide& side : sides) {
        if (outline.empty())
            break;
        auto inside = [&](const CPicturePoint& p) {
            const double d = side.bVertical ? p.dX : p.dY;
            return side.bKeepBelow ? d <= side.dAt : d >= side.dAt;
        };
        auto crossing = [&](const CPicturePoint& a, const CPicturePoint& b) {
            const double da = side.bVertical ? a.dX : a.dY;
            const double db = side.bVertical ? b.dX : b.dY;
            const double t = (side.dAt - da) / (db - da);
            return side.bVertical ? CPicturePoint{side.dAt, a.dY + t * (b.dY - a.dY)}
                                  : CPicturePoint{a.dX + t * (b.dX - a.dX), side.dAt};
        };
        std::vector<CPicturePoint> kept;
        kept.reserve(outline.size() + 4);
        CPicturePoint previous = outline.back();
        for (const CPicturePoint& current : outline) {
            if (inside(current)) {
                if (!inside(previous))
                    kept.push_back(crossing(previous, current));
                kept.push_back(current);
            } else if (inside(previous)) {
                kept.push_back(crossing(previous, current));
            }
            previous = current;
        }
        outline = std::move(kept);
    }
    return outline;
}

bool IsNear(const CPicturePoint& a, const CPicturePoint& b, double dPixels)
{
    return std::abs(a.dX - b.dX) < dPixels && std::abs(a.dY - b.dY) < dPixels;
}

// A mark with its label beside it: to the right, or to the left (near the
// right edge, or bLeft away from the right edge); above, or below (near the
// top edge, or bBelow away from the bottom edge).
CPictureMark Mark(PictureMarkKind nKind, const CPicturePoint& at, std::string strLabel, int nWidth, int nHeight,
                  bool bLeft, bool bBelow)
{
    constexpr double dGap = 7.0;
    constexpr double dTextHeight = 10.0;
    const bool bEnds = at.dX > nWidth * 0.75 || (bLeft && at.dX > nWidth * 0.25);
    const bool bRoomAbove = at.dY > dGap + dTextHeight + 2.0;
    const bool bRoomBelow = at.dY + dGap + dTextHeight + 2.0 < nHeight;
    const bool bUnder = bRoomBelow && (bBelow || !bRoomAbove);
    const CPicturePoint labelAt{bEnds ? at.dX - dGap : at.dX + dGap, bUnder ? at.dY + dGap + dTextHeight : at.dY - dGap};
    return {nKind, at, std::move(strLabel), labelAt, bEnds};
}

// What a mark covers: its ring, and its label as bold 13-pixel text of at
// most 9 pixels a character, 10 above the baseline and 3 below.
struct CMarkBoxes {
    double ring[4];   // left, top, right, bottom
    double label[4];
};

CMarkBoxes MarkBoxes(const CPictureMark& mark)
{
    constexpr double dRing = 7.0;
    constexpr double dCharacterWidth = 9.0;
    const double dCharacters = static_cast<double>(std::count_if(
        mark.strLabel.begin(), mark.strLabel.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    const double dLeft = mark.bLabelEnds ? mark.labelAt.dX - dCharacters * dCharacterWidth : mark.labelAt.dX;
    return {{mark.at.dX - dRing, mark.at.dY - dRing, mark.at.dX + dRing, mark.at.dY + dRing},
            {dLeft, mark.labelAt.dY - 10.0, dLeft + dCharacters * dCharacterWidth, mark.labelAt.dY + 3.0}};
}

bool IsOverlapping(const double a[4], const double b[4])
{
    return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
}

// The second end's mark, its label beside it where it neither covers the
// first end's label or ring nor leaves the picture: first where Mark puts
// it, then to either side one line above or below, then two lines.
CPictureMark SecondEndMark(PictureMarkKind nKind, const CPicturePoint& at, const std::string& strLabel, int nWidth,
                           int nHeight, bool bLeft, const CPictureMark& first)
{
    constexpr double dGap = 7.0;
    constexpr double dLine = 14.0;
    const CMarkBoxes firstBoxes = MarkBoxes(first);
    auto fits = [&](const CPictureMark& mark) {
        const CMarkBoxes boxes = MarkBoxes(mark);
        return boxes.label[0] >= 0.0 && boxes.label[1] >= 0.0 && boxes.label[2] <= nWidth &&
               boxes.label[3] <= nHeight && !IsOverlapping(boxes.label, firstBoxes.label) &&
               !IsOverlapping(boxes.label, firstBoxes.ring);
    };
    CPictureMark mark = Mark(nKind, at, strLabel, nWidth, nHeight, bLeft, false);
    if (fits(mark))
        return mark;
    for (const double dBaseline : {at.dY - dGap, at.dY + dGap + 10.0, at.dY - dGap - dLine, at.dY + dGap + 10.0 + dLine}) {
        for (const bool bEnds : {bLeft, !bLeft}) {
            const CPictureMark candidate{nKind, at, strLabel, {bEnds ? at.dX - dGap : at.dX + dGap, dBaseline}, bEnds};
            if (fits(candidate))
                return candidate;
        }
    }
    return mark;
}

// Where an end of the plan is drawn, and its label: the departure at the
// first usable waypoint named as the departure, the destination at the
// last named as the destination (a route may start on a runway before its
// airport, or go on past it). When the plan names none of them, the first
// or last usable point with its own name: it is where the route starts or
// ends, but not the airport the plan names.
std::size_t FindEnd(const CFlightPlan& plan, const std::vector<CUsablePoint>& points, const std::string& strEnd,
                    bool bFirst, std::string& strLabel)
{
    if (!strEnd.empty()) {
        for (std::size_t k = 0; k < points.size(); ++k) {
            const std::size_t i = bFirst ? k : points.size() - 1 - k;
            if (plan.m_waypoints[points[i].nWaypoint]->m_strName == strEnd) {
                strLabel = strEnd;
                return i;
            }
        }
    }
    const std::size_t i = bFirst ? 0 : points.size() - 1;
    strLabel = plan.m_waypoints[points[i].nWaypoint]->m_strName;
    if (strLabel.empty())
        strLabel = "?";
    return i;
}

}  // namespace

CRouteMeasure MeasureRoute(const CFlightPlan& plan)
{
    return Measure(plan).measure;
}

CRoutePicture DrawRoute(const CFlightPlan& plan, int nWidth, int nHeight)
{
    CMeasuredRoute route = Measure(plan);
    CRoutePicture picture;
    picture.nWidth = nWidth;
    picture.nHeight = nHeight;
    picture.measure = std::move(route.measure);
    if (route.points.empty() || nWidth <= 0 || nHeight <= 0)
        return picture;

    double dCentreLatitude = 0.0, dCentreLongitude = 0.0, dSpread = 0.0;
    FindCentre(route.points, dCentreLatitude, dCentreLongitude, dSpread);
    const Geodesic& geodesic = Geodesic::WGS84();
    const AzimuthalEquidistant projection(geodesic);
    auto project = [&](double dLatitude, double dLongitude) {
        CPlanePoint point{};
        double dAzimuth = 0.0, dScale = 0.0;
        projection.Forward(dCentreLatitude, dCentreLongitude, dLatitude, dLongitude, point.dX, point.dY, dAzimuth,
                           dScale);
        return point;
    };

    // Points closer together than a fraction of a pixel are projected once:
    // a plan of many thousands of points shows no more than its pixels hold.
    // The projection stretches distances, never shrinks them, so a step of
    // the spread / (4 * size) stays well under a pixel.
    const double dPixelShare = dSpread / (4.0 * std::max(nWidth, nHeight));
    const double dArcStep = std::max(dSpread / 128.0, picture.measure.dLengthMetres / kArcPointBudget);
    std::vector<CPlanePoint> line;
    std::vector<std::pair<CPlanePoint, std::size_t>> dots;  // a projected waypoint, its index in route.points
    line.reserve(std::min<std::size_t>(route.points.size(), 100'000));
    CPlaneBox box;
    std::vector<bool> marked(plan.m_waypoints.size());
    for (const CRouteFinding& finding : picture.measure.findings)
        marked[finding.nWaypoint] = true;
    for (std::size_t i = 0; i < plan.m_waypoints.size(); ++i)
        if (plan.m_waypoints[i] && !plan.m_waypoints[i]->m_strPlacedNote.empty())
            marked[i] = true;
    std::vector<std::size_t> drawnAt(route.points.size());  // each usable point's place in line
    double dTravelled = HUGE_VAL;  // along the route since the last point projected
    for (std::size_t i = 0; i < route.points.size(); ++i) {
        const CUsablePoint& point = route.points[i];
        bool bArc = false;
        // A long leg as its great-circle arc.
        if (i > 0 && dArcStep > 0.0 && route.legs[i - 1] > dArcStep) {
            const CUsablePoint& from = route.points[i - 1];
            const GeodesicLine arc = geodesic.InverseLine(from.dLatitude, from.dLongitude, point.dLatitude,
                                                          point.dLongitude);
            const int nSteps = static_cast<int>(std::min(std::ceil(route.legs[i - 1] / dArcStep), 4096.0));
            for (int k = 1; k < nSteps; ++k) {
                double dLatitude = 0.0, dLongitude = 0.0;
                arc.Position(route.legs[i - 1] * k / nSteps, dLatitude, dLongitude);
                line.push_back(project(dLatitude, dLongitude));
                box.Add(line.back());
            }
            bArc = true;
        }
        // The way along the route is never shorter than the distance.
        if (i > 0)
            dTravelled += route.legs[i - 1];
        const bool bEnd = i == 0 || i + 1 == route.points.size();
        if (!bEnd && !bArc && !marked[point.nWaypoint] && dTravelled < dPixelShare) {
            drawnAt[i] = line.size() - 1;
            continue;
        }
        dTravelled = 0.0;
        line.push_back(project(point.dLatitude, point.dLongitude));
        box.Add(line.back());
        dots.emplace_back(line.back(), i);
        drawnAt[i] = line.size() - 1;
    }

    // Fitted with a margin, the same scale both ways; a short route is
    // shown within a minimum span, centred.
    const double dMargin = std::max(24.0, 0.1 * std::min(nWidth, nHeight));
    const double dSpanX = std::max(box.dMaxX - box.dMinX, kMinimumSpanMetres);
    const double dSpanY = std::max(box.dMaxY - box.dMinY, kMinimumSpanMetres);
    const double dScale = std::min(std::max(nWidth - 2 * dMargin, 1.0) / dSpanX,
                                   std::max(nHeight - 2 * dMargin, 1.0) / dSpanY);
    const double dMiddleX = (box.dMinX + box.dMaxX) / 2;
    const double dMiddleY = (box.dMinY + box.dMaxY) / 2;
    auto toPixels = [&](const CPlanePoint& point) {
        return CPicturePoint{nWidth / 2.0 + (point.dX - dMiddleX) * dScale,
                             nHeight / 2.0 - (point.dY - dMiddleY) * dScale};
    };

    // The route, without steps smaller than half a pixel.
    std::vector<CPicturePoint> pixels;
    pixels.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        const CPicturePoint point = toPixels(line[i]);
        if (pixels.empty() || i + 1 == line.size() || !IsNear(point, pixels.back(), 0.5))
            pixels.push_back(point);
    }
    const bool bMoves = std::any_of(pixels.begin(), pixels.end(),
                                    [&](const CPicturePoint& point) { return !IsNear(point, pixels.front(), 0.5); });
    if (bMoves)
        picture.route.push_back(std::move(pixels));

    picture.waypoints.resize(plan.m_waypoints.size());
    for (std::size_t i = 0; i < route.points.size(); ++i)
        picture.waypoints[route.points[i].nWaypoint] = toPixels(line[drawnAt[i]]);

    // One dot a pixel.
    std::vector<bool> taken(static_cast<std::size_t>(nWidth) * nHeight);
    for (const auto& [planePoint, nPoint] : dots) {
        const CPicturePoint point = toPixels(planePoint);
        const long nX = std::lround(point.dX), nY = std::lround(point.dY);
        if (nX >= 0 && nY >= 0 && nX < nWidth && nY < nHeight) {
            const std::size_t nCell = static_cast<std::size_t>(nY) * nWidth + nX;
            if (taken[nCell])
                continue;
            taken[nCell] = true;
        }
        picture.dots.push_back(point);
    }

    // Departure, destination, and each finding that has a place.
    std::string strDeparture, strDestination;
    const std::size_t nDeparture = FindEnd(plan, route.points, plan.m_strDeparture, true, strDeparture);
    const std::size_t nDestination = FindEnd(plan, route.points, plan.m_strDestination, false, strDestination);
    const CPicturePoint first = toPixels(line[drawnAt[nDeparture]]);
    const CPicturePoint last = toPixels(line[drawnAt[nDestination]]);
    // Ends close together have their labels on either side.
    const bool bCloseEnds = IsNear(first, last, 40.0);
    const bool bDepartureLeft = bCloseEnds && first.dX <= last.dX;
    picture.marks.push_back(Mark(MARK_DEPARTURE, first, strDeparture, nWidth, nHeight, bDepartureLeft, false));
    if (route.points.size() > 1 && nDestination != nDeparture &&
        !(strDestination == strDeparture && IsNear(first, last, 1.0)))
        picture.marks.push_back(SecondEndMark(MARK_DESTINATION, last, strDestination, nWidth, nHeight,
                                              bCloseEnds && !bDepartureLeft, picture.marks.front()));
    for (const auto& [planePoint, nPoint] : dots) {
        const std::size_t nWaypoint = route.points[nPoint].nWaypoint;
        if (marked[nWaypoint])
            picture.marks.push_back(
                Mark(MARK_FINDING, toPixels(planePoint), std::to_string(nWaypoint + 1), nWidth, nHeight, false, true));
    }

    // Land around it: each outline projected, thinned to a pixel and cut to
    // the picture with a little room so that no edge of the cut shows.
    // Outlines that lie wholly outside it are not projected.
    const double dCutLeft = -2.0, dCutTop = -2.0, dCutRight = nWidth + 2.0, dCutBottom = nHeight + 2.0;
    double dReach = 0.0;
    for (const double dCornerX : {dCutLeft, dCutRight}) {
        for (const double dCornerY : {dCutTop, dCutBottom}) {
            dReach = std::max(dReach, std::hypot(dMiddleX + (dCornerX - nWidth / 2.0) / dScale,
                                                 dMiddleY - (dCornerY - nHeight / 2.0) / dScale));
        }
    }
    const CVisibleBox visible(dCentreLatitude, dCentreLongitude, dReach);
    const std::vector<CRingBox>& ringBoxes = LandRingBoxes();
    const CLandOutlines land = LandOutlines();
    std::uint32_t nStart = 0;
    for (std::size_t nRing = 0; nRing < land.ringEnds.size(); ++nRing) {
        const std::uint32_t nEnd = land.ringEnds[nRing];
        if (visible.Misses(ringBoxes[nRing])) {
            nStart = nEnd;
            continue;
        }
        std::vector<CPicturePoint> outline;
        bool bFar = false;
        for (std::uint32_t k = nStart; k < nEnd && !bFar; ++k) {
            const CPlanePoint planePoint =
                project(land.coordinates[2 * k + 1] / 100.0, land.coordinates[2 * k] / 100.0);
            bFar = std::hypot(planePoint.dX, planePoint.dY) > kLandReachMetres;
            const CPicturePoint point = toPixels(planePoint);
            if (outline.empty() || !IsNear(point, outline.back(), 1.0))
                outline.push_back(point);
        }
        nStart = nEnd;
        if (bFar)
            continue;
        outline = ClipOutline(std::move(outline), dCutLeft, dCutTop, dCutRight, dCutBottom);
        if (outline.size() >= 3)
            picture.land.push_back(std::move(outline));
    }
    return picture;
}
