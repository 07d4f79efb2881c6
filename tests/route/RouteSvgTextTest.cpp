#include "route/WriteRouteSvg.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "route/RoutePicture.h"
#include "route/RoutePlans.h"

namespace {

std::string SvgOf(const char* pszDeparture, const char* pszDestination, const std::vector<CTestPoint>& points)
{
    CFlightPlan plan;
    FillPlan(plan, pszDeparture, pszDestination, points);
    return RouteSvgText(DrawRoute(plan, kSvgMapWidth, kSvgMapHeight));
}

// Whole pictures, byte for byte: a European route, a route across the
// antimeridian, and a plan with a point at 0°, 0° marked and listed.
TEST(RouteSvgText, FixtureRoutesByteForByte)
{
    struct CRow {
        const char* pszFixture;
        const char* pszDeparture;
        const char* pszDestination;
        std::vector<CTestPoint> points;
    };
    const CRow rows[] = {
        {"route_european.svg", "EGLL", "LFPG", kEuropeanRoute},
        {"route_transpacific.svg", "RJAA", "KSEA", kTranspacificRoute},
        {"route_point_at_zero.svg", "EGLL", "LFPG",
         {{"EGLL", 51.4775, -0.461389}, {"MID", 50.955, -0.124444}, {"DVR", 0.0, 0.0}, {"LFPG", 49.0097, 2.547778}}},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.pszFixture);
        const std::string strSvg = SvgOf(row.pszDeparture, row.pszDestination, row.points);
        EXPECT_EQ(strSvg, ReadTestData(row.pszFixture));
    }
}

TEST(RouteSvgText, SameBytesUnderACommaDecimalLocale)
{
    const std::string strExpected = ReadTestData("route_european.svg");
    CCommaDecimalLocale locale;
    if (!locale.Active())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    EXPECT_EQ(SvgOf("EGLL", "LFPG", kEuropeanRoute), strExpected);
}

// Names come from the plan as bytes: markup is escaped, and what is not
// UTF-8 (a Latin-1 "é", a lone continuation byte, a control character)
// becomes U+FFFD, so the document stays well-formed.
TEST(RouteSvgText, NamesAreEscapedAndMadeUtf8)
{
    struct CRow {
        const char* pszName;
        const char* pszDeparture;
        const char* pszExpected;
    };
    const CRow rows[] = {
        {"markup", "<A&\"B'>", "&lt;A&amp;&quot;B&apos;&gt;"},
        {"utf-8 kept", "Z\xC3\xBCrich", "Z\xC3\xBCrich"},
        {"latin-1 byte", "Orl\xE9" "ans", "Orl\xEF\xBF\xBD" "ans"},
        {"lone continuation byte", "A\x80" "B", "A\xEF\xBF\xBD" "B"},
        {"truncated sequence at the end", "AB\xE2\x86", "AB\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"control character", "A\x01" "B", "A\xEF\xBF\xBD" "B"},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.pszName);
        // The departure names its waypoint, so the label is the plan's name too.
        std::vector<CTestPoint> points = kEuropeanRoute;
        points.front().pszName = row.pszDeparture;
        const std::string strSvg = SvgOf(row.pszDeparture, "LFPG", points);
        EXPECT_NE(strSvg.find(std::string(">") + row.pszExpected + "</text>"), std::string::npos) << strSvg;
    }
}

}  // namespace
