/*
 * Checks MeasureRoute on small plans: the length in metres, the one-line summary, and the findings
 * that point at suspect waypoints. Most tests walk a table; FillPlan appends each row's points to
 * a plan made inside the loop, so no row sees another's waypoints, and SCOPED_TRACE puts the row's
 * name into a failure message. One call yields length, summary and findings together, and each
 * test looks at its own part. The ordinary routes from RoutePlans.h hold the other side: they must
 * yield no finding.
 */
#include "route/RoutePicture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "route/RoutePlans.h"

namespace {

// Lengths known from geodesy's own references, on WGS-84.
TEST(MeasureRoute, KnownLengthsWithinAThousandth)
{
    struct CRow {
        const char* pszName;
        std::vector<CTestPoint> points;
        double dMetres;
    };
    const CRow rows[] = {
        // GeographicLib's own sample: JFK to LHR, 5551759.400 m.
        {"jfk to lhr", {{"JFK", 40.6, -73.8}, {"LHR", 51.6, -0.5}}, 5551759.400},
        // A quarter of the meridian, 10001965.729 m.
        {"equator to pole", {{"A", 0.0, 0.0}, {"B", 90.0, 0.0}}, 10001965.729},
        // One degree of longitude on the equator: 2 pi a / 360.
        {"degree on the equator", {{"A", 0.0, 10.0}, {"B", 0.0, 11.0}}, 111319.491},
        // The same quarter meridian in ten pieces: a route is measured leg by leg.
        {"quarter meridian in legs",
         {{"A", 0, 0}, {"B", 9, 0}, {"C", 18, 0}, {"D", 27, 0}, {"E", 36, 0}, {"F", 45, 0},
          {"G", 54, 0}, {"H", 63, 0}, {"I", 72, 0}, {"J", 81, 0}, {"K", 90, 0}},
         10001965.729},
        // Across the antimeridian the short way, not round the world.
        {"across the antimeridian", {{"A", 0.0, 179.5}, {"B", 0.0, -179.5}}, 111319.491},
        {"one point", {{"A", 47.0, 8.0}}, 0.0},
        {"the same point twice", {{"A", 47.0, 8.0}, {"A", 47.0, 8.0}}, 0.0},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.pszName);
        CFlightPlan plan;
        // The airport names stay the same in each row while the expected lengths differ, since the
        // length comes from the points alone.
        FillPlan(plan, "A", "B", row.points);
        const CRouteMeasure measure = MeasureRoute(plan);
        // The tolerance scales with the length: about 5.5 km for the Atlantic row, 111 m for one
        // degree. That is tight enough to tell the ellipsoid from a sphere of 6371 km radius,
        // whose equatorial degree is 111195 m, 124 m short. Rows expecting 0.0 get no tolerance,
        // so their length must be exactly zero.
        EXPECT_NEAR(measure.dLengthMetres, row.dMetres, row.dMetres * 0.001);
    }
}

// The whole line is compared, so the arrow, the dots, the singular "1 waypoint" and the rounding
// to whole miles are all pinned. One degree of longitude at 47 north is about 76.1 km; divided by
// 1852 m that is 41.07, shown as 41 nm.
TEST(MeasureRoute, SummaryLine)
{
    struct CRow {
        const char* pszName;
        // Empty means the plan names no airport at this end; the summary then shows "?" on that
        // side and leaves the other side as it is.
        const char* pszDeparture;
        const char* pszDestination;
        std::vector<CTestPoint> points;
        const char* pszSummary;
    };
    const CRow rows[] = {
        {"european route", "EGLL", "LFPG", kEuropeanRoute, "EGLL → LFPG · 5 waypoints · 198 nm"},
        {"one waypoint", "EGLL", "EGLL", {{"EGLL", 51.4775, -0.461389}}, "EGLL → EGLL · 1 waypoint · 0 nm"},
        {"no waypoints", "EGLL", "LFPG", {}, "EGLL → LFPG · 0 waypoints · 0 nm"},
        // A missing airport is not made up from a waypoint: the first and
        // last points are not the plan's departure or destination.
        {"no airports", "", "", {{"START", 47.0, 8.0}, {"END", 47.0, 9.0}}, "? → ? · 2 waypoints · 41 nm"},
        {"no departure", "", "LFPG", kEuropeanRoute, "? → LFPG · 5 waypoints · 198 nm"},
        {"no destination", "EGLL", "", kEuropeanRoute, "EGLL → ? · 5 waypoints · 198 nm"},
        {"nothing named", "", "", {}, "? → ? · 0 waypoints · 0 nm"},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.pszName);
        CFlightPlan plan;
        FillPlan(plan, row.pszDeparture, row.pszDestination, row.points);
        EXPECT_EQ(MeasureRoute(plan).strSummary, row.pszSummary);
    }
}

