/*
 * Checks how ResolveRoute places the points of a route from an ordered list of sources, and also
 * the position text and the distance formula. The sources are in-memory fakes that answer from a
 * list and record each query, so a test can check both the chosen position and who was asked for
 * what. The two large tests are tables: for each row, fresh fakes are built, the route is
 * resolved, and the outcome is compared with the row. Row order of the sources matters, since
 * expected results refer to them by index.
 */
#include <gtest/gtest.h>

#include <memory>

#include "NavDataFiles.h"
#include "TestFiles.h"
#include "navdata/ResolveRoute.h"

namespace {

// An entry is found by identifier and type together. Its region and airport travel inside the
// candidate and play no part in the fake's lookup.
struct CFakeEntry {
    std::string strIdent;
    NavPointType nType;
    CNavCandidate candidate;
};

// Rows fill this by position, so the order of the fields matters: {kFlightGear, {...}, true} sets
// bOld, and a failure text needs an explicit false before it.
struct CFakeSourceData {
    std::string strName;
    std::vector<CFakeEntry> entries;
    bool bOld = false;
    std::string strFailure = {};  // FindPoints fails with it when set
};

// A source answering from a list, and keeping what it was asked.
class CFakeSource : public CNavSource {
public:
    explicit CFakeSource(const CFakeSourceData& data) : m_data(data) {}

    std::string Describe() const override { return m_data.strName; }
    bool IsOld() const override { return m_data.bOld; }

    // Returns one candidate list per request, at the same index, and leaves a list empty when
    // nothing matches. Entries of the wrong region, the wrong airport or a far-off place are
    // returned as well, so that ResolveRoute has to do the choosing. Type is compared here: a
    // request for the NDB CHA doesn't get the intersection CHA.
    bool FindPoints(const std::vector<CNavRequest>& requests, std::vector<std::vector<CNavCandidate>>& candidates,
                    std::string* pstrReason) override
    {
        std::vector<std::string> asked;
        // Drops whatever the caller's vector held and sizes it to the requests, which makes
        // candidates[i] valid in the loop.
        candidates.assign(requests.size(), {});
        for (std::size_t i = 0; i < requests.size(); ++i) {
            asked.push_back(requests[i].strIdent);
            for (const CFakeEntry& entry : m_data.entries)
                if (entry.strIdent == requests[i].strIdent && entry.nType == requests[i].nType)
                    candidates[i].push_back(entry.candidate);
        }
        // One element is added per call, not per point, so a source that was never called keeps an
        // empty list. This happens before the failure check, so a failing call is recorded too.
        m_asked.push_back(asked);
        if (!m_data.strFailure.empty()) {
            *pstrReason = m_data.strFailure;
            return false;
        }
        return true;
    }

    CFakeSourceData m_data;
    // Outer index is the call, inner index the request within that call. It is public because the
    // tests compare it directly.
    std::vector<std::vector<std::string>> m_asked;
};

// Region and airport default to empty, which stands for an entry without a region and for an
// en-route point.
CFakeEntry E(const std::string& strIdent, NavPointType nType, double dLatitude, double dLongitude,
             const std::string& strRegion = "", const std::string& strAirport = "")
{
    return {strIdent, nType, {dLatitude, dLongitude, strRegion, strAirport}};
}

// Unlike E, this defaults to region ED, so a row that wants data without regions has to pass an
// empty string.
CFakeEntry F(const std::string& strIdent, double dLatitude, double dLongitude, const std::string& strRegion = "ED",
             const std::string& strAirport = "")
{
    return E(strIdent, NAVPOINT_INTERSECTION, dLatitude, dLongitude, strRegion, strAirport);
}

// Leaves the position unset, so the point has to be found in a source.
CRoutePoint P(const CNavRequest& request)
{
    CRoutePoint point;
    point.request = request;
    return point;
}

// Gives the point a position from the plan. ResolveRoute is expected to keep it, ask no source for
// it and report source -1.
CRoutePoint K(const CNavRequest& request, double dLatitude, double dLongitude)
{
    CRoutePoint point = P(request);
    point.bKnown = true;
    point.dLatitude = dLatitude;
    point.dLongitude = dLongitude;
    return point;
}

// Numbers start at 1 while indexes start at 0: the point at index 1 is the "waypoint 2" of the
// expected messages.
std::vector<CRoutePoint> Numbered(std::vector<CRoutePoint> points)
{
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i].nWaypoint = static_cast<int>(i) + 1;
    return points;
}

