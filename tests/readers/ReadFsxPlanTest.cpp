/*
 * Exercises the reader that turns FSX and MSFS flight plans into a CFlightPlan, given as bytes in
 * memory, as a path or as an opened stream. Small helpers wrap a few child elements in a complete
 * document whose line count is fixed, so that the line numbers in expected error texts can be
 * worked out by hand. Most tests walk a table of rows, reading each document into a fresh plan and
 * comparing the return value, the reason text and what landed in the plan. The later tests cover
 * limits on nesting, characters, line length and file size, for which they generate large inputs
 * or files.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ExpectPlan.h"
#include "TestFiles.h"
#include "model/FlightPlan.h"
#include "readers/InputFile.h"
#include "readers/ReadFsxPlan.h"
#include "writer/WriteOutputPlan.h"

namespace {

// A whole document around the children of FlightPlan.FlightPlan.
std::string FlightPlanDocument(const std::string& children)
{
    return "<?xml version=\"1.0\"?>\n"
           "<SimBase.Document Type=\"AceXML\" version=\"1,0\">\n"
           "  <Descr>AceXML Document</Descr>\n"
           "  <FlightPlan.FlightPlan>\n" +
           children +
           "  </FlightPlan.FlightPlan>\n"
           "</SimBase.Document>\n";
}

const std::string kIdentifiers = "<DepartureID>ABCD</DepartureID><DestinationID>WXYZ</DestinationID>\n";

// A waypoint at exactly 1.5, 2.25 ("\xB0" is the single-byte degree sign).
std::string AtcWaypoint(const std::string& id)
{
    // The id goes in unescaped, so callers pass XML source: "A&amp;B" for the name A&B, or raw
    // bytes to test bad characters. 1 + 30/60 = 1.5 and 2 + 15/60 = 2.25 are exact in binary,
    // which gives the tests round values to expect. The blank after \xB0 also ends the hex escape;
    // a digit straight after it would be taken into the escape. The closing line feed keeps one
    // waypoint to a line.
    return "<ATCWaypoint id=\"" + id + "\"><WorldPosition>N1\xB0 30' 0.00\",E2\xB0 15' 0.00\",+000083.00</WorldPosition></ATCWaypoint>\n";
}

// A real position with degrees, minutes and seconds, worked through to decimal degrees. The other
// tests mostly use the simpler 1.5 and 2.25.
TEST(ReadFsxPlan, WorkedExample)
{
    // Latitude: 51 + 28/60 + 39/3600 = 51.4775. Longitude: 0 + 27/60 + 42/3600 = 0.461666...,
    // negative because of the W. The degrees are 0 here, so the sign can come only from the letter
    // and not from the number.
    const std::string document = FlightPlanDocument(
        "<DepartureID>ABCD</DepartureID>\n"
        "<DestinationID>WXYZ</DestinationID>\n"
        "<ATCWaypoint id=\"ABCD\"><WorldPosition>N51\xB0 28' 39.00\",W0\xB0 27' 42.00\",+000083.00</WorldPosition></ATCWaypoint>\n");
    CFlightPlan plan;
    ASSERT_TRUE(ReadFsxPlanFromBytes(plan, document));
    EXPECT_EQ(plan.m_strDeparture, "ABCD");
    EXPECT_EQ(plan.m_strDestination, "WXYZ");
    // ASSERT and not EXPECT: with an empty vector the lines below would index past its end, so the
    // test has to stop here.
    ASSERT_EQ(plan.m_waypoints.size(), 1u);
    EXPECT_EQ(plan.m_waypoints[0]->m_strName, "ABCD");
    EXPECT_EQ(plan.m_waypoints[0]->m_dLatitude, 51.4775);
    // The expected value is rounded to six decimals and lies about 3.3e-7 from -0.461666...,
    // within the 5e-7 allowed. The latitude above is compared for the very same double.
    EXPECT_NEAR(plan.m_waypoints[0]->m_dLongitude, -0.461667, 5e-7);
}

// Documents that read successfully; what lands in the plan.
TEST(ReadFsxPlan, ElementsAndPositions)
{
    // Each row is a document that must read without error, with the identifiers and the waypoints
    // it must give in document order. Where a row is about an element that must be ignored, that
    // element carries values that would show up in the result if it were read, such as the EFGH of
    // a second DepartureID or a waypoint named X below Route.
    struct {
        const char* name;
        std::string document;
        std::string departure;
        std::string destination;
        std::vector<CExpectedWaypoint> waypoints;
    } const rows[] = {
        {"no waypoints", FlightPlanDocument(kIdentifiers), "ABCD", "WXYZ", {}},
        {"other elements between waypoints",
         FlightPlanDocument(AtcWaypoint("A") + "<Title>x</Title><ATCWaypointX id=\"Q\"/>\n" + kIdentifiers +
                            AtcWaypoint("B") + "<!-- note -->\n" + AtcWaypoint("C")),
         "ABCD", "WXYZ", {{"A", 1.5, 2.25}, {"B", 1.5, 2.25}, {"C", 1.5, 2.25}}},
        {"first DepartureID counts",
         FlightPlanDocument("<DepartureID>ABCD</DepartureID><DepartureID>EFGH</DepartureID>"
                            "<DestinationID>WXYZ</DestinationID>"),
         "ABCD", "WXYZ", {}},
        {"names differing in case are other elements",
         FlightPlanDocument(kIdentifiers +
                            "<atcwaypoint id=\"L\"><WorldPosition>N1* 0',E1* 0'</WorldPosition></atcwaypoint>\n"
                            "<ATCWAYPOINT id=\"U\"><WorldPosition>N1* 0',E1* 0'</WorldPosition></ATCWAYPOINT>\n"
                            "<ATCWaypoint id=\"A\"><worldposition>bad</worldposition>"
                            "<WorldPosition>N1* 30',E2* 15'</WorldPosition></ATCWaypoint>\n"
                            "<departureid>EFGH</departureid>\n"),
         "ABCD", "WXYZ", {{"A", 1.5, 2.25}}},
        {"attribute ID does not name a waypoint",
         FlightPlanDocument(kIdentifiers + "<ATCWaypoint ID=\"A\"><WorldPosition>N1* 30',E2* 15'</WorldPosition></ATCWaypoint>\n"),
         "ABCD", "WXYZ", {{"", 1.5, 2.25}}},
        {"waypoint without id has an empty name",
         FlightPlanDocument(kIdentifiers + "<ATCWaypoint><WorldPosition>N1* 30',E2* 15'</WorldPosition></ATCWaypoint>\n"),
         "ABCD", "WXYZ", {{"", 1.5, 2.25}}},
        {"waypoints below another element are not read",
         FlightPlanDocument(kIdentifiers + "<Route>" + AtcWaypoint("X") + "</Route>" + AtcWaypoint("A")),
         "ABCD", "WXYZ", {{"A", 1.5, 2.25}}},
        {"position of two fields",
         FlightPlanDocument(kIdentifiers + "<ATCWaypoint id=\"A\"><WorldPosition>N1* 30',E2* 15'</WorldPosition></ATCWaypoint>\n"),
         "ABCD", "WXYZ", {{"A", 1.5, 2.25}}},
        // The blank reaches the longitude text as its first byte: degrees are
        // then read from the "W" and minutes from that blank, both as 0.
        {"blank after the first comma kept",
         FlightPlanDocument(kIdentifiers + "<ATCWaypoint id=\"A\"><WorldPosition>N1* 30', W2* 15'</WorldPosition></ATCWaypoint>\n"),
         "ABCD", "WXYZ", {{"A", 1.5, 0.0}}},
        {"white space around and inside identifiers condensed",
         FlightPlanDocument("<DepartureID>\n     ABCD\n</DepartureID><DestinationID>  WX \t\n YZ  </DestinationID>"),
         "ABCD", "WX YZ", {}},
        {"empty and blank identifiers are empty",
         FlightPlanDocument("<DepartureID></DepartureID><DestinationID>  \n </DestinationID>"), "", "", {}},
        {"self-closed identifiers are empty", FlightPlanDocument("<DepartureID/><DestinationID/>"), "", "", {}},
        {"escapes in texts decoded",
         FlightPlanDocument("<DepartureID>A&lt;B</DepartureID><DestinationID>&#87;XYZ</DestinationID>" +
                            AtcWaypoint("A&amp;B") + AtcWaypoint("&quot;Q&apos;")),
         "A<B", "WXYZ", {{"A&B", 1.5, 2.25}, {"\"Q'", 1.5, 2.25}}},
        {"no XML declaration",
         "<SimBase.Document><FlightPlan.FlightPlan>" + kIdentifiers + AtcWaypoint("A") +
             "</FlightPlan.FlightPlan></SimBase.Document>",
         "ABCD", "WXYZ", {{"A", 1.5, 2.25}}},
        {"UTF-8 degree signs and altitudes as later simulators write",
         FlightPlanDocument(kIdentifiers + "<ATCWaypoint id=\"A\"><WorldPosition>S1\xC2\xB0 30' 0.00\",W2\xC2\xB0 15' 0.00\",+000433.00</WorldPosition></ATCWaypoint>\n"),
         "ABCD", "WXYZ", {{"A", -1.5, -2.25}}},
        {"bytes above 0x7F in a name kept",
         FlightPlanDocument(kIdentifiers + AtcWaypoint("K\xC3\xA4SE")), "ABCD", "WXYZ", {{"K\xC3\xA4SE", 1.5, 2.25}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CFlightPlan plan;
        // A successful read must not write to the reason, not even to clear it. A marker text
        // shows this, where an empty string could not tell "cleared" from "left alone".
        std::string reason = "unchanged";
        EXPECT_TRUE(ReadFsxPlanFromBytes(plan, row.document, &reason));
        EXPECT_EQ(reason, "unchanged");
        EXPECT_EQ(plan.m_strDeparture, row.departure);
        EXPECT_EQ(plan.m_strDestination, row.destination);
        ExpectWaypoints(plan, row.waypoints);
    }
}

// An id read with its escape decoded goes out escaped again.
TEST(ReadFsxPlan, EscapedIdWrittenBackEscaped)
{
    CFlightPlan plan;
    ASSERT_TRUE(ReadFsxPlanFromBytes(plan, FlightPlanDocument(kIdentifiers + AtcWaypoint("A&amp;B"))));
    ASSERT_EQ(plan.m_waypoints.size(), 1u);
    EXPECT_EQ(plan.m_waypoints[0]->m_strName, "A&B");

    // The stream is held in memory, so the CR LF line ends reach the check as the writer made
    // them.
    std::ostringstream output;
    ASSERT_TRUE(WriteOutputPlan(plan, output));
    // The whole line is matched, with its tabs and CR LF. This catches an ampersand written bare
    // as well as one escaped twice, which would give A&amp;amp;B.
    EXPECT_NE(output.str().find("\t\t\t\t<Name>A&amp;B</Name>\r\n"), std::string::npos);
}

// Before the identifiers are stored, a failure leaves the plan as it was. The
// reason gives the parser's error with its line and column, or the missing
// element; asking for it changes nothing that is read.
TEST(ReadFsxPlan, MissingOuterElementFailsWithPlanUntouched)
{
    struct {
        const char* name;
        std::string document;
        std::string reason;
    } const rows[] = {
        {"empty bytes", "", "empty document"},
        {"bytes ending at a NUL at once", std::string("\0<SimBase.Document/>", 20), "empty document"},
        {"malformed XML", "<SimBase.Document>\n<FlightPlan.FlightPlan>" + kIdentifiers + "</SimBase.Document>",
         "line 3, column 1: not well-formed XML (error reading end tag)"},
        {"malformed XML after CR LF and lone CR line ends", "<SimBase.Document>\r\n\r<FlightPlan.FlightPlan>\r\n</Other>",
         "line 4, column 1: not well-formed XML (error reading end tag)"},
        {"unclosed document", "<SimBase.Document><FlightPlan.FlightPlan>" + kIdentifiers,
         "line 2, column 1: not well-formed XML (error reading end tag)"},
        {"only white space", " \r\n\t\n", "empty document"},
        {"parser error without a place", "<SimBase.Document>&#xZZ;</SimBase.Document>",
         "not well-formed XML (error reading Element value)"},
        {"root element of another name",
         "<SimBase.document><FlightPlan.FlightPlan>" + kIdentifiers + "</FlightPlan.FlightPlan></SimBase.document>",
         "no SimBase.Document element"},
        {"flight plan not a direct child",
         "<SimBase.Document><X><FlightPlan.FlightPlan>" + kIdentifiers + "</FlightPlan.FlightPlan></X></SimBase.Document>",
         "no FlightPlan.FlightPlan element in SimBase.Document"},
        {"no FlightPlan.FlightPlan", "<SimBase.Document>" + kIdentifiers + "</SimBase.Document>",
         "no FlightPlan.FlightPlan element in SimBase.Document"},
        {"no DepartureID", FlightPlanDocument("<DestinationID>WXYZ</DestinationID>" + AtcWaypoint("A")),
         "no DepartureID element in FlightPlan.FlightPlan"},
        {"no DestinationID", FlightPlanDocument("<DepartureID>ABCD</DepartureID>" + AtcWaypoint("A")),
         "no DestinationID element in FlightPlan.FlightPlan"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Every document is read twice, without and with a place for the reason, since asking for
        // it must not change the outcome. In the first pass the reason is never handed over and so
        // stays empty.
        for (const bool bAskReason : {false, true}) {
            CFlightPlan plan;
            std::string reason;
            EXPECT_FALSE(ReadFsxPlanFromBytes(plan, row.document, bAskReason ? &reason : nullptr));
            EXPECT_EQ(reason, bAskReason ? row.reason : "");
            // This also holds for the row that has a DepartureID but no DestinationID: both
            // elements must be found before either is stored, so no half-filled plan is left
            // behind.
            EXPECT_EQ(plan.m_strDeparture, "");
            EXPECT_EQ(plan.m_strDestination, "");
            EXPECT_TRUE(plan.m_waypoints.empty());
        }
    }
}

// A waypoint that cannot be read fails the whole read; the waypoints before
// it stay and the ones after it are not read. The reason names the line of
// the ATCWaypoint, its place among them and its id.
TEST(ReadFsxPlan, UnreadableWaypointFailsTheRead)
{
    const std::string start = "line 7: ATCWaypoint 2 (\"B\"): ";
    // A missing WorldPosition has several outcomes. With an id, the reason is just the missing
    // element, whatever the type. Without an id, the waypoint could still be looked up by
    // ICAOIdent, so the reason says why that is impossible: no ident, a user waypoint, or a type
    // that navigation data does not hold. The remaining rows have a WorldPosition that cannot be
    // turned into numbers; 1e400, for one, is beyond the range of a double.
    struct {
        const char* name;
        std::string waypoint;
        std::string reason;
    } const rows[] = {
        {"no WorldPosition", "<ATCWaypoint id=\"B\"><ATCWaypointType>User</ATCWaypointType></ATCWaypoint>",
         start + "no WorldPosition element"},
        {"no WorldPosition, no id and no ICAOIdent", "<ATCWaypoint><ICAO></ICAO></ATCWaypoint>",
         "line 7: waypoint 2 has no coordinates and no ICAOIdent to find it by"},
        {"a user waypoint without WorldPosition",
         "<ATCWaypoint><ATCWaypointType>User</ATCWaypointType><ICAO><ICAOIdent>USR01</ICAOIdent></ICAO></ATCWaypoint>",
         "line 7: waypoint 2 (USR01) is a user waypoint without coordinates"},
        {"no WorldPosition and a type navigation data does not hold",
         "<ATCWaypoint><ATCWaypointType>ATC</ATCWaypointType><ICAO><ICAOIdent>NEKLO</ICAOIdent></ICAO></ATCWaypoint>",
         "line 7: waypoint 2 (NEKLO) has no coordinates, and its type \"ATC\" is none that navigation data holds "
         "(Intersection, VOR, NDB, Airport)"},
        {"ICAOIdent with a control character",
         "<ATCWaypoint><ATCWaypointType>Intersection</ATCWaypointType><ICAO><ICAOIdent>NE\x1B[2J</ICAOIdent></ICAO>"
         "</ATCWaypoint>",
         "line 7: waypoint 2: the ICAO name \"NE\\x1B[2J\" holds the control character \\x1B, which an FP file cannot "
         "hold"},
        {"empty WorldPosition", "<ATCWaypoint id=\"B\"><WorldPosition></WorldPosition></ATCWaypoint>",
         start + "WorldPosition \"\" has 0 fields; a position needs at least 2"},
        {"blank WorldPosition", "<ATCWaypoint id=\"B\"><WorldPosition>  \n  </WorldPosition></ATCWaypoint>",
         start + "WorldPosition \"\" has 0 fields; a position needs at least 2"},
        {"position without a comma", "<ATCWaypoint id=\"B\"><WorldPosition>N1* 30' E2* 15'</WorldPosition></ATCWaypoint>",
         start + "WorldPosition \"N1* 30' E2* 15'\" has 1 field; a position needs at least 2"},
        {"position of decimal degrees", "<ATCWaypoint id=\"B\"><WorldPosition>1.5,2.25,0</WorldPosition></ATCWaypoint>",
         start + "the latitude \"1.5\" has no degree marker (\"*\" or a degree sign)"},
        {"longitude without marker", "<ATCWaypoint id=\"B\"><WorldPosition>N1* 30',E2 15'</WorldPosition></ATCWaypoint>",
         start + "the longitude \"E2 15'\" has no degree marker (\"*\" or a degree sign)"},
        {"degrees beyond any number",
         "<ATCWaypoint id=\"B\"><WorldPosition>N1* 30',E1e400* 15'</WorldPosition></ATCWaypoint>",
         start + "the longitude \"E1e400* 15'\" is too large to be a number of degrees"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The good waypoint A comes before the failing one and C after it, so the result shows
        // where reading stopped.
        const std::string document = FlightPlanDocument(kIdentifiers + AtcWaypoint("A") + row.waypoint + AtcWaypoint("C"));
        for (const bool bAskReason : {false, true}) {
            CFlightPlan plan;
            std::string reason;
            EXPECT_FALSE(ReadFsxPlanFromBytes(plan, document, bAskReason ? &reason : nullptr));
            EXPECT_EQ(reason, bAskReason ? row.reason : "");
            // Unlike a missing outer element, a bad waypoint is met after the identifiers are
            // stored. A caller that gets false may therefore hold a partly filled plan: here both
            // identifiers and waypoint A, but not C.
            EXPECT_EQ(plan.m_strDeparture, "ABCD");
            EXPECT_EQ(plan.m_strDestination, "WXYZ");
            ExpectWaypoints(plan, {{"A", 1.5, 2.25}});
        }
    }
}

// MSFS 2024 names its waypoints by ICAO identifier, type and region, leaves
// out the coordinates and the airports, and keeps the procedures apart. The
// reader keeps the names for a lookup; the airports come first and last.
TEST(ReadFsxPlan, Msfs2024PlanWithoutCoordinates)
{
    CFlightPlan plan;
    ASSERT_TRUE(ReadFsxPlan(plan, TestDataPath("msfs2024_EDDF-EDDM.pln")));
    EXPECT_EQ(plan.m_strDeparture, "EDDF");
    EXPECT_EQ(plan.m_strDestination, "EDDM");
    // The key fields are ident, type, region and airport, in that order; an empty string stands
    // for an element the plan does not give. Only CINDY has an airport, which marks it as a point
    // belonging to EDDF and not to the region at large. The first and last entries are the
    // airports the reader added from the identifiers, with no region.
    struct {
        const char* name;
        CWaypointKey key;
    } const expected[] = {
        {"EDDF", {"EDDF", "Airport", "", ""}},       {"CINDY", {"CINDY", "Intersection", "ED", "EDDF"}},
        {"NEKLO", {"NEKLO", "Intersection", "ED", ""}}, {"FFM", {"FFM", "VOR", "ED", ""}},
        {"ROKIL", {"ROKIL", "Intersection", "ED", ""}}, {"MBG", {"MBG", "NDB", "ED", ""}},
        {"EDDM", {"EDDM", "Airport", "", ""}},
    };
    // The sizes must agree before the loop indexes the plan by the positions of the expected
    // table.
    ASSERT_EQ(plan.m_waypoints.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const CWaypoint& waypoint = *plan.m_waypoints[i];
        EXPECT_EQ(waypoint.m_strName, expected[i].name);
        // Not placed means that latitude and longitude hold no position yet; the key compared
        // below is what a later lookup has to go by.
        EXPECT_FALSE(waypoint.m_bPlaced);
        EXPECT_EQ(waypoint.m_key.strIdent, expected[i].key.strIdent);
        EXPECT_EQ(waypoint.m_key.strType, expected[i].key.strType);
        EXPECT_EQ(waypoint.m_key.strRegion, expected[i].key.strRegion);
        EXPECT_EQ(waypoint.m_key.strAirport, expected[i].key.strAirport);
    }
    // Procedures do not become waypoints; they are told as text, in the order departure, arrival,
    // approach. The runway letter is joined to the number, as in 25C.
    EXPECT_EQ(plan.m_leftOut, (std::vector<std::string>{"the departure ANEK3F from runway 25C",
                                                        "the arrival BETO1A", "the RNAV approach 26L"}));
}

// Where the airports are added, and where not; what is said of procedures.
TEST(ReadFsxPlan, Msfs2024AirportsAndProcedures)
{
    // A point with an ident, a type and a region but no coordinates, so it can only be placed by a
    // lookup.
    const std::string kLookedUp = "<ATCWaypoint><ATCWaypointType>Intersection</ATCWaypointType><ICAO>"
                                  "<ICAORegion>ED</ICAORegion><ICAOIdent>NEKLO</ICAOIdent></ICAO></ATCWaypoint>\n";
    // Names the same airport as the DepartureID in kIdentifiers. The route then starts at the
    // departure already, and the reader must not put ABCD in front a second time.
    const std::string kDepartureAirport = "<ATCWaypoint><ATCWaypointType>Airport</ATCWaypointType><ICAO>"
                                          "<ICAOIdent>ABCD</ICAOIdent></ICAO></ATCWaypoint>\n";
    // In these rows the airports are added when a point has to be looked up or when departure or
    // approach details are given, and not when every waypoint has coordinates or when there are
    // only identifiers. An airport with a position of its own in the plan, as by DepartureLLA, is
    // placed at once and has no "*". In the texts, LEFT turns runway 7 into 7L, NONE adds no
    // letter, and the suffix Z follows the approach type: "the ILS Z approach 25".
    struct {
        const char* name;
        std::string children;
        std::vector<std::string> names;  // with "*" for a point still to be looked up
        std::vector<std::string> leftOut;
    } const rows[] = {
        {"every point looked up: both airports added", kIdentifiers + kLookedUp, {"ABCD*", "NEKLO*", "WXYZ*"}, {}},
        {"the route starts at the departure already", kIdentifiers + kDepartureAirport + kLookedUp,
         {"ABCD*", "NEKLO*", "WXYZ*"}, {}},
        {"positions of the plan's own for the airports",
         kIdentifiers + "<DepartureLLA>N1* 30' 0.00\",E2* 15' 0.00\",+0</DepartureLLA>" + kLookedUp,
         {"ABCD", "NEKLO*", "WXYZ*"}, {}},
        {"only procedures: the two airports",
         kIdentifiers + "<DepartureDetails><RunwayNumberFP>7</RunwayNumberFP><RunwayDesignatorFP>LEFT"
                        "</RunwayDesignatorFP><DepartureFP>SID1</DepartureFP><TransitionFP>TRANS</TransitionFP>"
                        "</DepartureDetails><ApproachDetails><ApproachTypeFP>ILS</ApproachTypeFP><RunwayNumberFP>25"
                        "</RunwayNumberFP><RunwayDesignatorFP>NONE</RunwayDesignatorFP><SuffixFP>Z</SuffixFP>"
                        "</ApproachDetails>",
         {"ABCD*", "WXYZ*"},
         {"the departure SID1 with the transition TRANS from runway 7L", "the ILS Z approach 25"}},
        {"only a departure runway", kIdentifiers + "<DepartureDetails><RunwayNumberFP>34</RunwayNumberFP>"
                                                   "</DepartureDetails>",
         {"ABCD*", "WXYZ*"}, {"the departure runway 34"}},
        {"coordinates everywhere, no id: named by ICAOIdent, nothing added",
         kIdentifiers + "<ATCWaypoint><ICAO><ICAOIdent>NEKLO</ICAOIdent></ICAO><WorldPosition>N1* 30' 0.00\","
                        "E2* 15' 0.00\",+0</WorldPosition></ATCWaypoint>",
         {"NEKLO"}, {}},
        {"an FSX plan without waypoints stays empty", kIdentifiers, {}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CFlightPlan plan;
        std::string reason;
        ASSERT_TRUE(ReadFsxPlanFromBytes(plan, FlightPlanDocument(row.children), &reason)) << reason;
        // Name and state are folded into one string, so that a single comparison covers the order,
        // the names, the count and which points still need a lookup.
        std::vector<std::string> names;
        for (const auto& waypoint : plan.m_waypoints)
            names.push_back(waypoint->m_strName + (waypoint->m_bPlaced ? "" : "*"));
        EXPECT_EQ(names, row.names);
        EXPECT_EQ(plan.m_leftOut, row.leftOut);
    }
}

// What later simulators write: a UTF-8 byte-order mark, an encoding
// declaration, CR LF line ends and UTF-8 degree signs.
TEST(ReadFsxPlan, Utf8FileWithBomAndCrLf)
{
    CFlightPlan plan;
    // The byte-order mark comes before the XML declaration, so the reader has to get past it
    // before the document can start. In UTF-8 the degree sign is two bytes, of which neither may
    // end up in the minutes.
    ASSERT_TRUE(ReadFsxPlan(plan, TestDataPath("fsx_utf8_bom_crlf.pln")));
    EXPECT_EQ(plan.m_strDeparture, "KSEA");
    EXPECT_EQ(plan.m_strDestination, "YSSY");
    ASSERT_EQ(plan.m_waypoints.size(), 2u);
    EXPECT_EQ(plan.m_waypoints[0]->m_strName, "KSEA");
    // 47.5 and -122.25 are exact in binary and can be compared with EXPECT_EQ. The position of
    // YSSY is written to seven decimals only, hence the tolerance of 1e-7. Between them the two
    // airports cover N, S, E and W.
    EXPECT_EQ(plan.m_waypoints[0]->m_dLatitude, 47.5);
    EXPECT_EQ(plan.m_waypoints[0]->m_dLongitude, -122.25);
    EXPECT_EQ(plan.m_waypoints[1]->m_strName, "YSSY");
    EXPECT_NEAR(plan.m_waypoints[1]->m_dLatitude, -33.9461111, 1e-7);
    EXPECT_NEAR(plan.m_waypoints[1]->m_dLongitude, 151.1772222, 1e-7);
}

// The file reader and the bytes reader agree, down to the single-byte degree
// sign that FSX itself writes.
TEST(ReadFsxPlan, FileWithSingleByteDegreeSign)
{
    CTempDir dir;
    const std::string path = dir.Path("latin1.pln");
    // The lone byte 0xB0 is not valid UTF-8 and the document declares no encoding, so the reader
    // must take the bytes as they are.
    WriteFileBytes(path, FlightPlanDocument(kIdentifiers + AtcWaypoint("A")));
    CFlightPlan plan;
    ASSERT_TRUE(ReadFsxPlan(plan, path));
    EXPECT_EQ(plan.m_strDeparture, "ABCD");
    ExpectWaypoints(plan, {{"A", 1.5, 2.25}});
}

// The parser takes one call per level of nesting: a small file nested deep
// enough ends the process unless it is refused first, on a 1 MB stack too.
TEST(ReadFsxPlan, DeepNestingIsRefusedBeforeParsing)
{
    // 40,000 start tags of three bytes each, 120,000 bytes in all, and none of them closed. Since
    // every "<a>" has the same length, substr(0, 3 * n) cuts out exactly n levels.
    std::string nested;
    for (int i = 0; i < 40000; ++i)
        nested += "<a>";
    const struct {
        const char* name;
        std::string document;
        std::string reason;
    } rows[] = {
        {"40,000 levels after the root", "<?xml version=\"1.0\"?>\n<SimBase.Document>\n" + nested,
         "line 3: elements nested more than 256 deep; no plan nests that deep"},
        {"end tags hidden in attribute values",
         "<SimBase.Document>" + [] {
             // The quoted "</a>" is text and closes nothing. A check that took it for an end tag
             // would go up and down by one for each element and never see the depth.
             std::string text;
             for (int i = 0; i < 40000; ++i)
                 text += "<a x=\"</a>\">";
             return text;
         }(),
         "line 1: elements nested more than 256 deep; no plan nests that deep"},
        {"257 levels inside the plan", FlightPlanDocument(kIdentifiers + nested.substr(0, 3 * 255)),
         "line 6: elements nested more than 256 deep; no plan nests that deep"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CFlightPlan plan;
        std::string reason;
        EXPECT_FALSE(ReadFsxPlanFromBytes(plan, row.document, &reason));
        EXPECT_EQ(reason, row.reason);
    }
    // 256 levels are parsed, and then refused for what they hold.
    CFlightPlan plan;
    std::string reason;
    // 2 + 254 = 256 levels, the deepest that gets through the nesting check. The read still fails,
    // as the "<a>" elements are never closed, so the test can only ask that the reason is not the
    // one about nesting.
    EXPECT_FALSE(ReadFsxPlanFromBytes(plan, FlightPlanDocument(kIdentifiers + nested.substr(0, 3 * 254)), &reason));
    EXPECT_EQ(reason.find("nested"), std::string::npos) << reason;
}

// XML cannot hold C0 controls other than tab, LF and CR, not even as
// references; a plan naming one is refused rather than written unreadable.
TEST(ReadFsxPlan, ControlCharactersAreRefused)
{
    // Control characters and bytes that are not valid UTF-8 appear in the reason as escapes like
    // \x1B, so that printing it cannot send a control sequence to a terminal; U+FFFE and U+FFFF
    // appear as their own bytes. The code points follow from the UTF-8 bits: ED A0 80 gives 1101
    // 100000 000000 = U+D800, and F4 90 80 80 gives 100 010000 000000 000000 = U+110000, one past
    // the last code point.
    const struct {
        const char* name;
        std::string children;
        std::string reason;
    } rows[] = {
        {"reference in an id", kIdentifiers + AtcWaypoint("A&#1;B"),
         "line 6: ATCWaypoint 1 (\"A\\x01B\"): the id holds the control character \\x01, which an FP file "
         "cannot hold"},
        {"escape in an id", kIdentifiers + AtcWaypoint("OK") + AtcWaypoint("\x1B[2J"),
         "line 7: ATCWaypoint 2 (\"\\x1B[2J\"): the id holds the control character \\x1B, which an FP file "
         "cannot hold"},
        {"reference in the departure", "<DepartureID>AB&#x1F;</DepartureID><DestinationID>W</DestinationID>\n",
         "line 5: DepartureID \"AB\\x1F\" holds the control character \\x1F, which an FP file cannot hold"},
        {"in the destination", "<DepartureID>A</DepartureID>\n<DestinationID>W\x02</DestinationID>\n",
         "line 6: DestinationID \"W\\x02\" holds the control character \\x02, which an FP file cannot hold"},
        // What XML holds but an identifier cannot: a line break.
        {"a line feed by reference in an id", kIdentifiers + AtcWaypoint("A&#10;B"),
         "line 6: ATCWaypoint 1 (\"A\\x0AB\"): the id holds the control character \\x0A, which an FP file "
         "cannot hold"},
        {"a carriage return by reference in the departure",
         "<DepartureID>AB&#13;</DepartureID><DestinationID>W</DestinationID>\n",
         "line 5: DepartureID \"AB\\x0D\" holds the control character \\x0D, which an FP file cannot hold"},
        // What XML 1.0 cannot hold at all, by reference or as bytes.
        {"U+FFFE by reference", kIdentifiers + AtcWaypoint("A&#xFFFE;"),
         "line 6: ATCWaypoint 1 (\"A\xEF\xBF\xBE\"): the id holds U+FFFE, which an FP file cannot hold"},
        {"U+FFFF as bytes", kIdentifiers + AtcWaypoint("A\xEF\xBF\xBF"),
         "line 6: ATCWaypoint 1 (\"A\xEF\xBF\xBF\"): the id holds U+FFFF, which an FP file cannot hold"},
        {"a surrogate written as UTF-8", kIdentifiers + AtcWaypoint("OK") + AtcWaypoint("A\xED\xA0\x80"),
         "line 7: ATCWaypoint 2 (\"A\\xED\\xA0\\x80\"): the id holds the surrogate U+D800 written as UTF-8, "
         "which an FP file cannot hold"},
        {"a low surrogate in the destination",
         "<DepartureID>A</DepartureID><DestinationID>\xED\xBF\xBFW</DestinationID>\n",
         "line 5: DestinationID \"\\xED\\xBF\\xBFW\" holds the surrogate U+DFFF written as UTF-8, which an FP file "
         "cannot hold"},
        {"past U+10FFFF", kIdentifiers + AtcWaypoint("\xF4\x90\x80\x80"),
         "line 6: ATCWaypoint 1 (\"\\xF4\\x90\\x80\\x80\"): the id holds U+110000, past the last code point "
         "U+10FFFF, which an FP file cannot hold"},
        {"a five-byte form", kIdentifiers + AtcWaypoint("A\xF8\x88\x80\x80\x80"),
         "line 6: ATCWaypoint 1 (\"A\\xF8\\x88\\x80\\x80\\x80\"): the id holds U+200000, past the last code "
         "point U+10FFFF, which an FP file cannot hold"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CFlightPlan plan;
        std::string reason;
        EXPECT_FALSE(ReadFsxPlanFromBytes(plan, FlightPlanDocument(row.children), &reason));
        EXPECT_EQ(reason, row.reason);
    }
    // A tab stays a character the FP file can hold, and other bytes above
    // 0x7F stay as they are, UTF-8 or not: U+FFFD, the last code point, a
    // Latin-1 byte, an overlong form, U+D7FF just below the surrogates.
    for (const std::string id : {"A&#9;B", "\xEF\xBF\xBD", "\xF4\x8F\xBF\xBF", "N\xB0", "\xC0\xAF", "\xED\x9F\xBF"}) {
        // The values lie right beside the refused ones: F4 8F BF BF is U+10FFFF and ED 9F BF is
        // U+D7FF. A tab passes although LF and CR are refused in an identifier.
        SCOPED_TRACE(id);
        CFlightPlan plan;
        std::string reason;
        EXPECT_TRUE(ReadFsxPlanFromBytes(plan, FlightPlanDocument(kIdentifiers + AtcWaypoint(id)), &reason)) << reason;
    }
}

// A file of no bytes opens without trouble, so the failure has to come from its content. The
// reason is the same as for empty bytes in memory.
TEST(ReadFsxPlan, EmptyFileFails)
{
    CTempDir dir;
    const std::string empty = dir.Path("empty.pln");
    WriteFileBytes(empty, "");
    CFlightPlan plan;
    std::string reason;
    EXPECT_FALSE(ReadFsxPlan(plan, empty, &reason));
    EXPECT_EQ(reason, "empty document");
}

}  // namespace

namespace {

// MSFS 2020 names its procedures on each of their legs: each is told once,
// in the plan's order; the legs stay waypoints.
TEST(ReadFsxPlan, Msfs2020ProceduresOnTheirLegs)
{
    // Builds one leg of a procedure. The children go in before the WorldPosition, and every leg
    // has coordinates, so none of them needs a lookup.
    const auto leg = [](const std::string& id, const std::string& children) {
        return "<ATCWaypoint id=\"" + id + "\"><ATCWaypointType>Intersection</ATCWaypointType>" + children +
               "<WorldPosition>N1* 30' 0.00\",E2* 15' 0.00\",+0</WorldPosition></ATCWaypoint>\n";
    };
    // The airport names a runway but no procedure. That runway is told by itself only if no
    // departure procedure tells it already.
    const std::string airport = "<ATCWaypoint id=\"ABCD\"><ATCWaypointType>Airport</ATCWaypointType>"
                                "<WorldPosition>N1* 30' 0.00\",E2* 15' 0.00\",+0</WorldPosition>"
                                "<RunwayNumberFP>23</RunwayNumberFP></ATCWaypoint>\n";
    const std::string sid = "<DepartureFP>AMLU1B</DepartureFP><RunwayNumberFP>23</RunwayNumberFP>";
    // The arrival carries a runway as well, but the expected text leaves it out: "the arrival
    // ASPA5E". The approach to the same runway does name it, as 7C.
    const std::string star =
        "<ArrivalFP>ASPA5E</ArrivalFP><RunwayNumberFP>7</RunwayNumberFP><RunwayDesignatorFP>CENTER</RunwayDesignatorFP>";
    const std::string approach = "<ApproachTypeFP>ILS</ApproachTypeFP><RunwayNumberFP>7</RunwayNumberFP>"
                                 "<RunwayDesignatorFP>CENTER</RunwayDesignatorFP>";
    // In the whole plan each procedure stands on two legs and must be told once. The departure's
    // text already has runway 23, so the airport's runway adds no entry. In the second row no
    // procedure is named, and the runways of the two airports are told as departure and
    // destination runway.
    struct {
        const char* name;
        std::string waypoints;
        std::vector<std::string> leftOut;
    } const rows[] = {
        {"a whole plan", airport + leg("D0", sid) + leg("D1", sid) + leg("E", "") + leg("A1", star) + leg("A2", star) +
                             leg("I1", approach) + leg("I2", approach),
         {"the departure AMLU1B from runway 23", "the arrival ASPA5E", "the ILS approach 7C"}},
        {"only the airports' runways",
         airport + leg("E", "") +
             "<ATCWaypoint id=\"WXYZ\"><ATCWaypointType>Airport</ATCWaypointType><WorldPosition>N1* 30' 0.00\","
             "E2* 15' 0.00\",+0</WorldPosition><RunwayNumberFP>9</RunwayNumberFP></ATCWaypoint>\n",
         {"the departure runway 23", "the destination runway 9"}},
        {"no procedures", leg("E", "") + leg("F", ""), {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CFlightPlan plan;
        std::string reason;
        ASSERT_TRUE(ReadFsxPlanFromBytes(plan, FlightPlanDocument(kIdentifiers + row.waypoints), &reason)) << reason;
        EXPECT_EQ(plan.m_leftOut, row.leftOut);
        // All points had coordinates, so none may be left waiting for a lookup.
        for (const auto& waypoint : plan.m_waypoints)
            EXPECT_TRUE(waypoint->m_bPlaced);
    }
}

}  // namespace

namespace {

// A plan with a comment of nBytes on its line 2 (the line holds the comment only).
std::string CommentedDocument(std::size_t nBytes)
{
    const std::string document = FlightPlanDocument(kIdentifiers + AtcWaypoint("A"));
    const std::size_t nFirstLine = document.find('\n') + 1;
    // "<!--" and "-->" take 7 bytes, so nBytes - 7 fill characters make the line exactly nBytes
    // long without its line feed. nBytes must be at least 7: the subtraction is unsigned and would
    // wrap round to a huge count.
    return document.substr(0, nFirstLine) + "<!--" + std::string(nBytes - 7, 'x') + "-->\n" + document.substr(nFirstLine);
}

// A file that starts with head and is nSize bytes long: the rest a hole
// of NUL bytes, made without writing it.
void WriteSparseFile(const std::string& path, const std::string& head, std::uintmax_t nSize)
{
    WriteFileBytes(path, head);
    // Growing a file this way makes the added part read as zeros. nSize must not be less than the
    // length of head, or head itself would be cut off. This overload throws if the file system
    // refuses the size.
    std::filesystem::resize_file(path, nSize);
}

}  // namespace

// A line over 1 MiB is refused as the line readers refuse it, wherever it
// is, also in UTF-16; a line of exactly 1 MiB is read.
TEST(ReadFsxPlan, LineOverOneMiBIsRefused)
{
    const std::size_t nMiB = std::size_t(1) << 20;
    const std::string oneLine = "<?xml version=\"1.0\"?><SimBase.Document><FlightPlan.FlightPlan>"
                                "<DepartureID>ABCD</DepartureID><DestinationID>WXYZ</DestinationID>"
                                "<!--" + std::string(3 * nMiB, 'x') + "-->" +
                                "</FlightPlan.FlightPlan></SimBase.Document>";
    const struct {
        const char* name;
        std::string document;
        std::string reason;  // empty: read
    } rows[] = {
        {"a comment line of 3 MiB", CommentedDocument(3 * nMiB),
         "line 2 is over 1 MiB long; no plan has lines that long"},
        {"a line of 1 MiB and a byte", CommentedDocument(nMiB + 1),
         "line 2 is over 1 MiB long; no plan has lines that long"},
        {"a line of exactly 1 MiB", CommentedDocument(nMiB), ""},
        {"CR LF line ends are one line end each", [] {
             // nMiB needs no capture, being a const integer with a constant initializer that is
             // passed by value.
             std::string document = CommentedDocument(nMiB);
             // After the insert the line feed has moved to i + 1, so going on from i + 2 steps
             // over it. A smaller step would find the same line feed again and never end.
             for (std::size_t i = 0; (i = document.find('\n', i)) != std::string::npos; i += 2)
                 document.insert(i, "\r");
             return document;
         }(), ""},
        {"the whole plan on one line", oneLine, "line 1 is over 1 MiB long; no plan has lines that long"},
        {"a long line after lone CR line ends", "\r\r" + oneLine,
         "line 3 is over 1 MiB long; no plan has lines that long"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CFlightPlan plan;
        std::string reason;
        EXPECT_EQ(ReadFsxPlanFromBytes(plan, row.document, &reason), row.reason.empty());
        EXPECT_EQ(reason, row.reason);
    }
}

// A file over 64 MiB is refused from its size, before a byte of it is read:
// a 2 GiB file on one line is refused at once, by path and from an opened
// file's stream. One of exactly 64 MiB is read.
TEST(ReadFsxPlan, FileOverTheLimitIsRefusedFromItsSize)
{
    const std::string head = FlightPlanDocument(kIdentifiers + AtcWaypoint("A"));
    const std::string oneLine = "<?xml version=\"1.0\"?><SimBase.Document><!--";
    // The sizes are shifted as uintmax_t because 5 GiB does not fit in 32 bits. The file of
    // exactly 64 MiB is nearly all NULs without a line break, yet it must be read: the text ends
    // at the first NUL, so the rest does not count as an overlong line.
    const struct {
        const char* name;
        std::string head;
        std::uintmax_t nSize;
        bool bRead;
    } rows[] = {
        {"exactly 64 MiB", head, kMaxFsxBytes, true},
        {"64 MiB and a byte", head, kMaxFsxBytes + 1, false},
        {"2 GiB on one line", oneLine, std::uintmax_t(2) << 30, false},
        {"5 GiB", head, std::uintmax_t(5) << 30, false},
    };
    CTempDir dir;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = dir.Path("large.pln");
        WriteSparseFile(path, row.head, row.nSize);
        const std::string expected = row.bRead ? "" : "the file is over 64 MiB long; no plan is that long";
        CFlightPlan byPath;
        std::string reason;
        EXPECT_EQ(ReadFsxPlan(byPath, path, &reason), row.bRead);
        EXPECT_EQ(reason, expected);

        {
            CInputFile file;  // closed before the file is removed, as Windows wants
            ASSERT_TRUE(file.Open(path));
            CFlightPlan fromStream;
            // The text from the read by path must go. Otherwise a refusal that set no reason would
            // still pass the comparison below, and since a successful read leaves the reason
            // alone, old text would stay there too.
            reason.clear();
            EXPECT_EQ(ReadFsxPlan(fromStream, file.Stream(), &reason), row.bRead);
            EXPECT_EQ(reason, expected);
            if (!row.bRead) {
                // Finding out the size must leave the stream at its start and in a good state, as
                // tellg() gives -1 on a failed stream. A plan that was read has moved the
                // position, so this is checked for refused files only.
                EXPECT_EQ(file.Stream().tellg(), 0) << "nothing of the file was read";
            }
        }
        // The rows share one path, so each large file is removed before the next one is made.
        std::filesystem::remove(path);
    }
}
