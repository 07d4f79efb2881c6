#include "route/RoutePicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "route/RoutePlans.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

const CPictureMark* FindMark(const CRoutePicture& picture, PictureMarkKind nKind)
{
    const auto it = std::find_if(picture.marks.begin(), picture.marks.end(),
                                 [&](const CPictureMark& mark) { return mark.nKind == nKind; });
    return it == picture.marks.end() ? nullptr : &*it;
}

bool IsInside(const CPicturePoint& point)
{
    return point.dX >= 0 && point.dX <= kWidth && point.dY >= 0 && point.dY <= kHeight;
}

// The longest step between two points of the drawn route, in pixels.
double LongestStep(const CRoutePicture& picture)
{
    double dLongest = 0.0;
    for (const auto& line : picture.route) {
        for (std::size_t i = 1; i < line.size(); ++i)
            dLongest = std::max(dLongest, std::hypot(line[i].dX - line[i - 1].dX, line[i].dY - line[i - 1].dY));
    }
    return dLongest;
}

// Long routes are drawn whole: inside the picture, filling it, with no jump
// across it where a map cut at the antimeridian or a pole would break them.
TEST(DrawRoute, LongRoutesAreWholeAndFitted)
{
    struct CRow {
        const char* pszName;
        std::vector<CTestPoint> points;
        int nEastward;  // 1: the destination lies right of the departure, -1: left, 0: either
    };
    const CRow rows[] = {
        {"across the antimeridian", kTranspacificRoute, 1},
        {"over the north pole", {{"KJFK", 40.6398, -73.7789}, {"POLE", 90.0, 0.0}, {"VHHH", 22.308, 113.918}}, 0},
        {"past the south pole", {{"SCCI", -53.0, -70.85}, {"S85", -85.0, -70.0}, {"S85E", -85.0, 110.0}, {"YSSY", -33.95, 151.18}},
         0},
        {"round the world westward",
         {{"A", 10.0, 0.0}, {"B", 10.0, -90.0}, {"C", 10.0, -170.0}, {"D", 10.0, 120.0}, {"E", 10.0, 60.0}}, 0},
        {"oceanic crossing", kOceanicCrossing, 1},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.pszName);
        CFlightPlan plan;
        FillPlan(plan, row.points.front().pszName, row.points.back().pszName, row.points);
        const CRoutePicture picture = DrawRoute(plan, kWidth, kHeight);

        ASSERT_EQ(picture.route.size(), 1u);
        for (const CPicturePoint& point : picture.route[0])
            ASSERT_TRUE(IsInside(point)) << point.dX << ", " << point.dY;
        EXPECT_LT(LongestStep(picture), kWidth / 10.0);
        EXPECT_EQ(picture.dots.size(), row.points.size());

        const CPictureMark* pDeparture = FindMark(picture, MARK_DEPARTURE);
        const CPictureMark* pDestination = FindMark(picture, MARK_DESTINATION);
        ASSERT_TRUE(pDeparture && pDestination);
        EXPECT_EQ(pDeparture->strLabel, row.points.front().pszName);
        EXPECT_EQ(pDestination->strLabel, row.points.back().pszName);
        if (row.nEastward != 0) {
            EXPECT_EQ(pDeparture->at.dX < pDestination->at.dX, row.nEastward > 0);
        }
        EXPECT_FALSE(picture.land.empty());
    }
}

// The box a label covers, at least: 8 pixels a character of bold 13-pixel
// text, 10 above the baseline and 3 below.
struct CLabelBox {
    double dLeft, dTop, dRight, dBottom;
};

CLabelBox LabelBox(const CPictureMark& mark)
{
    const double dWidth = 8.0 * static_cast<double>(mark.strLabel.size());
    const double dLeft = mark.bLabelEnds ? mark.labelAt.dX - dWidth : mark.labelAt.dX;
    return {dLeft, mark.labelAt.dY - 10.0, dLeft + dWidth, mark.labelAt.dY + 3.0};
}

bool IsOverlapping(const CLabelBox& a, const CLabelBox& b)
{
    return a.dLeft < b.dRight && b.dLeft < a.dRight && a.dTop < b.dBottom && b.dTop < a.dBottom;
}