// Refusals quote these names unchanged, whereas the summary warning puts words before the bracket:
// "X-Plane 12 (cycle 2401)" becomes "X-Plane 12 navigation data (cycle 2401)". Changing a name
// therefore means changing the expected texts.
const std::string kXPlane = "X-Plane 12 (cycle 2401)";
const std::string kLittleNavmap = "Little Navmap (MSFS 2024)";
const std::string kFlightGear = "FlightGear (cycle 2013.10)";

// Frankfurt to Munich, about 165 nm.
std::vector<CFakeEntry> Airports(std::vector<CFakeEntry> more)
{
    // Route leaves both end airports without a position, so some source in the row must supply
    // them or the route is refused.
    more.push_back(E("EDDF", NAVPOINT_AIRPORT, 50.0333, 8.5706, "ED"));
    more.push_back(E("EDDM", NAVPOINT_AIRPORT, 48.3538, 11.7861, "ED"));
    return more;
}

// Wraps the given requests between EDDF and EDDM and numbers the result, so the first request is
// always waypoint 2.
std::vector<CRoutePoint> Route(std::vector<CNavRequest> between)
{
    std::vector<CRoutePoint> points = {P(Airport("EDDF"))};
    for (const CNavRequest& request : between)
        points.push_back(P(request));
    points.push_back(P(Airport("EDDM")));
    return Numbered(points);
}

// The expected outcome for one point. nSource is an index into the row's sources, or -1 for a
// position that came from the plan.
struct CPlaced {
    double dLatitude;
    double dLongitude;
    int nSource;
};

// The levels of asked are source, call, then identifier. {{{"EDDF", "ROKIL", "EDDM"}}, {}} means
// one call to the first source with three identifiers and no call to the second, while leaving the
// whole field out skips the check.
struct CResolveRow {
    const char* pszName;
    std::vector<CRoutePoint> points;
    std::vector<CFakeSourceData> sources;
    std::vector<CPlaced> placed;  // one per point
    std::vector<std::string> warnings;
    std::vector<std::vector<std::vector<std::string>>> asked = {};  // per source; empty: not checked
};