// Each plan holds one wrong point and must give exactly one finding. DVR at 0°, 0° also lies far
// from its neighbours, yet it is reported once, as FINDING_AT_ZERO, and not a second time as a
// spike.
TEST(MeasureRoute, Findings)
{
    const double dInf = std::numeric_limits<double>::infinity();
    const double dNan = std::numeric_limits<double>::quiet_NaN();
    struct CRow {
        const char* pszName;
        std::vector<CTestPoint> points;
        RouteFindingKind nKind;
        // Counted from zero, while the text counts from one: index 2 reads "waypoint 3".
        std::size_t nWaypoint;
        const char* pszText;
    };
    // The range rows sit just outside the limits, 90.5 and -180.25; -180 itself is accepted, as
    // the transpacific route shows below. A waypoint without a name loses the parentheses too. In
    // the lost latitude rows, 47 north turned to 47 south moves the point 94 degrees along the
    // meridian, 5623 nm, while its neighbours are 0.01 degree or 0.6 nm apart, printed as 1.
    const CRow rows[] = {
        {"a point never filled in",
         {{"EGLL", 51.4775, -0.461389}, {"MID", 50.955, -0.124444}, {"DVR", 0.0, 0.0}, {"LFPG", 49.0097, 2.547778}},
         FINDING_AT_ZERO, 2, "waypoint 3 (DVR) is at 0°, 0°: a missing position?"},
        {"a number that overflowed",
         {{"EGLL", 51.4775, -0.461389}, {"MID", dInf, -0.124444}, {"LFPG", 49.0097, 2.547778}},
         FINDING_UNUSABLE, 1, "waypoint 2 (MID) has an impossible position: latitude inf, longitude -0.124444"},
        {"not a number",
         {{"EGLL", 51.4775, -0.461389}, {"", 50.955, dNan}, {"LFPG", 49.0097, 2.547778}},
         FINDING_UNUSABLE, 1, "waypoint 2 has an impossible position: latitude 50.955, longitude nan"},
        {"latitude past the pole",
         {{"EGLL", 51.4775, -0.461389}, {"X", 90.5, 0.0}}, FINDING_UNUSABLE, 1,
         "waypoint 2 (X) has an impossible position: latitude 90.5, longitude 0"},
        {"longitude past the antimeridian",
         {{"X", 10.0, -180.25}, {"EGLL", 51.4775, -0.461389}}, FINDING_UNUSABLE, 0,
         "waypoint 1 (X) has an impossible position: latitude 10, longitude -180.25"},
        // Seattle to Portland with the sign of one longitude lost: 122 east
        // is in China.
        {"a lost sign",
         {{"KSEA", 47.449, -122.309}, {"SEA", 47.435, -122.310}, {"OLM", 46.97, 122.90},
          {"BTG", 45.75, -122.59}, {"KPDX", 45.589, -122.597}},
         FINDING_SPIKE, 2,
         "waypoint 3 (OLM) lies 4205 nm off the route, whose points before and after it are 102 nm apart: a lost "
         "sign?"},
        // A light aircraft's plan of three or four points: the spike's own
        // legs are most of the plan, and still it is one.
        {"a lost latitude sign in three points",
         {{"A", 47.0, -122.0}, {"B", -47.0, -122.0}, {"C", 47.01, -122.0}},
         FINDING_SPIKE, 1,
         "waypoint 2 (B) lies 5623 nm off the route, whose points before and after it are 1 nm apart: a lost sign?"},
        {"a lost latitude sign in four points",
         {{"A", 47.0, -122.0}, {"B", -47.0, -122.0}, {"C", 47.01, -122.0}, {"D", 47.2, -122.1}},
         FINDING_SPIKE, 1,
         "waypoint 2 (B) lies 5623 nm off the route, whose points before and after it are 1 nm apart: a lost sign?"},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.pszName);
        CFlightPlan plan;
        FillPlan(plan, "A", "B", row.points);
        const CRouteMeasure measure = MeasureRoute(plan);
        // Must be an ASSERT: findings[0] may not be read from an empty list. It leaves the whole
        // test, so the rows after a failing one do not run.
        ASSERT_EQ(measure.findings.size(), 1u);
        EXPECT_EQ(measure.findings[0].nKind, row.nKind);
        EXPECT_EQ(measure.findings[0].nWaypoint, row.nWaypoint);
        EXPECT_EQ(measure.findings[0].strText, row.pszText);
    }
}

