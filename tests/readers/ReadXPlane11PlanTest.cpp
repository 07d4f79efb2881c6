/*
 * Checks the reader of X-Plane 11 plans on text built in memory, plus one file from the test data.
 * Most tests are tables: each row's text is put after a fixed two-line header, read into a fresh
 * plan, and compared by airports, waypoints, reason, warning or the list of what was left out. The
 * cases follow the format from the keyword lines through the NUMENR count to the entries, and then
 * cover counts that do not match, very long lines and names with special characters. Reasons carry
 * line numbers of the whole text, header included, so a change to the header shifts them.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ExpectPlan.h"
#include "TestFiles.h"
#include "model/FlightPlan.h"
#include "readers/ReadXPlane11Plan.h"
#include "writer/WriteOutputPlan.h"

namespace {

// Goes through the overload that takes a stream and leaves out the warning. The reason may be
// null, which is the default.
bool Read(const std::string& bytes, CFlightPlan& plan, std::string* pstrReason = nullptr)
{
    std::istringstream stream(bytes);
    return ReadXPlane11Plan(plan, stream, pstrReason);
}

const char kHeader[] = "I\n1100 Version\n";

// What X-Plane 11.10 and later write, airports first and last.
TEST(ReadXPlane11Plan, PlanAsXPlaneWritesIt)
{
    // An entry's fields are type, identifier, VIA, altitude, latitude and longitude. The procedure
    // and runway lines must not disturb the airports or the route.
    CFlightPlan plan;
    ASSERT_TRUE(Read("I\n"
                     "1100 Version\n"
                     "CYCLE 2312\n"
                     "ADEP KCUB\n"
                     "DEPRWY RW13\n"
                     "SID CAE3\n"
                     "SIDTRANS CAE\n"
                     "ADES KCLT\n"
                     "DESRWY RW18C\n"
                     "STAR BANKR4\n"
                     "STARTRANS BANKR\n"
                     "APP I18C\n"
                     "APPTRANS FILCH\n"
                     "NUMENR 3\n"
                     "1 KCUB ADEP 0.000000 33.970470 -80.995247\n"
                     "3 CAE DRCT 0.000000 33.857194 -81.053944\n"
                     "1 KCLT ADES 748.000000 35.213750 -80.949056\n",
                     plan));
    EXPECT_EQ(plan.m_strDeparture, "KCUB");
    EXPECT_EQ(plan.m_strDestination, "KCLT");
    ExpectWaypoints(plan, {{"KCUB", 33.970470, -80.995247}, {"CAE", 33.857194, -81.053944},
                           {"KCLT", 35.213750, -80.949056}});
}

// The header lines before NUMENR: which set the airports, and the fallback
// to the entries' VIA when an airport is still empty.
TEST(ReadXPlane11Plan, Airports)
{
    // Each end has two candidates, so the order of the search shows. The departure is the first
    // entry with DEP or ADEP, WP_1N7 and not KSEA; the destination is the last with DES or ADES,
    // WP_1N8 and not WP_2.
    const std::string entries =
        "NUMENR 4\n"
        "28 WP_1N7 DEP 375.000000 40.971474 -74.996490\n"
        "1 KSEA ADEP 0 47.4 -122.3\n"
        "28 WP_2 ADES 0 41 -75\n"
        "28 WP_1N8 DES 0 41 -75\n";
    struct Row {
        const char* name;
        std::string header;  // between the two header lines and NUMENR
        std::string departure;
        std::string destination;
    };
    // DEP and ADEP set the same value, as do DES and ADES, and a later line replaces an earlier
    // one: A then B leaves B. A later line without a value empties it again, which brings back the
    // fallback to the entries. Unknown keywords are skipped even when numbers follow them.
    const Row rows[] = {
        {"ADEP and ADES", "ADEP KCUB\nADES KCLT\n", "KCUB", "KCLT"},
        {"DEP and DES", "DEP KCUB\nDES KCLT\n", "KCUB", "KCLT"},
        {"the last line wins", "ADEP A\nDEP B\nADES C\nDES D\nADES E\n", "B", "E"},
        {"DEP and DES without a value: first DEP/ADEP entry, last DES/ADES one", "DEP \nDES \n", "WP_1N7", "WP_1N8"},
        {"no airport lines: the same", "CYCLE 1710\n", "WP_1N7", "WP_1N8"},
        {"a value set later to nothing falls back", "ADEP KCUB\nADEP\n", "WP_1N7", "WP_1N8"},
        {"other fields after the value ignored", "ADEP KCUB x y\nADES KCLT\tz\n", "KCUB", "KCLT"},
        {"keywords are exact", "adep KCUB\nADEPX KCUB\n", "WP_1N7", "WP_1N8"},
        {"unknown keywords ignored", "XYZZY 1 2 3\nSID\nAPP I18C\n", "WP_1N7", "WP_1N8"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CFlightPlan plan;
        std::string reason;
        ASSERT_TRUE(Read(kHeader + row.header + entries, plan, &reason)) << reason;
        EXPECT_EQ(plan.m_strDeparture, row.departure);
        EXPECT_EQ(plan.m_strDestination, row.destination);
        // All four entries stay in the route, whichever of them supplied an airport.
        EXPECT_EQ(plan.m_waypoints.size(), 4u);
    }

    // No entry with such a VIA: the airports stay empty.
    CFlightPlan plan;
    // DRCT marks neither end of a route, so the fallback finds nothing. The read still succeeds,
    // as empty airports are not an error.
    ASSERT_TRUE(Read(std::string(kHeader) + "NUMENR 1\n11 X DRCT 0 1 2\n", plan));
    EXPECT_EQ(plan.m_strDeparture, "");
    EXPECT_EQ(plan.m_strDestination, "");
    ExpectWaypoints(plan, {{"X", 1.0, 2.0}});
}

// Entries and the white space between them.
TEST(ReadXPlane11Plan, Entries)
{
    struct Row {
        const char* name;
        std::string body;  // after the two header lines
        std::vector<CExpectedWaypoint> expected;
    };
    // Only LF ends a line. In the row with a CR inside a line, both points stand on one line, so A
    // takes the first six fields and B is ignored as surplus; a reader that split at CR would
    // break there. The limits 90 and 180 are themselves allowed, as is a number with no digits
    // before or after its point.
    const Row rows[] = {
        {"no entries", "NUMENR 0\n", {}},
        {"NUMENR with leading zeros", "NUMENR 001\n3 A DRCT 0 1 2\n", {{"A", 1.0, 2.0}}},
        {"more fields ignored", "NUMENR 1\n3 A DRCT 0 1 2 x y z\n", {{"A", 1.0, 2.0}}},
        {"tabs and runs of blanks", "NUMENR 1\n\t3 \t A\t\tDRCT  0\t1   2 \t\n", {{"A", 1.0, 2.0}}},
        {"CR LF line ends", "CYCLE 1\r\nNUMENR 1\r\n3 A DRCT 0 1 2\r\n", {{"A", 1.0, 2.0}}},
        {"a CR inside a line is white space", "NUMENR 1\n3 A\rDRCT 0 1 2\r\r3 B DRCT 0 3 4\n",
         {{"A", 1.0, 2.0}}},
        {"blank lines skipped everywhere", "\n \nCYCLE 1\n\t\nNUMENR 2\n\r\n3 A DRCT 0 1 2\n   \n3 B DRCT 0 3 4\n\n\n",
         {{"A", 1.0, 2.0}, {"B", 3.0, 4.0}}},
        {"last line without a line end", "NUMENR 1\n3 A DRCT 0 1 2", {{"A", 1.0, 2.0}}},
        {"any type of digits", "NUMENR 3\n0 A X 0 1 2\n11 B X 0 3 4\n028 C X 0 5 6\n",
         {{"A", 1.0, 2.0}, {"B", 3.0, 4.0}, {"C", 5.0, 6.0}}},
        {"VIA and ALTITUDE unused", "NUMENR 1\n3 A - x 1 2\n", {{"A", 1.0, 2.0}}},
        {"coordinate forms", "NUMENR 3\n3 A X 0 +1.5 -.25\n3 B X 0 -0 180\n3 C X 0 90.000000 -180.0\n",
         {{"A", 1.5, -0.25}, {"B", -0.0, 180.0}, {"C", 90.0, -180.0}}},
        {"a point without a fraction", "NUMENR 1\n3 A X 0 1. 2.\n", {{"A", 1.0, 2.0}}},
        {"name bytes kept as they are", "NUMENR 1\n3 K\xC3\xA4&<\"x' X 0 1 2\n", {{"K\xC3\xA4&<\"x'", 1.0, 2.0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CFlightPlan plan;
        std::string reason;
        EXPECT_TRUE(Read(kHeader + row.body, plan, &reason)) << reason;
        ExpectWaypoints(plan, row.expected);
    }

    // The first two lines are the header, whatever they hold.
    CFlightPlan plan;
    ASSERT_TRUE(Read("1 X X 0 1 2\nNUMENR 7\nNUMENR 1\n3 A X 0 1 2\n", plan));
    ExpectWaypoints(plan, {{"A", 1.0, 2.0}});
}

// Nothing is dropped silently: every line the reader cannot take fails the
// read, with the line in the reason.
TEST(ReadXPlane11Plan, Errors)
{
    struct Row {
        const char* name;
        std::string body;  // after the two header lines
        std::string reason;
    };
    const Row rows[] = {
        {"no NUMENR line", "ADEP KSEA\n1 KSEA ADEP 0 1 2\n", "line 4: a route entry before the NUMENR line"},
        {"no NUMENR line at all", "ADEP KSEA\nADES KPDX\n", "no NUMENR line, so the file holds no route"},
        {"header only", "", "no NUMENR line, so the file holds no route"},
        {"NUMENR without a count", "NUMENR\n", "line 3: NUMENR \"\" is not a number of entries"},
        {"NUMENR count not all digits", "NUMENR 2x\n", "line 3: NUMENR \"2x\" is not a number of entries"},
        {"NUMENR count with a sign", "NUMENR +2\n", "line 3: NUMENR \"+2\" is not a number of entries"},
        {"truncated file", "NUMENR 3\n1 A ADEP 0 1 2\n3 B DRCT 0 1 2\n\n",
         "line 6: the file ends after 2 of the 3 entries that NUMENR on line 3 announces; it may be cut short"},
        {"a count beyond any file", "NUMENR 99999999999999999999999\n3 A X 0 1 2\n",
         "line 4: the file ends after 1 of the 99999999999999999999999 entries that NUMENR on line 3 announces; it may "
         "be cut short"},
        {"one entry too many", "NUMENR 1\n3 A X 0 1 2\n3 B X 0 1 2\n",
         "line 5: more lines than the 1 entries that NUMENR on line 3 announces"},
        {"text after the entries", "NUMENR 0\n\nEND\n", "line 5: more lines than the 0 entries that NUMENR on line 3 announces"},
        {"second NUMENR", "NUMENR 1\nNUMENR 1\n3 A X 0 1 2\n",
         "line 4: entry 1 (\"1\") has 2 fields; an entry needs 6: TYPE IDENT VIA ALTITUDE LATITUDE LONGITUDE"},
        {"five fields", "NUMENR 1\n3 A X 1 2\n",
         "line 4: entry 1 (\"A\") has 5 fields; an entry needs 6: TYPE IDENT VIA ALTITUDE LATITUDE LONGITUDE"},
        {"one field", "NUMENR 1\n3\n",
         "line 4: entry 1 has 1 field; an entry needs 6: TYPE IDENT VIA ALTITUDE LATITUDE LONGITUDE"},
        {"type not all digits", "NUMENR 2\n1 A X 0 1 2\n-1 B X 0 1 2\n",
         "line 5: entry 2 (\"B\"): the type \"-1\" is not all digits"},
        {"type with a letter", "NUMENR 1\nA B X 0 1 2\n", "line 4: entry 1 (\"B\"): the type \"A\" is not all digits"},
        {"comma in a latitude", "NUMENR 1\n3 A X 0 47,5 2\n",
         "line 4: entry 1 (\"A\"): the latitude \"47,5\" is not a decimal number"},
        {"exponent in a longitude", "NUMENR 1\n3 A X 0 1 1e2\n",
         "line 4: entry 1 (\"A\"): the longitude \"1e2\" is not a decimal number"},
        {"sign alone", "NUMENR 1\n3 A X 0 - 2\n", "line 4: entry 1 (\"A\"): the latitude \"-\" is not a decimal number"},
        {"point alone", "NUMENR 1\n3 A X 0 . 2\n", "line 4: entry 1 (\"A\"): the latitude \".\" is not a decimal number"},
        {"two points", "NUMENR 1\n3 A X 0 1.2.3 2\n",
         "line 4: entry 1 (\"A\"): the latitude \"1.2.3\" is not a decimal number"},
        {"nan", "NUMENR 1\n3 A X 0 nan 2\n", "line 4: entry 1 (\"A\"): the latitude \"nan\" is not a decimal number"},
        {"latitude over 90", "NUMENR 1\n3 A X 0 90.000001 2\n",
         "line 4: entry 1 (\"A\"): the latitude \"90.000001\" is outside -90 to 90"},
        {"longitude under -180", "NUMENR 1\n3 A X 0 1 -180.5\n",
         "line 4: entry 1 (\"A\"): the longitude \"-180.5\" is outside -180 to 180"},
        {"a coordinate too large for a double", "NUMENR 1\n3 A X 0 1 " + std::string(400, '9') + "\n",
         "line 4: entry 1 (\"A\"): the longitude \"" + std::string(60, '9') + "...\" is outside -180 to 180"},
        {"NUL in an entry", std::string("NUMENR 1\n3 A\0B X 0 1 2\n", 24), "line 4: a NUL byte"},
        {"NUL in a keyword line", std::string("CYCLE 1\0\nNUMENR 0\n", 18), "line 3: a NUL byte"},
        {"NUL at the end", std::string("NUMENR 0\n\0", 10), "line 4: a NUL byte"},
        {"name escaped in the reason", "NUMENR 1\n3 \x1B[2J X 0 1 x\n",
         "line 4: entry 1 (\"\\x1B[2J\"): the longitude \"x\" is not a decimal number"},
        // XML cannot hold these, so the FP file could not be read back.
        {"control character in an identifier", "NUMENR 1\n3 \x1B[2J X 0 1 2\n",
         "line 4: entry 1 (\"\\x1B[2J\"): the identifier holds the control character \\x1B, which an FP file "
         "cannot hold"},
        {"vertical tab in an identifier", "NUMENR 1\n3 A\vB X 0 1 2\n",
         "line 4: entry 1 (\"A\\x0BB\"): the identifier holds the control character \\x0B, which an FP file "
         "cannot hold"},
        {"control character in ADEP", "ADEP K\x01SEA\nNUMENR 0\n",
         "line 3: ADEP \"K\\x01SEA\" holds the control character \\x01, which an FP file cannot hold"},
        {"control character in DES", "DES K\x1FPDX\nNUMENR 0\n",
         "line 3: DES \"K\\x1FPDX\" holds the control character \\x1F, which an FP file cannot hold"},
        {"a line over 1 MiB", "CYCLE " + std::string(1 << 20, '1') + "\nNUMENR 0\n",
         "line 3 is over 1 MiB long; no plan has lines that long"},
        {"a keyword line of many fields over 1 MiB", "CYCLE" + std::string(1 << 20, ' ') + "1\nNUMENR 0\n",
         "line 3 is over 1 MiB long; no plan has lines that long"},
        {"an entry over 1 MiB after good ones", "NUMENR 2\n1 A ADEP 0 1 2\n3 B X 0 1 2 " + std::string(1 << 20, 'z'),
         "line 5 is over 1 MiB long; no plan has lines that long"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CFlightPlan plan;
        std::string reason;
        EXPECT_FALSE(Read(kHeader + row.body, plan, &reason));
        EXPECT_EQ(reason, row.reason);
        // The same input must also fail when the caller passes no reason pointer.
        EXPECT_FALSE(Read(kHeader + row.body, plan));
    }
    // A NUL in the header is no exception.
    CFlightPlan plan;
    std::string reason;
    // The length is given because a string built from a plain literal would stop at the NUL and
    // lose the rest of the text.
    EXPECT_FALSE(Read(std::string("I\n1100\0Version\nNUMENR 0\n", 24), plan, &reason));
    EXPECT_EQ(reason, "line 2: a NUL byte");
}

// Planning tools and hand edits leave NUMENR above the entries that follow.
// When the entries present end at the destination the route is whole, and
// only a warning tells of the count; a file that ends anywhere else may be
// cut short and stays refused.
TEST(ReadXPlane11Plan, CountLeftTooHigh)
{
    struct Row {
        const char* name;
        std::string body;  // after the header
        bool bRead;
        std::string message;  // the warning, or the reason
    };
    // A round trip from KLVK to KLVK. The loop adds W2 to W8, seven entries, which with the two
    // ends makes nine.
    std::string nine = "1 KLVK ADEP 0 37.693 -121.820\n";
    for (int i = 2; i < 9; ++i)
        nine += "28 W" + std::to_string(i) + " DRCT 0 37." + std::to_string(i) + " -121.5\n";
    // The ADES in this last entry is what marks the route as whole. The airport's name could not,
    // as the first entry has the same one.
    nine += "1 KLVK ADES 0 37.693 -121.820\n";
    // The last entry decides: its VIA must be ADES or DES. An ADES followed by another entry does
    // not count, nor does an ADES keyword line with no entries. The tolerance works in one
    // direction only, since more entries than announced are still refused. The count of twenty
    // nines is too large for 64 bits, so it has to be kept as digits; the warning shows it without
    // its leading zeros.
    const Row rows[] = {
        {"announces 11, ends at ADES after 9", "NUMENR 11\n" + nine, true,
         "NUMENR announces 11 entries, the route ends at the destination after 9"},
        {"ends at DES", "NUMENR 3\n1 A ADEP 0 1 2\n1 B DES 0 3 4\n\n", true,
         "NUMENR announces 3 entries, the route ends at the destination after 2"},
        {"a count beyond any number, told as the file writes it",
         "NUMENR 0099999999999999999999\n1 A ADEP 0 1 2\n3 B DRCT 0 3 4\n1 C ADES 0 5 6\n", true,
         "NUMENR announces 99999999999999999999 entries, the route ends at the destination after 3"},
        {"the count right: no warning", "NUMENR 2\n1 A ADEP 0 1 2\n1 B ADES 0 3 4\n", true, ""},
        {"ends at a waypoint", "NUMENR 3\n1 A ADEP 0 1 2\n3 B DRCT 0 3 4\n", false,
         "line 5: the file ends after 2 of the 3 entries that NUMENR on line 3 announces; it may be cut short"},
        {"ADES before the end", "NUMENR 4\n1 A ADEP 0 1 2\n1 B ADES 0 3 4\n3 C DRCT 0 5 6\n", false,
         "line 6: the file ends after 3 of the 4 entries that NUMENR on line 3 announces; it may be cut short"},
        {"no entries at all", "ADES KPDX\nNUMENR 2\n", false,
         "line 4: the file ends after 0 of the 2 entries that NUMENR on line 4 announces; it may be cut short"},
        {"more than announced", "NUMENR 1\n1 A ADEP 0 1 2\n1 B ADES 0 3 4\n", false,
         "line 5: more lines than the 1 entries that NUMENR on line 3 announces"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CFlightPlan plan;
        std::string reason;
        // Filled beforehand so that the row with the right count proves something: it expects an
        // empty warning, so the reader must clear the string and not merely leave it alone.
        std::string warning = "unchanged";
        std::istringstream stream(kHeader + row.body);
        ASSERT_EQ(ReadXPlane11Plan(plan, stream, &reason, &warning), row.bRead) << reason;
        // After a failed read only the reason is compared, not the warning.
        EXPECT_EQ(row.bRead ? warning : reason, row.message);
    }
    CFlightPlan plan;
    std::istringstream stream(kHeader + rows[0].body);
    // Both pointers are left out here. A caller that does not ask for the warning still gets the
    // whole route of nine entries.
    ASSERT_TRUE(ReadXPlane11Plan(plan, stream));
    EXPECT_EQ(plan.m_waypoints.size(), 9u);
    EXPECT_EQ(plan.m_strDeparture, "KLVK");
    EXPECT_EQ(plan.m_strDestination, "KLVK");
}

TEST(ReadXPlane11Plan, LongLinesAreReadWhole)
{
    // A name of 100,000 bytes, with long fields before and after it, stays well below the limit of
    // 1 MiB. It would come out cut or split if lines were read through a small fixed buffer. The
    // short entry after it shows that the next line starts at the right place.
    const std::string longName(100000, 'N');
    CFlightPlan plan;
    ASSERT_TRUE(Read(std::string(kHeader) + "CYCLE " + std::string(5000, '1') + "\nNUMENR 2\n3 " + longName +
                         " DRCT 0 1 2 " + std::string(3000, 'z') + "\n1 KPDX ADES 0 3 4\n",
                     plan));
    ExpectWaypoints(plan, {{longName, 1.0, 2.0}, {"KPDX", 3.0, 4.0}});
    EXPECT_EQ(plan.m_strDestination, "KPDX");
}

// Names that XML must escape come out escaped, and read back as they were.
TEST(ReadXPlane11Plan, NamesNeedingEscapingAreWrittenEscaped)
{
    CFlightPlan plan;
    // One name reaches the output through a keyword line and the other through an entry, so both
    // ways into the plan are covered.
    ASSERT_TRUE(Read(std::string(kHeader) + "ADEP A&B\nNUMENR 1\n3 <K\"'> DRCT 0 1 2\n", plan));
    std::ostringstream output;
    ASSERT_TRUE(WriteOutputPlan(plan, output));
    EXPECT_NE(output.str().find("<OriginAirport>A&amp;B</OriginAirport>"), std::string::npos) << output.str();
    // In element text the quote marks may stay as they are; the ampersand and the angle brackets
    // are replaced.
    EXPECT_NE(output.str().find("<Name>&lt;K\"'&gt;</Name>"), std::string::npos) << output.str();
}

TEST(ReadXPlane11Plan, ReadsAFile)
{
    CFlightPlan plan;
    // Uses the overload that takes a path and opens the file itself, which the tests on streams do
    // not reach.
    ASSERT_TRUE(ReadXPlane11Plan(plan, TestDataPath("xplane11_1100_version.fms")));
    EXPECT_EQ(plan.m_strDeparture, "KSEA");
    EXPECT_EQ(plan.m_strDestination, "KPDX");
    ExpectWaypoints(plan, {{"KSEA", 47.449889, -122.311778}, {"KPDX", 45.588722, -122.5975}});
}

}  // namespace

namespace {

// The procedures and runways a plan names are kept to be told, each once,
// in the words of the other readers: the FP file holds none of them.
TEST(ReadXPlane11Plan, ProceduresAreKeptToBeTold)
{
    // The route is the same for all rows and both its ends are airports, so the keyword lines in
    // front of it are all that can change the list.
    const std::string kRoute = "NUMENR 2\n1 KCUB ADEP 0 34.1 -81.0\n1 KCLT ADES 0 35.2 -80.9\n";
    struct {
        const char* name;
        std::string keywords;
        std::vector<std::string> leftOut;
    } const rows[] = {
        {"none", "", {}},
        {"everything",
         "DEPRWY RW13\nSID CAE3\nSIDTRANS CAE\nDESRWY RW18C\nSTAR BANKR4\nSTARTRANS BANKR\nAPP I18C\nAPPTRANS FILCH\n",
         {"the departure CAE3 with the transition CAE from runway 13", "the arrival BANKR4 with the transition BANKR",
          "the approach I18C with the transition FILCH to runway 18C"}},
        {"runways only", "DEPRWY RW16L\nDESRWY RW10R\n",
         {"the departure runway 16L", "the destination runway 10R"}},
        {"a name escaped", "SID SEA\x1B[2J\n", {"the departure SEA\\x1B[2J"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CFlightPlan plan;
        std::string reason;
        ASSERT_TRUE(Read(kHeader + row.keywords + kRoute, plan, &reason)) << reason;
        // Compares the order as well as the words: departure first, then arrival, then approach.
        // The row without keywords must leave the list empty.
        EXPECT_EQ(plan.m_leftOut, row.leftOut);
    }
}

}  // namespace