// A task that starts and ends close together, beside an edge or in a
// corner of the picture: the two labels lie apart, both inside it.
TEST(DrawRoute, EndLabelsCloseTogetherDoNotOverlap)
{
    struct CRow {
        const char* pszName;
        std::vector<CTestPoint> points;
    };
    const CRow rows[] = {
        {"at the left edge", {{"1N7", 40.0, -75.0}, {"TP1", 40.05, -72.0}, {"FINISH", 40.01, -74.99}}},
        {"at the right edge", {{"1N7", 40.0, -75.0}, {"TP1", 40.05, -78.0}, {"FINISH", 40.01, -74.99}}},
        {"at the top edge", {{"1N7", 40.0, -75.0}, {"TP1", 37.0, -75.05}, {"FINISH", 40.01, -74.99}}},
        {"at the bottom edge", {{"1N7", 40.0, -75.0}, {"TP1", 43.0, -75.05}, {"FINISH", 40.01, -74.99}}},
        {"in the top left corner", {{"1N7", 40.0, -75.0}, {"TP1", 38.0, -72.0}, {"FINISH", 40.01, -74.99}}},
        {"in the bottom right corner", {{"1N7", 40.0, -75.0}, {"TP1", 42.0, -78.0}, {"FINISH", 40.01, -74.99}}},
        {"the finish first in line", {{"1N7", 40.01, -74.99}, {"TP1", 40.05, -72.0}, {"FINISH", 40.0, -75.0}}},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.pszName);
        CFlightPlan plan;
        FillPlan(plan, "1N7", "FINISH", row.points);
        const CRoutePicture picture = DrawRoute(plan, kWidth, kHeight);
        const CPictureMark* pDeparture = FindMark(picture, MARK_DEPARTURE);
        const CPictureMark* pDestination = FindMark(picture, MARK_DESTINATION);
        ASSERT_TRUE(pDeparture && pDestination);
        EXPECT_EQ(pDestination->strLabel, "FINISH");
        const CLabelBox departure = LabelBox(*pDeparture), destination = LabelBox(*pDestination);
        EXPECT_FALSE(IsOverlapping(departure, destination))
            << "1N7 at " << pDeparture->labelAt.dX << ", " << pDeparture->labelAt.dY << ", FINISH at "
            << pDestination->labelAt.dX << ", " << pDestination->labelAt.dY;
        for (const CLabelBox& box : {departure, destination}) {
            EXPECT_GE(box.dLeft, 0.0);
            EXPECT_LE(box.dRight, kWidth);
            EXPECT_GE(box.dTop, 0.0);
            EXPECT_LE(box.dBottom, kHeight);
        }
    }
}

