// The readers of the planners' own files: Little Navmap, Garmin FPL, OFP.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "Utf16Text.h"
#include "model/FlightPlan.h"
#include "readers/ReadGarminFpl.h"
#include "readers/ReadLnmPlan.h"
#include "readers/ReadOfpPlan.h"

namespace {

using ReadFromBytes = bool (*)(CFlightPlan&, std::string_view, std::string*);

// One case of a table. The bytes are a std::string and not a char pointer, so input with NUL bytes
// inside, such as UTF-16 text, reaches the reader at its full length.
struct Row {
    const char* name;
    ReadFromBytes read;
    std::string bytes;
    std::string expected;  // "DEP DEST: NAME lat lon; ..." after success, else the reason
};

// Flattens a plan into one line, so that a single string comparison covers the airports, the order
// of the waypoints, their names and their positions. A plan with no airports and no waypoints
// gives " :", because the blank between the airports and the colon are still written.
std::string Summary(const CFlightPlan& plan)
{
    std::string text = plan.m_strDeparture + " " + plan.m_strDestination + ":";
    for (const auto& waypoint : plan.m_waypoints) {
        char position[64];
        // Six decimals are fixed, so a latitude of 47.5 must appear as 47.500000 in the expected
        // text.
        std::snprintf(position, sizeof position, " %.6f %.6f", waypoint->m_dLatitude, waypoint->m_dLongitude);
        text += " " + waypoint->m_strName + position + ";";
    }
    return text;
}

// Runs each row on a fresh plan, so nothing carries over from the row before.
void ExpectReads(const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CFlightPlan plan;
        std::string reason;
        const bool bRead = row.read(plan, row.bytes, &reason);
        // One column serves both outcomes. When a read fails that should succeed, the reason shows
        // up in the mismatch, and when a bad input is accepted, the summary of the plan does.
        EXPECT_EQ(bRead ? Summary(plan) : reason, row.expected);
    }
}

std::string Lnm(const std::string& waypoints, const std::string& more = "")
{
    return "<?xml version=\"1.0\"?>\n<LittleNavmap>\n<Flightplan>\n" + more + "<Waypoints>\n" + waypoints +
           "</Waypoints>\n</Flightplan>\n</LittleNavmap>\n";
}

std::string LnmPoint(const std::string& ident, const std::string& lat, const std::string& lon)
{
    return "<Waypoint><Ident>" + ident + "</Ident><Type>WAYPOINT</Type>\n<Pos Lon=\"" + lon + "\" Lat=\"" + lat +
           "\" Alt=\"0\"/></Waypoint>\n";
}

TEST(ReadLnmPlan, RouteAndErrors)
{
    ExpectReads({
        {"airports from the ends", ReadLnmPlanFromBytes,
         Lnm(LnmPoint("KSEA", "47.5", "-122.25") + LnmPoint("SEA", "47", "-122") + LnmPoint("KPDX", "45.5", "-122.5")),
         "KSEA KPDX: KSEA 47.500000 -122.250000; SEA 47.000000 -122.000000; KPDX 45.500000 -122.500000;"},
        {"no waypoints", ReadLnmPlanFromBytes, Lnm(""), " :"},
        {"a latitude that is not a number", ReadLnmPlanFromBytes,
         Lnm(LnmPoint("KSEA", "47.5", "-122.25") + LnmPoint("SEA", "4a", "-122")),
         "line 8: waypoint 2 (\"SEA\"): the latitude \"4a\" is not a decimal number"},
        {"a comma for the point", ReadLnmPlanFromBytes, Lnm(LnmPoint("SEA", "47,5", "-122")),
         "line 6: waypoint 1 (\"SEA\"): the latitude \"47,5\" is not a decimal number"},
        {"a longitude out of range", ReadLnmPlanFromBytes, Lnm(LnmPoint("SEA", "47", "-190")),
         "line 6: waypoint 1 (\"SEA\"): the longitude \"-190\" is outside -180 to 180"},
        {"no Lon", ReadLnmPlanFromBytes, Lnm("<Waypoint><Ident>SEA</Ident><Pos Lat=\"47\"/></Waypoint>\n"),
         "line 5: waypoint 1 (\"SEA\"): the longitude \"\" is not a decimal number"},
        {"no Pos", ReadLnmPlanFromBytes, Lnm("<Waypoint><Ident>SEA</Ident></Waypoint>\n"),
         "line 5: waypoint 1 (\"SEA\"): no Pos element"},
        {"a control character", ReadLnmPlanFromBytes, Lnm(LnmPoint("S&#1;A", "47", "-122")),
         "line 5: waypoint 1 (\"S\\x01A\"): the Ident holds the control character \\x01, which an FP file cannot hold"},
        {"no Waypoints", ReadLnmPlanFromBytes, "<LittleNavmap><Flightplan/></LittleNavmap>",
         "no Waypoints element in Flightplan"},
        {"not well-formed", ReadLnmPlanFromBytes, "<LittleNavmap>\n<Flightplan>\n</LittleNavmap>\n",
         "line 3, column 1: not well-formed XML (error reading end tag)"},
        {"nested too deep", ReadLnmPlanFromBytes, [] {
             std::string text = "<LittleNavmap>\n";
             for (int i = 0; i < 300; ++i)
                 text += "<a>";
             return text;
         }(),
         "line 2: elements nested more than 256 deep; no plan nests that deep"},
    });
}

