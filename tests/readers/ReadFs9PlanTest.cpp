/*
 * Feeds FS9 flight plan text to ReadFs9Plan and checks the identifiers, the waypoints and the
 * refusal reason that come out. Most tests go through ReadText, which wraps a string in a stream;
 * one reads a file from disk by its path, and one carries the plan on into WriteOutputPlan to pin
 * the finished output byte for byte. Two tables hold the rules: one of texts that must be read,
 * one of single bad lines that must stop the read. The rows share one position with exact binary
 * values, so that expected coordinates can be written as plain numbers.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ExpectPlan.h"
#include "TestFiles.h"
#include "model/FlightPlan.h"
#include "readers/ReadFs9Plan.h"
#include "writer/WriteOutputPlan.h"

namespace {

// Passes the reason pointer through untouched, null by default, so a test can also read the way a
// caller that wants no reason does. The plan is the caller's, and what a failed read left in it
// can still be examined.
bool ReadText(CFlightPlan& plan, const std::string& text, std::string* pstrReason = nullptr)
{
    std::istringstream stream(text);
    return ReadFs9Plan(plan, stream, pstrReason);
}

// Positions whose values are exact in binary: N1* 30' is 1.5, E2* 15' is 2.25.
constexpr const char* kPosition = "N1* 30', E2* 15'";

TEST(ReadFs9Plan, WorkedExampleWritesSixDecimals)
{
    // waypoint.0 has five fields, so its name is the first and its position the third and fourth.
    // waypoint.1 has more than six, so its name is the second, KOPEX rather than XX, and its
    // position the sixth and seventh.
    const std::string text =
        "[flightplan]\n"
        "title=ABCD to WXYZ\n"
        "departure_id=ABCD, N51* 28.65', W000* 27.70', +000083.00\n"
        "destination_id=WXYZ, N48* 43.38', E002* 22.75', +000392.00\n"
        "waypoint.0=ABCD, A, N51* 28.65', W000* 27.70', +000083.00,\n"
        "waypoint.1=XX, KOPEX, , KOPEX, I, N50* 58.10', E001* 32.40', +000000.00,\n";
    CFlightPlan plan;
    ASSERT_TRUE(ReadText(plan, text));
    EXPECT_EQ(plan.m_strDeparture, "ABCD");
    EXPECT_EQ(plan.m_strDestination, "WXYZ");
    // An assertion rather than an expectation, as the lines below index the waypoints and must not
    // run on a shorter list.
    ASSERT_EQ(plan.m_waypoints.size(), 2u);
    EXPECT_EQ(plan.m_waypoints[0]->m_strName, "ABCD");
    EXPECT_EQ(plan.m_waypoints[1]->m_strName, "KOPEX");

    std::ostringstream output;
    ASSERT_TRUE(WriteOutputPlan(plan, output));
    // The whole text is compared, so line ends, tabs and element order count as much as the
    // values. The +000083.00 of the input does not reach the output: Altitude is 0 for both
    // waypoints.
    const std::string expected =
        "<FLIGHTPLAN>\r\n"
        "\t<OriginAirport>ABCD</OriginAirport>\r\n"
        "\t<DestinationAirport>WXYZ</DestinationAirport>\r\n"
        "\t<ROUTE>\r\n"
        "\t\t<LEGS>\r\n"
        "\t\t\t<Route_Waypoint>\r\n"
        "\t\t\t\t<Name>ABCD</Name>\r\n"
        "\t\t\t\t<Type>Normal</Type>\r\n"
        "\t\t\t\t<Latitude>51.477500</Latitude>\r\n"
        "\t\t\t\t<Longitude>-0.461667</Longitude>\r\n"
        "\t\t\t\t<Speed>0</Speed>\r\n"
        "\t\t\t\t<Altitude>0</Altitude>\r\n"
        "\t\t\t\t<AltitudeCons>0</AltitudeCons>\r\n"
        "\t\t\t\t<AltitudeRestriction>none</AltitudeRestriction>\r\n"
        "\t\t\t</Route_Waypoint>\r\n"
        "\t\t\t<Route_Waypoint>\r\n"
        "\t\t\t\t<Name>KOPEX</Name>\r\n"
        "\t\t\t\t<Type>Normal</Type>\r\n"
        "\t\t\t\t<Latitude>50.968333</Latitude>\r\n"
        "\t\t\t\t<Longitude>1.540000</Longitude>\r\n"
        "\t\t\t\t<Speed>0</Speed>\r\n"
        "\t\t\t\t<Altitude>0</Altitude>\r\n"
        "\t\t\t\t<AltitudeCons>0</AltitudeCons>\r\n"
        "\t\t\t\t<AltitudeRestriction>none</AltitudeRestriction>\r\n"
        "\t\t\t</Route_Waypoint>\r\n"
        "\t\t</LEGS>\r\n"
        "\t</ROUTE>\r\n"
        "</FLIGHTPLAN>\r\n";
    EXPECT_EQ(output.str(), expected);
}

// Texts that read successfully; what lands in the plan.
TEST(ReadFs9Plan, KeysAndFields)
{
    // A std::string is needed here because the rows join it to literals with +, which two plain
    // character pointers do not allow.
    const std::string position = kPosition;
    struct {
        const char* name;
        std::string text;
        // An empty string stands both for an identifier never set and for one set to blank. The
        // rows tell them apart by giving ABCD first: "departure_id=" leaves ABCD in place, while
        // "departure_id= " replaces it with nothing.
        std::string departure;
        std::string destination;
        // Name, latitude and longitude, in the order of the lines. The form follows from the field
        // count: up to six fields is short, seven or more is long. The comma that ends "E, F,"
        // opens no seventh field, so that row stays short and is named A.
        std::vector<CExpectedWaypoint> waypoints;
    } const rows[] = {
        {"empty text", "", "", "", {}},
        {"no recognised key", "[flightplan]\ntitle=X\n\n=ABCD\n", "", "", {}},
        {"no section header needed", "departure_id=ABCD\ndestination_id=WXYZ\n", "ABCD", "WXYZ", {}},
        {"keys in another section count", "[other]\ndeparture_id=ABCD\n", "ABCD", "", {}},
        {"blank before the equals sign", "departure_id = ABCD\n", "", "", {}},
        {"blank before the key", " departure_id=ABCD\n", "", "", {}},
        {"key in other case", "Departure_ID=ABCD\nDESTINATION_ID=WXYZ\n", "", "", {}},
        {"identifier field trimmed", "departure_id= \tABCD  , N1* 30'\n", "ABCD", "", {}},
        {"second departure wins", "departure_id=ABCD\ndeparture_id=EFGH\n", "EFGH", "", {}},
        {"second destination wins", "destination_id=ABCD\ndestination_id=EFGH\n", "", "EFGH", {}},
        {"nothing after the equals sign skipped", "departure_id=ABCD\ndeparture_id=\n", "ABCD", "", {}},
        {"empty value between two equals signs skipped",
         "departure_id=ABCD\ndeparture_id==X\ndestination_id=WXYZ\ndestination_id==Y\n", "ABCD", "WXYZ", {}},
        {"blank value replaces the identifier", "departure_id=ABCD\ndeparture_id= \n", "", "", {}},
        {"only the text before a second equals sign", "departure_id=ABCD=EFGH\n", "ABCD", "", {}},
        {"key of exactly waypoint is not a waypoint", "waypoint=A, x, " + position + "\n", "", "", {}},
        {"any suffix after waypoint", "waypointX=A, x, " + position + "\nwaypoint.12=B, x, " + position + "\n", "",
         "", {{"A", 1.5, 2.25}, {"B", 1.5, 2.25}}},
        {"waypoints in line order, not by number",
         "waypoint.2=C, x, " + position + "\nwaypoint.1=B, x, " + position + "\n", "", "",
         {{"C", 1.5, 2.25}, {"B", 1.5, 2.25}}},
        {"four fields, short form", "waypoint.0=A, x, " + position + "\n", "", "", {{"A", 1.5, 2.25}}},
        {"six fields, short form", "waypoint.0=A, B, " + position + ", E, F,\n", "", "", {{"A", 1.5, 2.25}}},
        {"seven fields, long form", "waypoint.0=A, B, C, D, E, " + position + "\n", "", "", {{"B", 1.5, 2.25}}},
        {"more than seven fields, long form", "waypoint.0=, B, , D, I, " + position + ", +000000.00,\n", "", "",
         {{"B", 1.5, 2.25}}},
        {"waypoint fields trimmed", "waypoint.0= \tA \t,x,\tN1* 30' , E2* 15'\t\n", "", "", {{"A", 1.5, 2.25}}},
        {"CR inside a line ends its text", "departure_id=ABCD\rEFGH\nwaypoint.0=A, x, " + position + "\rjunk\n",
         "ABCD", "", {{"A", 1.5, 2.25}}},
        {"CR before a line's text skipped", "\r\rdeparture_id=ABCD\r\n", "ABCD", "", {}},
        {"last line without line end", "destination_id=WXYZ", "", "WXYZ", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CFlightPlan plan;
        // Filled beforehand to show that a successful read leaves the caller's reason alone, even
        // for text that yields an empty plan.
        std::string reason = "unchanged";
        EXPECT_TRUE(ReadText(plan, row.text, &reason));
        EXPECT_EQ(reason, "unchanged");
        EXPECT_EQ(plan.m_strDeparture, row.departure);
        EXPECT_EQ(plan.m_strDestination, row.destination);
        ExpectWaypoints(plan, row.waypoints);
    }
}

// A waypoint that cannot be read fails the whole read, never dropping out of
// the route unnoticed. The reason names the line and the waypoint; asking for
// it changes nothing that is read.
TEST(ReadFs9Plan, UnreadableWaypointFailsTheRead)
{
    const std::string position = kPosition;
    const std::string noMarker = " has no degree marker (\"*\" or a degree sign)";
    struct {
        const char* name;
        // Given without its line end, which the loop adds. A blank after the last comma does count
        // as a field: "E, F, " makes seven, so the name becomes "x" and the latitude is sought in
        // the sixth field, "F".
        std::string line;
        // Quoted text is cut after 60 characters and "..." added: "N" with 59 nines, or the nine
        // characters of "E2* 15' 1" with 51 zeros. Bytes that do not print appear as \x and two
        // hex digits.
        std::string reason;
    } const rows[] = {
        {"three fields", "waypoint.1=B, x, N1* 30'", "line 3: waypoint.1 has 3 fields; a waypoint needs at least 4"},
        {"one field", "waypoint.1=B", "line 3: waypoint.1 has 1 field; a waypoint needs at least 4"},
        {"nothing after the equals sign", "waypoint.1==x", "line 3: waypoint.1 has 0 fields; a waypoint needs at least 4"},
        {"odd bytes in the key escaped", "waypoint.\x01\xB0=B", "line 3: waypoint.\\x01\\xB0 has 1 field; a waypoint needs at least 4"},
        {"latitude without marker", "waypoint.1=B, x, N1 30', E2* 15'",
         "line 3: waypoint.1 (\"B\"): the latitude \"N1 30'\"" + noMarker},
        {"longitude without marker", "waypoint.1=B, x, N1* 30', E2 15'",
         "line 3: waypoint.1 (\"B\"): the longitude \"E2 15'\"" + noMarker},
        {"blank field after six switches to long form", "waypoint.1=B, x, " + position + ", E, F, ",
         "line 3: waypoint.1 (\"x\"): the latitude \"F\"" + noMarker},
        {"long form with an empty longitude field", "waypoint.1=A, B, C, D, E, N1* 30',,",
         "line 3: waypoint.1 (\"B\"): the longitude \"\"" + noMarker},
        // Names the FP file cannot hold: XML has no C0 controls but tab, LF, CR.
        {"control character in a name", "waypoint.1=B\x01, x, " + position,
         "line 3: waypoint.1 (\"B\\x01\"): the name holds the control character \\x01, which an FP file cannot "
         "hold"},
        {"escape in a long-form name", "waypoint.1=XX, \x1B[2J, , K, I, " + position + ",",
         "line 3: waypoint.1 (\"\\x1B[2J\"): the name holds the control character \\x1B, which an FP file cannot "
         "hold"},
        {"control character in the destination", "destination_id=W\x7F\x03",
         "line 3: destination_id \"W\\x7F\\x03\" holds the control character \\x03, which an FP file cannot hold"},
        {"a line over 1 MiB", "title=" + std::string(1 << 20, 'x'),
         "line 3 is over 1 MiB long; no plan has lines that long"},
        // A number beyond a double would be written as "inf", no number of the FP file.
        {"400 digits of degrees", "waypoint.1=B, x, N" + std::string(400, '9') + "* 30', E2* 15'",
         "line 3: waypoint.1 (\"B\"): the latitude \"N" + std::string(59, '9') +
             "...\" is too large to be a number of degrees"},
        {"seconds beyond any number", "waypoint.1=B, x, N1* 30', E2* 15' 1" + std::string(400, '0') + "\"",
         "line 3: waypoint.1 (\"B\"): the longitude \"E2* 15' 1" + std::string(51, '0') +
             "...\" is too large to be a number of degrees"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string text = "departure_id=ABCD\n"
                                 "waypoint.0=A, x, " + position + "\n" +
                                 row.line + "\n"
                                 "waypoint.2=C, x, " + position + "\n"
                                 "destination_id=WXYZ\n";
        // Each row is read with and without a reason asked for, since the null pointer must
        // neither be written through nor change the outcome.
        for (const bool bAskReason : {false, true}) {
            CFlightPlan plan;
            std::string reason;
            EXPECT_FALSE(ReadText(plan, text, bAskReason ? &reason : nullptr));
            EXPECT_EQ(reason, bAskReason ? row.reason : "");
            // What came before stays; nothing after the bad line is read.
            EXPECT_EQ(plan.m_strDeparture, "ABCD");
            EXPECT_EQ(plan.m_strDestination, "");
            ExpectWaypoints(plan, {{"A", 1.5, 2.25}});
        }
    }
}

// Lines count from 1, blank and skipped ones too, with CR LF ends as with LF.
TEST(ReadFs9Plan, ReasonCountsEveryLine)
{
    std::string reason;
    CFlightPlan plan;
    EXPECT_FALSE(ReadText(plan, "[flightplan]\r\n\r\ntitle=x\r\n\r\r\n\r\nwaypoint.0=A, B\r\n", &reason));
    EXPECT_EQ(reason, "line 6: waypoint.0 has 2 fields; a waypoint needs at least 4");
}

TEST(ReadFs9Plan, CrLfAndLfGiveTheSameResult)
{
    const std::string lfText = "[flightplan]\n"
                               "departure_id=ABCD, N51* 28.65', W000* 27.70', +000083.00\n"
                               "destination_id=WXYZ\n"
                               "waypoint.0=ABCD, A, N51* 28.65', W000* 27.70', +000083.00,\n"
                               "waypoint.1=XX, KOPEX, , KOPEX, I, N50* 58.10', E001* 32.40', +000000.00,\n";
    std::string crLfText;
    // Puts a CR before every LF and changes nothing else, so any difference between the two plans
    // comes from the line ends alone.
    for (char ch : lfText)
        crLfText += ch == '\n' ? std::string("\r\n") : std::string(1, ch);

    CFlightPlan lfPlan;
    CFlightPlan crLfPlan;
    ASSERT_TRUE(ReadText(lfPlan, lfText));
    ASSERT_TRUE(ReadText(crLfPlan, crLfText));
    EXPECT_EQ(crLfPlan.m_strDeparture, "ABCD");
    EXPECT_EQ(crLfPlan.m_strDestination, "WXYZ");
    ASSERT_EQ(crLfPlan.m_waypoints.size(), 2u);
    // The coordinates expected are those of the LF reading, which compares the two readings
    // directly without repeating the arithmetic. The names are written out, so two readings that
    // were wrong alike would still fail.
    ExpectWaypoints(crLfPlan, {{"ABCD", lfPlan.m_waypoints[0]->m_dLatitude, lfPlan.m_waypoints[0]->m_dLongitude},
                               {"KOPEX", lfPlan.m_waypoints[1]->m_dLatitude, lfPlan.m_waypoints[1]->m_dLongitude}});
}

// Lines longer than any fixed buffer are read whole: neither a long
// description nor a waypoint whose coordinates stand far out breaks the plan.
TEST(ReadFs9Plan, VeryLongLinesReadWhole)
{
    // The lengths are far beyond a usual line yet well under the 1 MiB at which a line is refused.
    // The 3000 characters fill the waypoint's second field, which the short form does not use, and
    // the 2000 blanks before WXYZ are trimmed away.
    const std::string text = "[flightplan]\n"
                             "description=" + std::string(5000, 'x') + "\n"
                             "departure_id=ABCD\n"
                             "waypoint.0=A, " + std::string(3000, 'y') + ", " + kPosition + "\n"
                             "destination_id=" + std::string(2000, ' ') + "WXYZ\n";
    CFlightPlan plan;
    ASSERT_TRUE(ReadText(plan, text));
    EXPECT_EQ(plan.m_strDeparture, "ABCD");
    EXPECT_EQ(plan.m_strDestination, "WXYZ");
    ExpectWaypoints(plan, {{"A", 1.5, 2.25}});
}

// The bytes of a plan as FS9 stores it: CR LF line ends, the last line
// without one.
TEST(ReadFs9Plan, FileWithCrLfAndNoFinalLineEnd)
{
    CFlightPlan plan;
    // Uses the overload that takes a path, so opening the file is tested along with reading it.
    ASSERT_TRUE(ReadFs9Plan(plan, TestDataPath("fs9_crlf_no_final_newline.pln")));
    EXPECT_EQ(plan.m_strDeparture, "EGLL");
    EXPECT_EQ(plan.m_strDestination, "LFPG");
    // 28.65 / 60 = 0.4775; 0.58 / 60 = 0.009666...; 32.87 / 60 = 0.547833...
    ASSERT_EQ(plan.m_waypoints.size(), 2u);
    EXPECT_EQ(plan.m_waypoints[0]->m_strName, "EGLL");
    EXPECT_EQ(plan.m_waypoints[0]->m_dLatitude, 51.4775);
    // The expected value is rounded to seven decimals, about 3.3e-8 from -27.70 / 60, so the
    // tolerance of 1e-7 allows for the rounding but would still catch an error in the sixth
    // decimal, the last one written to the output.
    EXPECT_NEAR(plan.m_waypoints[0]->m_dLongitude, -0.4616667, 1e-7);
    EXPECT_EQ(plan.m_waypoints[1]->m_strName, "LFPG");
    EXPECT_NEAR(plan.m_waypoints[1]->m_dLatitude, 49.0096667, 1e-7);
    EXPECT_NEAR(plan.m_waypoints[1]->m_dLongitude, 2.5478333, 1e-7);
}

}  // namespace