// The departure and the destination are labelled where they are: at the
// waypoint they name (a route may start on a runway before its airport or
// go on past it), else at the route's end by that point's own name, never
// with a name it does not have.
TEST(DrawRoute, EndsAreLabelledWhereTheyAre)
{
    struct CRow {
        const char* pszName;
        const char* pszDeparture;
        const char* pszDestination;
        std::vector<CTestPoint> points;
        std::size_t nDeparture;  // the waypoint marked as the departure
        const char* pszDepartureLabel;
        std::size_t nDestination;  // and as the destination; kOneMark: the departure's mark is both
        const char* pszDestinationLabel;
    };
    constexpr std::size_t kOneMark = SIZE_MAX;
    const CRow rows[] = {
        {"both at the ends", "EGLL", "LFPG", kEuropeanRoute, 0, "EGLL", 4, "LFPG"},
        {"the route goes on past the destination", "EGLL", "SFD", kEuropeanRoute, 0, "EGLL", 2, "SFD"},
        {"the route starts before the departure", "MID", "LFPG", kEuropeanRoute, 1, "MID", 4, "LFPG"},
        {"a round trip, then on: one mark for both ends", "LOWZ", "LOWZ",
         {{"LOWZ", 47.2928, 12.7878}, {"TP1", 47.95, 16.55}, {"LOWZ", 47.2928, 12.7878}, {"TP2", 47.0, 14.0}}, 0,
         "LOWZ", kOneMark, ""},
        {"the destination is the last waypoint of its name", "EGLL", "SFD",
         {{"EGLL", 51.4775, -0.461389}, {"SFD", 50.7603, 0.121667}, {"ABB", 50.1350, 1.854167},
          {"SFD", 50.7603, 0.131667}, {"LFPG", 49.0097, 2.547778}},
         0, "EGLL", 3, "SFD"},
        {"the destination is none of the waypoints", "EGLL", "EHAM", kEuropeanRoute, 0, "EGLL", 4, "LFPG"},
        {"the departure is none of the waypoints", "EHAM", "LFPG", kEuropeanRoute, 0, "EGLL", 4, "LFPG"},
        {"no destination given", "EGLL", "", kEuropeanRoute, 0, "EGLL", 4, "LFPG"},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.pszName);
        CFlightPlan plan;
        FillPlan(plan, row.pszDeparture, row.pszDestination, row.points);
        const CRoutePicture picture = DrawRoute(plan, kWidth, kHeight);
        const CPictureMark* pDeparture = FindMark(picture, MARK_DEPARTURE);
        const CPictureMark* pDestination = FindMark(picture, MARK_DESTINATION);
        ASSERT_TRUE(pDeparture);
        EXPECT_EQ(pDeparture->strLabel, row.pszDepartureLabel);
        ASSERT_TRUE(picture.waypoints[row.nDeparture]);
        EXPECT_EQ(pDeparture->at.dX, picture.waypoints[row.nDeparture]->dX);
        EXPECT_EQ(pDeparture->at.dY, picture.waypoints[row.nDeparture]->dY);
        if (row.nDestination == kOneMark) {
            EXPECT_EQ(pDestination, nullptr);
            continue;
        }
        ASSERT_TRUE(pDestination && picture.waypoints[row.nDestination]);
        EXPECT_EQ(pDestination->strLabel, row.pszDestinationLabel);
        EXPECT_EQ(pDestination->at.dX, picture.waypoints[row.nDestination]->dX);
        EXPECT_EQ(pDestination->at.dY, picture.waypoints[row.nDestination]->dY);
    }
}

// Land that only a look at every outline finds: a small picture on the
// antimeridian shows the coasts on both sides of it, one at the south pole
// lies inside Antarctica (filled whole), and one in the middle of the
// Pacific or at the north pole shows none.
TEST(DrawRoute, LandWhereverThePictureIs)
{
    struct CRow {
        const char* pszName;
        std::vector<CTestPoint> points;
        bool bLandLeft;   // land in the picture's left quarter
        bool bLandRight;  // and in its right quarter
    };
    const CRow rows[] = {
        {"the Bering Strait", {{"PAOM", 64.51, -165.44}, {"UHMA", 64.73, 177.74}}, true, true},
        {"at the south pole", {{"NZSP", -89.99, 0.0}, {"S", -89.9, 90.0}}, true, true},
        {"the middle of the Pacific", {{"A", 5.0, -140.0}, {"B", 6.0, -139.0}}, false, false},
        {"at the north pole", {{"N1", 89.9, 0.0}, {"N2", 89.9, 180.0}}, false, false},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.pszName);
        CFlightPlan plan;
        FillPlan(plan, row.points.front().pszName, row.points.back().pszName, row.points);
        const CRoutePicture picture = DrawRoute(plan, kWidth, kHeight);
        bool bLeft = false, bRight = false;
        for (const auto& outline : picture.land) {
            for (const CPicturePoint& point : outline) {
                bLeft = bLeft || point.dX < kWidth / 4.0;
                bRight = bRight || point.dX > kWidth * 3 / 4.0;
            }
        }
        EXPECT_EQ(bLeft, row.bLandLeft);
        EXPECT_EQ(bRight, row.bLandRight);
    }
}