// Each row isolates one rule of choice: source order, region, airport, distance, plausibility or
// age of the data. The full list of warnings is compared, so an extra or reordered message fails a
// row as well.
TEST(ResolveRoute, PlacesEachPointFromTheFirstSourceWithAPlausibleEntry)
{
    // In the BETOS row the previous point is ROKIL at 49.5, 9.5. The entry at 49.3, 10.1 is about
    // 26 nm from it, the others about 36 and 56 nm, so it wins although it is listed second. The
    // summary warning comes first and counts all points of the route, including those the plan had
    // placed: "1 of 3" when only ROKIL was looked up. Two identical FFM entries give no "2 in the
    // data" warning, because they count as one.
    const std::vector<CResolveRow> rows = {
        {"one source places all",
         Route({Fix("ROKIL", "ED"), Navaid(NAVPOINT_VOR, "FFM"), Navaid(NAVPOINT_NDB, "CHA")}),
         {{kXPlane, Airports({F("ROKIL", 49.5, 9.5), E("FFM", NAVPOINT_VOR, 50.05, 8.64, "ED"),
                              E("CHA", NAVPOINT_NDB, 49.9, 9.0, "ED"), F("CHA", 10.0, 10.0)})}},
         {{50.0333, 8.5706, 0}, {49.5, 9.5, 0}, {50.05, 8.64, 0}, {49.9, 9.0, 0}, {48.3538, 11.7861, 0}},
         {"5 of 5 waypoints placed from X-Plane 12 navigation data (cycle 2401)"},
         {{{"EDDF", "ROKIL", "FFM", "CHA", "EDDM"}}}},
        {"positions from the plan are kept and not looked up",
         Numbered({K(Airport("EDDF"), 50.0, 8.5), P(Fix("ROKIL", "ED")), K(Airport("EDDM"), 48.3, 11.7)}),
         {{kXPlane, Airports({F("ROKIL", 49.5, 9.5)})}},
         {{50.0, 8.5, -1}, {49.5, 9.5, 0}, {48.3, 11.7, -1}},
         {"1 of 3 waypoints placed from X-Plane 12 navigation data (cycle 2401)"},
         {{{"ROKIL"}}}},
        {"among several, the nearest to the previous point",
         Route({Fix("ROKIL", "ED"), Fix("BETOS", "ED")}),
         {{kXPlane, Airports({F("ROKIL", 49.5, 9.5), F("BETOS", 49.2, 10.3), F("BETOS", 49.3, 10.1),
                              F("BETOS", 49.0, 10.7)})}},
         {{50.0333, 8.5706, 0}, {49.5, 9.5, 0}, {49.3, 10.1, 0}, {48.3538, 11.7861, 0}},
         {"4 of 4 waypoints placed from X-Plane 12 navigation data (cycle 2401)",
          "waypoint 3 (BETOS, ED, intersection): 3 in the data, the one nearest the route taken "
          "(N49\xC2\xB0" "18.0' E010\xC2\xB0" "06.0')"}},
        {"a region rules out the nearer one",
         Route({Fix("ROKIL", "ED")}),
         {{kXPlane, Airports({F("ROKIL", 49.9, 8.7, "LS"), F("ROKIL", 49.5, 9.5, "ED")})}},
         {{50.0333, 8.5706, 0}, {49.5, 9.5, 0}, {48.3538, 11.7861, 0}},
         {"3 of 3 waypoints placed from X-Plane 12 navigation data (cycle 2401)"}},
        {"without a region both count",
         Route({Fix("ROKIL")}),
         {{kXPlane, Airports({F("ROKIL", 49.9, 8.7, "LS"), F("ROKIL", 49.5, 9.5, "ED")})}},
         {{50.0333, 8.5706, 0}, {49.9, 8.7, 0}, {48.3538, 11.7861, 0}},
         {"3 of 3 waypoints placed from X-Plane 12 navigation data (cycle 2401)",
          "waypoint 2 (ROKIL, intersection): 2 in the data, the one nearest the route taken "
          "(N49\xC2\xB0" "54.0' E008\xC2\xB0" "42.0')"}},
        {"data without regions matches any region",
         Route({Fix("ROKIL", "ED")}),
         {{kXPlane, Airports({F("ROKIL", 49.5, 9.5, "")})}},
         {{50.0333, 8.5706, 0}, {49.5, 9.5, 0}, {48.3538, 11.7861, 0}},
         {"3 of 3 waypoints placed from X-Plane 12 navigation data (cycle 2401)"}},
        {"a terminal fix: the airport's own before others",
         Route({Fix("DF450", "ED", "EDDF")}),
         {{kXPlane, Airports({F("DF450", 48.4, 11.5, "ED", "EDDM"), F("DF450", 49.0, 9.0),
                              F("DF450", 50.1, 8.4, "ED", "EDDF")})}},
         {{50.0333, 8.5706, 0}, {50.1, 8.4, 0}, {48.3538, 11.7861, 0}},
         {"3 of 3 waypoints placed from X-Plane 12 navigation data (cycle 2401)"}},
        {"a terminal fix: en route when the airport has none, never another airport's",
         Route({Fix("DF451", "ED", "EDDF")}),
         {{kXPlane, Airports({F("DF451", 50.0, 8.6, "ED", "EDDM"), F("DF451", 49.8, 8.9)})}},
         {{50.0333, 8.5706, 0}, {49.8, 8.9, 0}, {48.3538, 11.7861, 0}},
         {"3 of 3 waypoints placed from X-Plane 12 navigation data (cycle 2401)"}},
        {"a fix without airport: en route before a nearer terminal one",
         Route({Fix("TAFEN", "ED")}),
         {{kXPlane, Airports({F("TAFEN", 50.08, 8.7, "ED", "EDDF"), F("TAFEN", 49.7, 9.2)})}},
         {{50.0333, 8.5706, 0}, {49.7, 9.2, 0}, {48.3538, 11.7861, 0}},
         {"3 of 3 waypoints placed from X-Plane 12 navigation data (cycle 2401)"}},
        {"a fix without airport: terminal ones when there is no en-route one",
         Route({Fix("MUNEN", "ED")}),
         {{kXPlane, Airports({F("MUNEN", 48.6, 11.3, "ED", "EDDM")})}},
         {{50.0333, 8.5706, 0}, {48.6, 11.3, 0}, {48.3538, 11.7861, 0}},
         {"3 of 3 waypoints placed from X-Plane 12 navigation data (cycle 2401)"}},
        {"a VOR and its DME at one place are one entry",
         Route({Navaid(NAVPOINT_VOR, "FFM")}),
         {{kXPlane, Airports({E("FFM", NAVPOINT_VOR, 50.05, 8.64, "ED"), E("FFM", NAVPOINT_VOR, 50.05, 8.64, "ED")})}},
         {{50.0333, 8.5706, 0}, {50.05, 8.64, 0}, {48.3538, 11.7861, 0}},
         {"3 of 3 waypoints placed from X-Plane 12 navigation data (cycle 2401)"}},
        {"the first source decides; the next is not asked when nothing is left",
         Route({Fix("ROKIL", "ED")}),
         {{kXPlane, Airports({F("ROKIL", 49.5, 9.5)})}, {kLittleNavmap, Airports({F("ROKIL", 49.51, 9.51)})}},
         {{50.0333, 8.5706, 0}, {49.5, 9.5, 0}, {48.3538, 11.7861, 0}},
         {"3 of 3 waypoints placed from X-Plane 12 navigation data (cycle 2401)"},
         {{{"EDDF", "ROKIL", "EDDM"}}, {}}},
        {"a later source places what the first lacks, asked for that only",
         Route({Fix("ROKIL", "ED"), Fix("NEWER", "ED")}),
         {{kXPlane, Airports({F("ROKIL", 49.5, 9.5)})}, {kLittleNavmap, Airports({F("NEWER", 49.4, 9.8)})}},
         {{50.0333, 8.5706, 0}, {49.5, 9.5, 0}, {49.4, 9.8, 1}, {48.3538, 11.7861, 0}},
         {"3 of 4 waypoints placed from X-Plane 12 navigation data (cycle 2401), "
          "1 from Little Navmap navigation data (MSFS 2024)"},
         {{{"EDDF", "ROKIL", "NEWER", "EDDM"}}, {{"NEWER"}}}},
        {"an implausible entry gives way to the next source's",
         Route({Fix("FARAW")}),
         {{kXPlane, Airports({F("FARAW", -33.95, 151.15, "YM")})}, {kLittleNavmap, Airports({F("FARAW", 49.0, 10.0)})}},
         {{50.0333, 8.5706, 0}, {49.0, 10.0, 1}, {48.3538, 11.7861, 0}},
         {"2 of 3 waypoints placed from X-Plane 12 navigation data (cycle 2401), "
          "1 from Little Navmap navigation data (MSFS 2024)"}},
        {"a point found only in old data is marked",
         Route({Fix("OLDER", "ED")}),
         {{kXPlane, Airports({})}, {kFlightGear, {F("OLDER", 49.9, 8.9, "")}, true}},
         {{50.0333, 8.5706, 0}, {49.9, 8.9, 1}, {48.3538, 11.7861, 0}},
         {"2 of 3 waypoints placed from X-Plane 12 navigation data (cycle 2401), "
          "1 from FlightGear navigation data (cycle 2013.10)",
          "waypoint 2 (OLDER, ED, intersection): found in old data only (FlightGear (cycle 2013.10)), which may "
          "have changed since (N49\xC2\xB0" "54.0' E008\xC2\xB0" "54.0')"}},
        {"airports found in a later source let the points of the first be judged",
         Route({Fix("ROKIL", "ED")}),
         {{kXPlane, {F("ROKIL", 49.5, 9.5)}}, {kLittleNavmap, Airports({F("ROKIL", 10.0, 10.0)})}},
         {{50.0333, 8.5706, 1}, {49.5, 9.5, 0}, {48.3538, 11.7861, 1}},
         {"1 of 3 waypoints placed from X-Plane 12 navigation data (cycle 2401), "
          "2 from Little Navmap navigation data (MSFS 2024)"}},
    };
    for (const CResolveRow& row : rows) {
        SCOPED_TRACE(row.pszName);
        // Owns the fakes for the length of the row, since sources holds only plain pointers to
        // them. Both vectors share the row's source order, which the check of m_asked relies on.
        std::vector<std::unique_ptr<CFakeSource>> owned;
        std::vector<CNavSource*> sources;
        for (const CFakeSourceData& data : row.sources) {
            owned.push_back(std::make_unique<CFakeSource>(data));
            sources.push_back(owned.back().get());
        }
        CResolvedRoute route;
        std::string strReason;
        // The braces pass an empty list of searched places, which matters only when there are no
        // sources. A failure here ends the whole test, so later rows don't run.
        ASSERT_TRUE(ResolveRoute(row.points, sources, {}, route, &strReason)) << strReason;
        // Has to stop the test on a mismatch, because the loop below indexes route.points by the
        // size of row.placed.
        ASSERT_EQ(route.points.size(), row.placed.size());
        for (std::size_t i = 0; i < row.placed.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(route.points[i].dLatitude, row.placed[i].dLatitude);
            EXPECT_DOUBLE_EQ(route.points[i].dLongitude, row.placed[i].dLongitude);
            EXPECT_EQ(route.points[i].nSource, row.placed[i].nSource);
            const int nSource = row.placed[i].nSource;
            // The test for a negative index comes first, since -1 must not be used to index the
            // sources. Such a point is expected to have an empty source name.
            EXPECT_EQ(route.points[i].strSource, nSource < 0 ? "" : row.sources[static_cast<std::size_t>(nSource)].strName);
            // The same guard by short circuit: a position from the plan never counts as old data.
            EXPECT_EQ(route.points[i].bFromOldData, nSource >= 0 && row.sources[static_cast<std::size_t>(nSource)].bOld);
        }
        EXPECT_EQ(route.warnings, row.warnings);
        // Runs zero times for rows that leave asked out. A row that fills it may list no more
        // sources than it has, as owned is indexed alongside.
        for (std::size_t s = 0; s < row.asked.size(); ++s) {
            SCOPED_TRACE("source " + std::to_string(s));
            EXPECT_EQ(owned[s]->m_asked, row.asked[s]);
        }
    }
}

