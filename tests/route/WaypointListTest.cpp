/*
 * Checks the waypoint list in three stages: DegreesMinutesText formats one coordinate,
 * ListWaypoints turns a plan and its findings into rows of text, and WaypointTableText lays the
 * rows out in columns. AddWaypoint builds the plans, and the order of its calls is the order of
 * the rows. Expected strings spell out UTF-8 bytes, since padding must count characters.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "model/FlightPlan.h"
#include "route/WaypointList.h"

namespace {

// An empty source leaves the waypoint without an origin of its own, which the list shows as
// "plan".
void AddWaypoint(CFlightPlan& plan, const std::string& name, double dLatitude, double dLongitude,
                 const std::string& source = "", const std::string& note = "")
{
    auto waypoint = std::make_unique<CWaypoint>();
    waypoint->SetFromDegrees(name, dLatitude, dLongitude);
    waypoint->m_strSource = source;
    waypoint->m_strPlacedNote = note;
    plan.m_waypoints.push_back(std::move(waypoint));
}

// The flag picks the letters, the width of the degrees and the limit: two digits up to 90 for
// latitude, three up to 180 for longitude. For -33.9461111 the fraction times 60 is 56.77, so S33
// and 56.8. The sign must survive zero whole degrees, as in W000.
TEST(DegreesMinutesText, RoundsToATenthOfAMinute)
{
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct {
        double dDegrees;
        bool bLatitude;
        const char* text;
    } const rows[] = {
        {0.0, true, "N00\xC2\xB0" "00.0'"},
        {50.0333333, true, "N50\xC2\xB0" "02.0'"},
        {-33.9461111, true, "S33\xC2\xB0" "56.8'"},
        {-0.4616667, false, "W000\xC2\xB0" "27.7'"},
        {151.1772222, false, "E151\xC2\xB0" "10.6'"},
        {47.999999, true, "N48\xC2\xB0" "00.0'"},  // 59.99994' is the next degree
        {180.0, false, "E180\xC2\xB0" "00.0'"},
        {90.5, true, "?"},
        {-181.0, false, "?"},
        {kNaN, true, "?"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(DegreesMinutesText(row.dDegrees, row.bLatitude), row.text);
    }
}

TEST(ListWaypoints, LegsSourcesAndNotes)
{
    CFlightPlan plan;
    AddWaypoint(plan, "A", 45.0, 7.0);
    AddWaypoint(plan, "B", 46.0, 7.0, "X-Plane 12 (cycle 2401)", "2 in the data, the one nearest the route taken");
    AddWaypoint(plan, "BAD", 95.0, 7.0);  // not a coordinate: no leg, and the next leg is from B
    AddWaypoint(plan, "C", 46.0, 8.0);
    // The finding's index 2 counts from zero and puts its text into the note of the third row.
    const std::vector<CWaypointRow> rows =
        ListWaypoints(plan, {{FINDING_UNUSABLE, 2, "waypoint 3 (BAD) has a latitude out of range"}});
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].strLeg, "");
    // A leg stands on the row where it ends, so the first row has none.
    EXPECT_EQ(rows[1].strLeg, "60.0");  // a degree of latitude at 45.5°N
    EXPECT_EQ(rows[2].strLeg, "");
    EXPECT_EQ(rows[2].strLatitude, "?");
    EXPECT_EQ(rows[3].strLeg, "41.8");  // a degree of longitude at 46°N
    EXPECT_EQ(rows[0].strSource, "plan");
    EXPECT_EQ(rows[1].strSource, "X-Plane 12 (cycle 2401)");
    EXPECT_EQ(rows[1].strNote, "2 in the data, the one nearest the route taken");
    EXPECT_EQ(rows[2].strNote, "waypoint 3 (BAD) has a latitude out of range");
    EXPECT_EQ(rows[3].strNote, "");
}

TEST(WaypointTableText, ColumnsLineUpInCharacters)
{
    CFlightPlan plan;
    AddWaypoint(plan, "EDDF", 50.0333333, 8.5705556);
    AddWaypoint(plan, "N\xC3\x89KLO\x1B", 49.9816667, 8.9266667, "Little Navmap (MSFS 2024)");
    const std::string text = WaypointTableText(ListWaypoints(plan));
    // The escape byte becomes the four visible characters \x1B, making that name nine characters
    // wide and setting the column. Legs align to the right, and an empty note leaves no trailing
    // spaces.
    EXPECT_EQ(text,
              "Waypoint   Latitude   Longitude   Leg (nm)  Position from              Note\n"
              "EDDF       N50\xC2\xB0" "02.0'  E008\xC2\xB0" "34.2'            plan\n"
              "N\xC3\x89KLO\\x1B  N49\xC2\xB0" "58.9'  E008\xC2\xB0" "55.6'      14.1  Little Navmap (MSFS 2024)\n");
}

// Numbers keep "." under a locale that writes ",".
TEST(WaypointTableText, SameUnderACommaLocale)
{
    CFlightPlan plan;
    AddWaypoint(plan, "A", 45.0, 7.0);
    AddWaypoint(plan, "B", 46.0, 7.0);
    const std::string before = WaypointTableText(ListWaypoints(plan));
    const char* previous = std::setlocale(LC_ALL, "de_DE.UTF-8");
    // On failure setlocale returns null and changes nothing, so skipping here needs no reset.
    if (!previous)
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    const std::string after = WaypointTableText(ListWaypoints(plan));
    // The locale belongs to the whole process; it is put back before the checks so later tests do
    // not inherit the comma.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(after, before);
    EXPECT_NE(after.find("60.0"), std::string::npos);
}

}  // namespace