// A route of one place, or of one place twice, sits in the middle of the
// picture as one dot with one label; it has no line and no length.
TEST(DrawRoute, OnePlaceIsOneDotInTheMiddle)
{
    struct CRow {
        const char* pszName;
        std::vector<CTestPoint> points;
    };
    const CRow rows[] = {
        {"one point", {{"LSZH", 47.4647, 8.5492}}},
        {"two identical points", {{"LSZH", 47.4647, 8.5492}, {"LSZH", 47.4647, 8.5492}}},
        {"at the north pole", {{"LSZH", 90.0, 0.0}}},
        {"on the antimeridian", {{"LSZH", -16.0, 180.0}, {"LSZH", -16.0, -180.0}}},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.pszName);
        CFlightPlan plan;
        FillPlan(plan, "LSZH", "LSZH", row.points);
        const CRoutePicture picture = DrawRoute(plan, kWidth, kHeight);
        EXPECT_TRUE(picture.route.empty());
        ASSERT_EQ(picture.dots.size(), 1u);
        EXPECT_NEAR(picture.dots[0].dX, kWidth / 2.0, 0.5);
        EXPECT_NEAR(picture.dots[0].dY, kHeight / 2.0, 0.5);
        ASSERT_EQ(picture.marks.size(), 1u);
        EXPECT_EQ(picture.marks[0].nKind, MARK_DEPARTURE);
        EXPECT_EQ(picture.marks[0].strLabel, "LSZH");
        EXPECT_EQ(picture.measure.strSummary, "LSZH → LSZH · " + std::to_string(row.points.size()) +
                                                   (row.points.size() == 1 ? " waypoint" : " waypoints") + " · 0 nm");
    }
}

// A short route keeps its shape: north up, east right, the same scale both
// ways. Four points 10 km apart round a square stay a square.
TEST(DrawRoute, ShortRouteIsUndistorted)
{
    CFlightPlan plan;
    // 0.09 degrees of latitude and 0.1347 of longitude at 48 north: about 10 km each.
    FillPlan(plan, "SW", "SW",
             {{"SW", 48.0, 11.0}, {"NW", 48.09, 11.0}, {"NE", 48.09, 11.1347}, {"SE", 48.0, 11.1347}, {"SW", 48.0, 11.0}});
    const CRoutePicture picture = DrawRoute(plan, kWidth, kHeight);
    ASSERT_EQ(picture.dots.size(), 4u);
    const CPicturePoint sw = picture.dots[0], nw = picture.dots[1], ne = picture.dots[2], se = picture.dots[3];
    EXPECT_LT(nw.dY, sw.dY);
    EXPECT_GT(se.dX, sw.dX);
    const double dNorth = sw.dY - nw.dY;
    const double dEast = se.dX - sw.dX;
    EXPECT_NEAR(dEast / dNorth, 1.0, 0.01);
    EXPECT_NEAR(ne.dX - nw.dX, dEast, dEast * 0.01);
    // The round trip's two ends are one label.
    EXPECT_EQ(picture.marks.size(), 1u);
}

// Findings with a place are marked there with the waypoint's number; an
// impossible position has no place and is left out of the drawing.
TEST(DrawRoute, FindingsAreMarked)
{
    CFlightPlan plan;
    FillPlan(plan, "EGLL", "LFPG",
             {{"EGLL", 51.4775, -0.461389}, {"MID", 50.955, -0.124444}, {"ZERO", 0.0, 0.0}, {"BAD", 200.0, 3.0},
              {"LFPG", 49.0097, 2.547778}});
    const CRoutePicture picture = DrawRoute(plan, kWidth, kHeight);
    ASSERT_EQ(picture.measure.findings.size(), 2u);
    const CPictureMark* pFinding = FindMark(picture, MARK_FINDING);
    ASSERT_NE(pFinding, nullptr);
    EXPECT_EQ(pFinding->strLabel, "3");
    EXPECT_EQ(std::count_if(picture.marks.begin(), picture.marks.end(),
                            [](const CPictureMark& mark) { return mark.nKind == MARK_FINDING; }),
              1);
    EXPECT_EQ(picture.dots.size(), 4u);
    // 0°, 0° lies south of the route: the marked dot is the lowest.
    for (const CPicturePoint& dot : picture.dots)
        EXPECT_LE(dot.dY, pFinding->at.dY + 0.5);
}