// Covers the fields that record an ambiguous choice, which the table above checks only through the
// warning text.
TEST(ResolveRoute, MarksAChoiceAmongSeveral)
{
    auto source = std::make_unique<CFakeSource>(CFakeSourceData{kXPlane, Airports({F("BETOS", 49.2, 10.3),
                                                                                    F("BETOS", 49.3, 10.1)})});
    CResolvedRoute route;
    std::string strReason;
    ASSERT_TRUE(ResolveRoute(Route({Fix("BETOS")}), {source.get()}, {}, route, &strReason)) << strReason;
    // Index 1 is BETOS, with two entries at different places. The departure airport has a single
    // entry and must stay unmarked.
    EXPECT_TRUE(route.points[1].bChosenAmongSeveral);
    EXPECT_EQ(route.points[1].nCandidates, 2);
    EXPECT_FALSE(route.points[0].bChosenAmongSeveral);
}

// strReason is the complete expected message, not a part of it, so wording, order and punctuation
// all count.
struct CRefusedRow {
    const char* pszName;
    std::vector<CRoutePoint> points;
    std::vector<CFakeSourceData> sources;
    std::string strReason;
};

// A refusal reports all the points that failed, in route order and joined by "; ", instead of
// stopping at the first. In the row with both airports missing, FFM is in the data and so isn't
// mentioned.
TEST(ResolveRoute, NamesEveryPointItCannotPlace)
{
    // Along the equator, where a degree off the route is 60.04 nm.
    const std::vector<CRoutePoint> equator = Numbered({K(Airport("DEPT"), 0.0, 0.0), P(Fix("FARAW")),
                                                       K(Airport("DEST"), 0.0, 10.0)});
    // The distances follow from 60.04 nm per degree. FARAW at latitude 10 is 10 degrees off the
    // equator, so 600 nm; at latitude 40 it is 2,402 nm. With one at 40 and one at -10, the nearer
    // is named, along with its source, although that source comes second. XXX at longitude 30 lies
    // on the line but between neighbours at 10 and 10.2: 20 degrees out and 19.8 back make 39.8,
    // or 2,390 nm. A source that fails to read ends the search with its own message.
    const std::vector<CRefusedRow> rows = {
        {"a point in none of the data",
         Route({Fix("ROKIL", "ED")}),
         {{kXPlane, Airports({F("ROKIL", 49.5, 9.5, "LS")})}, {kLittleNavmap, Airports({})}},
         "waypoint 2 (ROKIL, ED, intersection) is not in the navigation data searched: X-Plane 12 (cycle 2401), "
         "Little Navmap (MSFS 2024)"},
        {"the airports and a point",
         Route({Fix("ROKIL", "ED"), Navaid(NAVPOINT_VOR, "FFM")}),
         {{kXPlane, {E("FFM", NAVPOINT_VOR, 50.05, 8.64)}}},
         "the departure airport (EDDF) is not in the navigation data searched: X-Plane 12 (cycle 2401); "
         "waypoint 2 (ROKIL, ED, intersection) is not in the navigation data searched: X-Plane 12 (cycle 2401); "
         "the destination airport (EDDM) is not in the navigation data searched: X-Plane 12 (cycle 2401)"},
        {"a terminal fix of another airport is not the one asked for",
         Route({Fix("DF450", "ED", "EDDF")}),
         {{kXPlane, Airports({F("DF450", 48.4, 11.5, "ED", "EDDM")})}},
         "waypoint 2 (DF450, ED, intersection of EDDF) is not in the navigation data searched: "
         "X-Plane 12 (cycle 2401)"},
        {"found only 600 nm off the route", equator,
         {{kXPlane, {F("FARAW", 10.0, 5.0, "")}}},
         "waypoint 2 (FARAW, intersection) was found only 600 nm off the route in X-Plane 12 (cycle 2401)"},
        {"the least far of the far ones is named", equator,
         {{kXPlane, {F("FARAW", 40.0, 5.0, "")}}, {kLittleNavmap, {F("FARAW", -10.0, 5.0, "")}}},
         "waypoint 2 (FARAW, intersection) was found only 600 nm off the route in Little Navmap (MSFS 2024)"},
        {"thousands are grouped", equator,
         {{kXPlane, {F("FARAW", 40.0, 5.0, "")}}},
         "waypoint 2 (FARAW, intersection) was found only 2,402 nm off the route in X-Plane 12 (cycle 2401)"},
        {"on the route but far out of the way",
         Numbered({K(Airport("DEPT"), 0.0, 0.0), K(Fix("NEAR1"), 0.0, 10.0), P(Fix("XXX")), K(Fix("NEAR2"), 0.0, 10.2),
                   K(Airport("DEST"), 0.0, 40.0)}),
         {{kXPlane, {F("XXX", 0.0, 30.0, "")}}},
         "waypoint 3 (XXX, intersection) was found only where it makes a 2,390 nm detour in X-Plane 12 (cycle 2401)"},
        {"a source that cannot be read",
         Route({Fix("ROKIL", "ED")}),
         {{kXPlane, Airports({}), false, "earth_fix.dat line 12: no longitude"}},
         "cannot search X-Plane 12 (cycle 2401): earth_fix.dat line 12: no longitude"},
    };
    for (const CRefusedRow& row : rows) {
        SCOPED_TRACE(row.pszName);
        std::vector<std::unique_ptr<CFakeSource>> owned;
        std::vector<CNavSource*> sources;
        for (const CFakeSourceData& data : row.sources) {
            owned.push_back(std::make_unique<CFakeSource>(data));
            sources.push_back(owned.back().get());
        }
        // Declared inside the loop, so no message from an earlier row can satisfy the comparison
        // below.
        CResolvedRoute route;
        std::string strReason;
        // Only an expectation, unlike the assertion in the table of successes, so the remaining
        // rows still run after a failure.
        EXPECT_FALSE(ResolveRoute(row.points, sources, {}, route, &strReason));
        EXPECT_EQ(strReason, row.strReason);
    }
}