// However many points look wrong, a bounded number are listed with their
// text, in waypoint order; the others are counted, one line a kind.
TEST(MeasureRoute, FindingsAreListedUpToABound)
{
    const double dInf = std::numeric_limits<double>::infinity();
    struct CRow {
        const char* pszName;
        std::size_t nAtZero;    // points at 0°, 0°
        std::size_t nUnusable;  // then points with an impossible position
        // One line for each kind that has findings beyond the bound, points at 0°, 0° before
        // unusable ones; empty when all are listed.
        std::vector<std::string> unlisted;
    };
    // The literal counts hold only for a bound of ten, so changing kListedFindings means changing
    // them too. With 5 and 1,234 points, the list takes all 5 and then 5 unusable ones, leaving
    // 1,229. With 12 and 1,001, the first kind fills the list, leaving 2 of its own and all 1,001
    // of the other.
    const CRow rows[] = {
        {"exactly the bound", kListedFindings, 0, {}},
        {"one more than the bound", kListedFindings + 1, 0, {"and 1 more point at 0°, 0°"}},
        {"three million at 0°, 0°", 3'000'000, 0, {"and 2,999,990 more points at 0°, 0°"}},
        {"two kinds beyond the bound", 5, 1'234, {"and 1,229 more points with an impossible position"}},
        {"both kinds beyond the bound", 12, 1'001, {"and 2 more points at 0°, 0°", "and 1,001 more points with an impossible position"}},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.pszName);
        CFlightPlan plan;
        std::vector<CTestPoint> points;
        points.reserve(row.nAtZero + row.nUnusable + 1);
        // A good point takes index 0, so the suspect ones start at index 1. The checks on
        // nWaypoint and on the last text below count on this.
        points.push_back({"EGLL", 51.4775, -0.461389});
        for (std::size_t i = 0; i < row.nAtZero; ++i)
            points.push_back({"Z", 0.0, 0.0});
        for (std::size_t i = 0; i < row.nUnusable; ++i)
            points.push_back({"X", dInf, 0.0});
        FillPlan(plan, "A", "B", points);
        const CRouteMeasure measure = MeasureRoute(plan);
        // The total includes findings that are not listed. Being exact, it also shows that no
        // point in these long runs is counted twice or taken for a spike.
        EXPECT_EQ(measure.nFindings, row.nAtZero + row.nUnusable);
        ASSERT_EQ(measure.findings.size(), std::min(kListedFindings, row.nAtZero + row.nUnusable));
        for (std::size_t i = 0; i < measure.findings.size(); ++i)
            EXPECT_EQ(measure.findings[i].nWaypoint, i + 1);
        // A find result of 0 means the text starts with this prefix. With ten listed, the last one
        // is index 10 and reads "waypoint 11".
        EXPECT_EQ(measure.findings.back().strText.find("waypoint " + std::to_string(measure.findings.size() + 1)), 0u);
        EXPECT_EQ(measure.unlisted, row.unlisted);
    }
}

// An infinite latitude would spoil the sum if its legs were measured. With X skipped, A joins B
// directly and the length is one degree on the equator, checked to about a thousandth.
TEST(MeasureRoute, UnusablePointsAreLeftOutOfTheLength)
{
    CFlightPlan plan;
    FillPlan(plan, "A", "B",
             {{"A", 0.0, 10.0}, {"X", std::numeric_limits<double>::infinity(), 0.0}, {"B", 0.0, 11.0}});
    EXPECT_NEAR(MeasureRoute(plan).dLengthMetres, 111319.491, 111.0);
}

// Guards against false alarms with shapes close to the faulty ones: a turnpoint far out between
// two visits to the same place, a leg of zero length from airport to runway, and a longitude of
// exactly -180.
TEST(MeasureRoute, NormalPlansRaiseNoWarning)
{
    struct CRow {
        const char* pszName;
        std::vector<CTestPoint> points;
    };
    const CRow rows[] = {
        {"european route", kEuropeanRoute},
        {"transpacific route", kTranspacificRoute},
        {"round trip glider task", kGliderTask},
        {"oceanic crossing", kOceanicCrossing},
        {"procedures and a runway at its airport", kProcedures},
        // Out to a far airport and back: long legs, the ends together, but
        // no lost sign would put the turn there.
        {"London to Nice and back", {{"EGLL", 51.4775, -0.461389}, {"LFMN", 43.6584, 7.2159}, {"EGLL", 51.4775, -0.461389}}},
        {"Seattle to Anchorage and back, then on",
         {{"KSEA", 47.449, -122.309}, {"PANC", 61.174, -149.998}, {"KSEA", 47.449, -122.309}, {"KPDX", 45.589, -122.597}}},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.pszName);
        CFlightPlan plan;
        // front() and back() need at least one point, so a row here may not be empty.
        FillPlan(plan, row.points.front().pszName, row.points.back().pszName, row.points);
        const CRouteMeasure measure = MeasureRoute(plan);
        // ADD_FAILURE does not stop the test, so the text of each listed finding is printed for
        // each route; an empty list passes.
        for (const CRouteFinding& finding : measure.findings)
            ADD_FAILURE() << finding.strText;
    }
}

}  // namespace