// A point the navigation data placed with a note (chosen among several,
// found only in old data) is marked as a finding is, with its number.
TEST(DrawRoute, PointsPlacedWithANoteAreMarkedAsFindings)
{
    CFlightPlan plan;
    FillPlan(plan, "EGLL", "LFPG", kEuropeanRoute);
    plan.m_waypoints[2]->m_strSource = "FlightGear (cycle 2013.10)";
    plan.m_waypoints[2]->m_strPlacedNote = "found only in data of 2013";
    const CRoutePicture picture = DrawRoute(plan, kWidth, kHeight);
    EXPECT_TRUE(picture.measure.findings.empty());
    const CPictureMark* pMark = FindMark(picture, MARK_FINDING);
    ASSERT_NE(pMark, nullptr);
    EXPECT_EQ(pMark->strLabel, "3");
    ASSERT_TRUE(picture.waypoints[2].has_value());
    EXPECT_NEAR(pMark->at.dX, picture.waypoints[2]->dX, 1e-9);
    EXPECT_NEAR(pMark->at.dY, picture.waypoints[2]->dY, 1e-9);
}

// Every usable waypoint has its place on the picture, where its dot and
// the route's corner are; an unusable one has none; a waypoint too close to
// the one before to be drawn on its own is at that one's place.
TEST(DrawRoute, TellsWhereEachWaypointIsDrawn)
{
    CFlightPlan plan;
    FillPlan(plan, "EGLL", "LFPG",
             {{"EGLL", 51.4775, -0.461389}, {"NEAR", 51.47751, -0.461389}, {"BAD", 200.0, 3.0},
              {"MID", 50.955, -0.124444}, {"LFPG", 49.0097, 2.547778}});
    const CRoutePicture picture = DrawRoute(plan, kWidth, kHeight);
    ASSERT_EQ(picture.waypoints.size(), 5u);
    EXPECT_FALSE(picture.waypoints[2].has_value());
    for (std::size_t i : {0u, 1u, 3u, 4u}) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(picture.waypoints[i].has_value());
        EXPECT_TRUE(IsInside(*picture.waypoints[i]));
        const bool bOnADot = std::any_of(picture.dots.begin(), picture.dots.end(), [&](const CPicturePoint& dot) {
            return std::hypot(dot.dX - picture.waypoints[i]->dX, dot.dY - picture.waypoints[i]->dY) < 1.0;
        });
        EXPECT_TRUE(bOnADot);
    }
    EXPECT_LT(std::hypot(picture.waypoints[1]->dX - picture.waypoints[0]->dX,
                         picture.waypoints[1]->dY - picture.waypoints[0]->dY),
              1.0);
    const CPictureMark* pDeparture = FindMark(picture, MARK_DEPARTURE);
    ASSERT_NE(pDeparture, nullptr);
    EXPECT_EQ(pDeparture->at.dX, picture.waypoints[0]->dX);

    CFlightPlan unusable;
    FillPlan(unusable, "A", "B", {{"X", 100.0, 0.0}});
    EXPECT_TRUE(DrawRoute(unusable, kWidth, kHeight).waypoints.empty() ||
                !DrawRoute(unusable, kWidth, kHeight).waypoints[0].has_value());
}

// A plan of a hundred thousand points is drawn with no more dots and line
// points than the picture has pixels, its ends kept.
TEST(DrawRoute, HugePlanIsThinnedToThePixels)
{
    CFlightPlan plan;
    std::vector<CTestPoint> points;
    for (int i = 0; i < 100'000; ++i)
        points.push_back({"P", 40.0 + 10.0 * i / 100'000, -100.0 + 30.0 * std::sin(i / 5000.0)});
    FillPlan(plan, "A", "B", points);
    const CRoutePicture picture = DrawRoute(plan, kWidth, kHeight);
    ASSERT_EQ(picture.route.size(), 1u);
    EXPECT_LT(picture.route[0].size(), 10'000u);
    EXPECT_LT(picture.dots.size(), 10'000u);
    EXPECT_EQ(picture.measure.strSummary.rfind("A → B · 100000 waypoints · ", 0), 0u);
    EXPECT_LT(LongestStep(picture), 3.0);
}

TEST(DrawRoute, NoUsablePointsNoPicture)
{
    CFlightPlan plan;
    FillPlan(plan, "A", "B", {{"X", 100.0, 0.0}});
    const CRoutePicture picture = DrawRoute(plan, kWidth, kHeight);
    EXPECT_TRUE(picture.route.empty());
    EXPECT_TRUE(picture.dots.empty());
    EXPECT_TRUE(picture.marks.empty());
    EXPECT_TRUE(picture.land.empty());
    EXPECT_EQ(picture.measure.findings.size(), 1u);
}

}  // namespace