TEST(ReadLnmPlan, ProceduresAreLeftOut)
{
    CFlightPlan plan;
    std::string reason;
    // The route has a single waypoint, EDDF, so LIRF as the destination can only come from the
    // Destination element, not from the last waypoint.
    ASSERT_TRUE(ReadLnmPlanFromBytes(
        plan,
        Lnm(LnmPoint("EDDF", "50", "8.5"),
            "<Departure><Ident>EDDF</Ident></Departure><Destination><Ident>LIRF</Ident></Destination>\n"
            "<Procedures><SID><Name>ANEK1F</Name><Runway>25C</Runway></SID>"
            "<STAR><Name>BOL1A</Name><Transition>BOL</Transition></STAR>"
            "<Approach><Type>RNAV</Type><Runway>16L</Runway></Approach><Holding><Name>H1</Name></Holding></Procedures>\n"),
        &reason))
        << reason;
    EXPECT_EQ(plan.m_strDeparture, "EDDF");
    EXPECT_EQ(plan.m_strDestination, "LIRF");
    // What the plan cannot carry is listed in words, in the order of the elements. Details such as
    // runway and transition appear just where the file gives them, and the Holding, which has no
    // wording of its own, is told by its element name and its Name.
    EXPECT_EQ(plan.m_leftOut, (std::vector<std::string>{"the departure ANEK1F from runway 25C",
                                                         "the arrival BOL1A with the transition BOL",
                                                         "the RNAV approach 16L", "the procedure Holding H1"}));
}

std::string Garmin(const std::string& table, const std::string& route)
{
    return "<?xml version=\"1.0\"?>\n<flight-plan xmlns=\"http://www8.garmin.com/xmlschemas/FlightPlan/v1\">\n"
           "<waypoint-table>\n" + table + "</waypoint-table>\n<route>\n" + route + "</route>\n</flight-plan>\n";
}

std::string GarminWaypoint(const std::string& ident, const std::string& type, const std::string& lat,
                           const std::string& lon)
{
    return "<waypoint><identifier>" + ident + "</identifier><type>" + type + "</type><country-code>K1</country-code>\n"
           "<lat>" + lat + "</lat><lon>" + lon + "</lon></waypoint>\n";
}

// A route-point holds no position. The reader has to look it up in the table by identifier and
// type.
std::string GarminPoint(const std::string& ident, const std::string& type)
{
    return "<route-point><waypoint-identifier>" + ident + "</waypoint-identifier><waypoint-type>" + type +
           "</waypoint-type></route-point>\n";
}

TEST(ReadGarminFpl, RouteAndErrors)
{
    // Two waypoints share the identifier SEA, and the NDB at 1, 2 comes first. A lookup by
    // identifier alone would take it and miss the VOR at 47, -122 that the route asks for.
    const std::string table = GarminWaypoint("KSEA", "AIRPORT", "47.5", "-122.25") +
                              GarminWaypoint("SEA", "NDB", "1", "2") + GarminWaypoint("SEA", "VOR", "47", "-122") +
                              GarminWaypoint("KPDX", "AIRPORT", "45.5", "-122.5");
    const std::string route = GarminPoint("KSEA", "AIRPORT") + GarminPoint("SEA", "VOR") + GarminPoint("KPDX", "AIRPORT");
    const std::string expected = "KSEA KPDX: KSEA 47.500000 -122.250000; SEA 47.000000 -122.000000; KPDX 45.500000 -122.500000;";
    ExpectReads({
        {"the route's order, each by identifier and type", ReadGarminFplFromBytes, Garmin(table, route), expected},
        {"UTF-16 with a mark", ReadGarminFplFromBytes, Utf16(Garmin(table, route)), expected},
        {"UTF-8 with a mark", ReadGarminFplFromBytes, "\xEF\xBB\xBF" + Garmin(table, route), expected},
        {"a route-point of no waypoint", ReadGarminFplFromBytes, Garmin(table, GarminPoint("OLM", "VOR")),
         "line 14: route-point 1 (\"OLM\"): no waypoint of that identifier, type \"VOR\" in the waypoint-table"},
        {"a lat that is not a number", ReadGarminFplFromBytes,
         Garmin(GarminWaypoint("SEA", "VOR", "N47", "-122"), GarminPoint("SEA", "VOR")),
         "line 4: waypoint \"SEA\" (route-point 1): the latitude \"N47\" is not a decimal number"},
        {"a lat out of range", ReadGarminFplFromBytes,
         Garmin(GarminWaypoint("SEA", "VOR", "91", "-122"), GarminPoint("SEA", "VOR")),
         "line 4: waypoint \"SEA\" (route-point 1): the latitude \"91\" is outside -90 to 90"},
        {"no route", ReadGarminFplFromBytes, "<flight-plan><waypoint-table/></flight-plan>",
         "no route element in flight-plan"},
        {"UTF-16 that does not decode", ReadGarminFplFromBytes, std::string("\xFF\xFE<\0\x00\xD8", 6),
         "UTF-16 text that does not decode: an unpaired surrogate at byte 4"},
    });
}