// With no sources at all, the message lists the places given in the third argument, joined by
// commas in the order passed, and then tells the user how to name a folder or database.
TEST(ResolveRoute, WithoutDataSaysWhereItLooked)
{
    CResolvedRoute route;
    std::string strReason;
    EXPECT_FALSE(ResolveRoute(Route({Fix("ROKIL", "ED")}), {}, {"~/.x-plane/x-plane_install_12.txt", "/usr/share/games/flightgear"},
                              route, &strReason));
    EXPECT_EQ(strReason, "no navigation data found: looked in ~/.x-plane/x-plane_install_12.txt, "
                         "/usr/share/games/flightgear; name an X-Plane folder, a FlightGear data folder or a Little "
                         "Navmap database with --navdata PATH");
    // A plan that gives every position needs no data.
    ASSERT_TRUE(ResolveRoute(Numbered({K(Airport("EDDF"), 50.0, 8.5), K(Airport("EDDM"), 48.3, 11.7)}), {}, {}, route,
                             &strReason));
    // No summary is expected when nothing had to be looked up, rather than one saying that none
    // were placed.
    EXPECT_TRUE(route.warnings.empty());
    EXPECT_EQ(route.points.size(), 2u);
}

// Minutes have one decimal, and degrees are padded to two digits for latitude and three for
// longitude. For example, 48.205 leaves 0.205 of a degree, and 0.205 x 60 gives 12.3 minutes.
TEST(FormatPosition, DegreesAndMinutesWhateverTheLocale)
{
    // The value 10.99999 has 59.9994 minutes, which rounds to 60.0 and must carry into the degrees
    // as N11 00.0. Zero longitude counts as east. The literals are split after the degree sign
    // because a hex escape swallows any hex digits that follow it, so "\xB0" and "12.3" can't be
    // joined.
    const std::vector<std::tuple<double, double, std::string>> rows = {
        {48.205, 11.35, "N48\xC2\xB0" "12.3' E011\xC2\xB0" "21.0'"},
        {-33.95, -151.15, "S33\xC2\xB0" "57.0' W151\xC2\xB0" "09.0'"},
        {10.99999, 0.0, "N11\xC2\xB0" "00.0' E000\xC2\xB0" "00.0'"},
        {5.0, -5.5, "N05\xC2\xB0" "00.0' W005\xC2\xB0" "30.0'"},
    };
    // Has to stay in scope until the loop is done, so that every call is made while it is in
    // force; the expected texts keep a decimal point.
    CCommaDecimalLocale locale;
    for (const auto& [dLatitude, dLongitude, strExpected] : rows)
        EXPECT_EQ(FormatPosition(dLatitude, dLongitude), strExpected);
}

// One degree along a meridian gives 60.04 nm. The second pair straddles the 180 degree meridian
// and must come out as 1 degree apart, not 359. Pole to pole is half the circumference, 180 x
// 60.04, or about 10,807 nm.
TEST(DistanceNm, IsAGreatCircleInNauticalMiles)
{
    EXPECT_NEAR(DistanceNm(0.0, 0.0, 1.0, 0.0), 60.04, 0.01);
    EXPECT_NEAR(DistanceNm(0.0, 179.5, 0.0, -179.5), 60.04, 0.01);
    EXPECT_NEAR(DistanceNm(90.0, 0.0, -90.0, 0.0), 10807.0, 1.0);
}

}  // namespace