TEST(ReadOfpPlan, RouteAndErrors)
{
    const std::string airports = "\"origin\": {\"icao_code\": \"KSEA\", \"pos_lat\": \"47.5\", \"pos_long\": \"-122.25\"},\n"
                                 "\"destination\": {\"icao_code\": \"KPDX\", \"pos_lat\": 45.5, \"pos_long\": -122.5},\n";
    // TOC and 4600N have the same type, ltlg, yet only TOC is dropped from the route, so the type
    // alone cannot decide it. The origin is absent from the list and the destination is its last
    // fix.
    const std::string fixes = "[{\"ident\": \"SEA\", \"type\": \"vor\", \"pos_lat\": \"47\", \"pos_long\": \"-122\"},\n"
                              "{\"ident\": \"TOC\", \"type\": \"ltlg\", \"pos_lat\": \"46.5\", \"pos_long\": \"-122\"},\n"
                              "{\"ident\": \"4600N\", \"type\": \"ltlg\", \"pos_lat\": \"46\", \"pos_long\": \"-122\"},\n"
                              "{\"ident\": \"KPDX\", \"type\": \"apt\", \"pos_lat\": \"45.5\", \"pos_long\": \"-122.5\"}]";
    const std::string expected = "KSEA KPDX: KSEA 47.500000 -122.250000; SEA 47.000000 -122.000000; "
                                 "4600N 46.000000 -122.000000; KPDX 45.500000 -122.500000;";
    ExpectReads({
        {"navlog holding a list of fixes", ReadOfpPlanFromBytes,
         "{\"fetch\": {\"navlog\": 1},\n" + airports + "\"navlog\": {\"fix\": " + fixes + "}}", expected},
        {"navlog as the list", ReadOfpPlanFromBytes, "{" + airports + "\"navlog\": " + fixes + "}", expected},
        {"a single fix, the destination added", ReadOfpPlanFromBytes,
         "{" + airports + "\"navlog\": {\"fix\": {\"ident\": \"SEA\", \"pos_lat\": \"47\", \"pos_long\": \"-122\"}}}",
         "KSEA KPDX: KSEA 47.500000 -122.250000; SEA 47.000000 -122.000000; KPDX 45.500000 -122.500000;"},
        {"the same in XML", ReadOfpPlanFromBytes,
         "<OFP><origin><icao_code>KSEA</icao_code><pos_lat>47.5</pos_lat><pos_long>-122.25</pos_long></origin>\n"
         "<destination><icao_code>KPDX</icao_code><pos_lat>45.5</pos_lat><pos_long>-122.5</pos_long></destination>\n"
         "<navlog><fix><ident>SEA</ident><type>vor</type><pos_lat>47</pos_lat><pos_long>-122</pos_long></fix>\n"
         "<fix><ident>TOD</ident><type>ltlg</type><pos_lat>46</pos_lat><pos_long>-122</pos_long></fix></navlog></OFP>",
         "KSEA KPDX: KSEA 47.500000 -122.250000; SEA 47.000000 -122.000000; KPDX 45.500000 -122.500000;"},
        {"a fix's latitude that is not a number", ReadOfpPlanFromBytes,
         "{" + airports + "\"navlog\": [\n{\"ident\": \"SEA\",\n \"pos_lat\": \"4a\", \"pos_long\": \"-122\"}]}",
         "line 4: fix 1 (\"SEA\"): the latitude \"4a\" is not a decimal number"},
        {"a fix without pos_long", ReadOfpPlanFromBytes,
         "{" + airports + "\"navlog\": [{\"ident\": \"SEA\", \"pos_lat\": \"47\"}]}",
         "line 3: fix 1 (\"SEA\"): no pos_long"},
        {"an XML fix out of range", ReadOfpPlanFromBytes,
         "<OFP><origin><icao_code>A</icao_code><pos_lat>1</pos_lat><pos_long>1</pos_long></origin>"
         "<destination><icao_code>B</icao_code><pos_lat>1</pos_lat><pos_long>1</pos_long></destination>\n<navlog>\n"
         "<fix><ident>X</ident><pos_lat>1</pos_lat><pos_long>181</pos_long></fix></navlog></OFP>",
         "line 3: fix 1 (\"X\"): the longitude \"181\" is outside -180 to 180"},
        {"no destination", ReadOfpPlanFromBytes, "{\"origin\": {}, \"navlog\": []}",
         "no destination in the flight file"},
        {"JSON cut short", ReadOfpPlanFromBytes, "{\"origin\": {},\n\"navlog\": [",
         "line 2: not well-formed JSON (at byte 27)"},
    });
}

}  // namespace
