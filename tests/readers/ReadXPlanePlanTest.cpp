#include <gtest/gtest.h>

#include <sstream>

#include "ExpectPlan.h"
#include "TestFiles.h"
#include "model/FlightPlan.h"
#include "readers/ReadXPlanePlan.h"
#include "writer/WriteOutputPlan.h"

namespace {

// Wraps the bytes in a stream, so a test can give a whole file as a literal. It passes no warning
// pointer; tests that check the warning call ReadXPlanePlan themselves.
bool Read(const std::string& bytes, CFlightPlan& plan, std::string* pstrReason = nullptr)
{
    std::istringstream stream(bytes);
    return ReadXPlanePlan(plan, stream, pstrReason);
}

// Exactly four lines, which the reader skips by count. Adding or removing one would shift the line
// numbers in the expected reasons and warnings.
const char kHeader[] = "I\n3 version\n1\n5\n";

TEST(ReadXPlanePlan, WorkedExample)
{
    CFlightPlan plan;
    ASSERT_TRUE(Read("I\n"
                     "3 version\n"
                     "1\n"
                     "5\n"
                     "1 KSEA 0.000000 47.449889 -122.311778\n"
                     "3 SEA 0.000000 47.435361 -122.309722\n"
                     "\n"
                     "11 ALPSE\n"
                     "1 KOLM 0.000000 46.969417 -122.902639\n"
                     "1 KPDX 0.000000 45.588722 -122.597500\n",
                     plan));
    // Three entries have type 1. The first and the last give the ends, so KOLM between them is
    // only a waypoint.
    EXPECT_EQ(plan.m_strDeparture, "KSEA");
    EXPECT_EQ(plan.m_strDestination, "KPDX");
    ExpectWaypoints(plan, {{"KSEA", 47.449889, -122.311778},
                           {"SEA", 47.435361, -122.309722},
                           {"KOLM", 46.969417, -122.902639},
                           {"KPDX", 45.588722, -122.5975}});
}

TEST(ReadXPlanePlan, EntryRules)
{
    struct Row {
        const char* name;
        std::string body;  // after the four header lines
        std::vector<CExpectedWaypoint> expected;
    };
    // A coordinate is read as far as it is a number: "47,5" stops at the comma and gives 47, "N47"
    // has no number at its start and gives 0. A CR before any text is stepped over, while one
    // after text ends the entry, so "3 A 0 1 2\r3 B 0 3 4" yields A alone.
    const Row rows[] = {
        // Fields are separated by runs of blanks, as X-Plane reads them.
        {"two spaces separate like one", "3 SEA  0 47.4 -122.3\n", {{"SEA", 47.4, -122.3}}},
        {"a glider task's entry", "28 WP_Ridge  4900 40.686886 -75.930634\n", {{"WP_Ridge", 40.686886, -75.930634}}},
        {"tabs separate", "3\tSEA\t0\t47.4\t-122.3\n", {{"SEA", 47.4, -122.3}}},
        {"spaces and tabs mixed", "3 \t SEA\t \t0  47.4\t\t-122.3\n", {{"SEA", 47.4, -122.3}}},
        {"blanks before and after", "  3 SEA 0 47.4 -122.3 \t\n", {{"SEA", 47.4, -122.3}}},
        {"two fields are skipped", "11 ALPSE\n", {}},
        {"four fields are skipped", "3  SEA  0  47.4\n", {}},
        {"a line of blanks is no entry", "     \n \t \t \t\n", {}},
        {"comma ends the latitude", "3 SEA 0 47,5 -122.3\n", {{"SEA", 47.0, -122.3}}},
        {"non-numeric coordinates give 0", "3 SEA 0 N47 W122\n", {{"SEA", 0.0, 0.0}}},
        {"out of range stays as read", "3 SEA 0 1e300 -500\n", {{"SEA", 1e300, -500.0}}},
        {"sixth and later fields ignored", "3 SEA 0 47.4 -122.3 x y\n", {{"SEA", 47.4, -122.3}}},
        {"empty lines keep the order", "3 A 0 1 2\n\n\n3 B 0 3 4\n", {{"A", 1.0, 2.0}, {"B", 3.0, 4.0}}},
        {"CR-only line is skipped", "\r\n3 A 0 1 2\n", {{"A", 1.0, 2.0}}},
        {"leading CR is skipped", "\r3 A 0 1 2\n", {{"A", 1.0, 2.0}}},
        {"CR inside a line ends its text", "3 A 0 1 2\r3 B 0 3 4\n", {{"A", 1.0, 2.0}}},
        {"last line without line end", "3 A 0 1 2", {{"A", 1.0, 2.0}}},
        {"name bytes kept as they are", "3 K\xC3\xA4&<x 0 1 2\n", {{"K\xC3\xA4&<x", 1.0, 2.0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new plan for each row, so that waypoints of one row cannot be counted in the next.
        CFlightPlan plan;
        // Rows that expect no waypoint must still succeed: a skipped line is not an error.
        EXPECT_TRUE(Read(kHeader + row.body, plan));
        ExpectWaypoints(plan, row.expected);
    }
}

// Entries of one to four fields are skipped as before, but never silently: the
// warning names their lines, the first ten by number and the rest counted.
TEST(ReadXPlanePlan, ShortEntriesAreSkippedWithTheirLines)
{
    std::string many;  // lines 5 to 17
    for (int i = 0; i < 13; ++i)
        many += "11 FIX" + std::to_string(i) + "\n";
    struct Row {
        const char* name;
        std::string body;  // after the four header lines
        std::vector<CExpectedWaypoint> expected;
        std::string warning;
    };
    const Row rows[] = {
        {"none: blank lines are no entries", "3 A 0 1 2\n\n \t \n\r\n3 B 0 3 4\n", {{"A", 1.0, 2.0}, {"B", 3.0, 4.0}},
         ""},
        {"one", "3 A 0 1 2\n\n11 ALPSE\n3 B 0 3 4\n", {{"A", 1.0, 2.0}, {"B", 3.0, 4.0}},
         "line 7 has fewer than five fields and was skipped"},
        {"two", "3 A 0 1 2\n\n3 B\n3 C 0 5 6\n3  SEA  0  47.4\n", {{"A", 1.0, 2.0}, {"C", 5.0, 6.0}},
         "lines 7 and 9 have fewer than five fields and were skipped"},
        {"three", "0\n3 A 0 1 2\n0 ---\n0 --- 0\n", {{"A", 1.0, 2.0}},
         "lines 5, 7 and 8 have fewer than five fields and were skipped"},
        {"a last line without line end", "3 A 0 1 2\n11 ALPSE", {{"A", 1.0, 2.0}},
         "line 6 has fewer than five fields and was skipped"},
        {"after a CR", "3 A 0 1 2\r\n\r11 ALPSE\r\n", {{"A", 1.0, 2.0}},
         "line 6 has fewer than five fields and was skipped"},
        {"ten are all listed", many.substr(0, many.size() - 3 * std::string("11 FIX10\n").size()), {},
         "lines 5, 6, 7, 8, 9, 10, 11, 12, 13 and 14 have fewer than five fields and were skipped"},
        {"eleven: the eleventh is counted", many.substr(0, many.size() - 2 * std::string("11 FIX10\n").size()), {},
         "lines 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 and 1 more have fewer than five fields and were skipped"},
        {"many", many + "3 A 0 1 2\n11 LAST\n", {{"A", 1.0, 2.0}},
         "lines 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 and 4 more have fewer than five fields and were skipped"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::istringstream stream(kHeader + row.body);
        CFlightPlan plan;
        std::string reason;
        // Filled beforehand, so the row without short entries passes only if the reader empties
        // the warning itself.
        std::string warning = "left from before";
        EXPECT_TRUE(ReadXPlanePlan(plan, stream, &reason, &warning)) << reason;
        ExpectWaypoints(plan, row.expected);
        EXPECT_EQ(warning, row.warning);
    }
    // The header's lines are no entries, whatever they hold.
    std::istringstream header("I\n3 version\n1\n5\n");
    CFlightPlan plan;
    std::string warning;
    // The header's "1" and "5" have a single field each and would be reported if the header were
    // checked like entries. The null reason shows that a warning can be asked for alone.
    EXPECT_TRUE(ReadXPlanePlan(plan, header, nullptr, &warning));
    EXPECT_EQ(warning, "");
    // The worked example's file skips its one short entry with a word.
    CFlightPlan example;
    EXPECT_TRUE(ReadXPlanePlan(example, TestDataPath("xplane_worked_example.fms"), nullptr, &warning));
    EXPECT_EQ(warning, "line 8 has fewer than five fields and was skipped");
}

// What the FP file cannot hold, and lines no plan has, fail the read with the
// line that holds them; the entries before stay out of any output.
TEST(ReadXPlanePlan, RefusedLines)
{
    struct Row {
        const char* name;
        std::string body;  // after the four header lines
        std::string reason;
    };
    // In the reasons, control characters and surrogate bytes in a name appear as \x and two hex
    // digits, while U+FFFF, which is valid UTF-8, stands as it is. A long number is quoted by its
    // first 60 characters: the minus sign and 59 nines, then "...".
    const Row rows[] = {
        {"control character in a name", "1 KSEA 0 1 2\n3 SEA\x01 0 1 2\n",
         "line 6: waypoint \"SEA\\x01\" holds the control character \\x01, which an FP file cannot hold"},
        {"escape sequence in a name", "3 \x1B]0;X\a 0 1 2\n",
         "line 5: waypoint \"\\x1B]0;X\\x07\" holds the control character \\x1B, which an FP file cannot hold"},
        {"U+FFFF in a name", "3 A\xEF\xBF\xBF 0 1 2\n",
         "line 5: waypoint \"A\xEF\xBF\xBF\" holds U+FFFF, which an FP file cannot hold"},
        {"a surrogate in a name", "3 \xED\xB0\x80 0 1 2\n",
         "line 5: waypoint \"\\xED\\xB0\\x80\" holds the surrogate U+DC00 written as UTF-8, which an FP file cannot "
         "hold"},
        {"form feed in a name", "3 A\fB 0 1 2\n",
         "line 5: waypoint \"A\\x0CB\" holds the control character \\x0C, which an FP file cannot hold"},
        {"a line over 1 MiB", "3 A 0 1 2\n3 " + std::string(1 << 20, 'N') + " 0 1 2\n",
         "line 6 is over 1 MiB long; no plan has lines that long"},
        // A number beyond a double would be written as "inf", no number of the FP file.
        {"a latitude beyond any number", "3 A 0 1 2\n3 B 0 1e400 2\n",
         "line 6: waypoint \"B\": the latitude \"1e400\" is too large to be a number of degrees"},
        {"a longitude beyond any number", "3 B 0 1 -" + std::string(400, '9') + "\n",
         "line 5: waypoint \"B\": the longitude \"-" + std::string(59, '9') +
             "...\" is too large to be a number of degrees"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CFlightPlan plan;
        std::string reason;
        // The reason is compared whole, so its line number, quoting and wording are all fixed by
        // the table.
        EXPECT_FALSE(Read(kHeader + row.body, plan, &reason));
        EXPECT_EQ(reason, row.reason);
    }
    // A line of exactly 1 MiB is still read.
    CFlightPlan plan;
    // "3 A 0 1 2 " is 10 characters, so 1,048,566 more make the line exactly 1,048,576 long. The
    // filler is a sixth field, which the reader ignores.
    const std::string line = "3 A 0 1 2 " + std::string((1 << 20) - 10, 'z');
    ASSERT_EQ(line.size(), std::size_t(1) << 20);
    EXPECT_TRUE(Read(kHeader + line + "\n3 B 0 3 4\n", plan));
    ExpectWaypoints(plan, {{"A", 1.0, 2.0}, {"B", 3.0, 4.0}});
}

TEST(ReadXPlanePlan, AirportEntries)
{
    struct Row {
        const char* name;
        std::string body;
        std::string departure;
        std::string destination;
    };
    // The type is the whole number at the start of the first field: "01", "+1" and "1.5" all give
    // 1, while "A" gives none. A lone airport is the departure only; the destination needs a
    // second one.
    const Row rows[] = {
        {"01 +1 and 1.5 mark airports", "01 A 0 1 1\n+1 B 0 1 1\n1.5 C 0 1 1\n", "A", "C"},
        {"A is an ordinary waypoint", "A X 0 1 1\n", "", ""},
        {"single airport leaves the destination empty", "1 KSEA 0 1 1\n3 SEA 0 1 1\n", "KSEA", ""},
        {"no airport leaves both empty", "3 SEA 0 1 1\n", "", ""},
        {"lines 5, 9, 12: first and last", "1 A 0 1 1\n3 x 0 1 1\n3 x 0 1 1\n3 x 0 1 1\n1 B 0 1 1\n3 x 0 1 1\n3 x 0 1 1\n1 C 0 1 1\n", "A", "C"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CFlightPlan plan;
        EXPECT_TRUE(Read(kHeader + row.body, plan));
        EXPECT_EQ(plan.m_strDeparture, row.departure);
        EXPECT_EQ(plan.m_strDestination, row.destination);
    }
}

TEST(ReadXPlanePlan, HeaderIsTheFirstFourLinesWhateverTheyHold)
{
    CFlightPlan plan;
    // Line 3 empty: the entry on line 4 is still header.
    EXPECT_TRUE(Read("I\n3 version\n\n1 KSEA 0 1 1\n3 SEA 0 2 2\n", plan));
    ExpectWaypoints(plan, {{"SEA", 2.0, 2.0}});
    EXPECT_EQ(plan.m_strDeparture, "");
}

TEST(ReadXPlanePlan, ShortFilesGiveAnEmptyPlan)
{
    // An empty file, a bare header and a file that ends inside the header all succeed; a caller
    // sees only from the empty waypoint list that there is no route.
    for (const char* bytes : {"", "I\n3 version\n1\n5\n", "I\n3 version\n"}) {
        SCOPED_TRACE(bytes);
        CFlightPlan plan;
        EXPECT_TRUE(Read(bytes, plan));
        EXPECT_TRUE(plan.m_waypoints.empty());
    }
}

TEST(ReadXPlanePlan, LfAndCrLfGiveTheSamePlan)
{
    const std::string lf = std::string(kHeader) + "1 KSEA 0 47.449889 -122.311778\n3 SEA 0 47.435361 -122.309722\n";
    std::string crlf;
    // Puts a CR before each LF and copies all other characters, so the two texts differ in nothing
    // but their line ends.
    for (char ch : lf)
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    for (const std::string& bytes : {lf, crlf}) {
        SCOPED_TRACE(bytes == lf ? "LF" : "CR LF");
        CFlightPlan plan;
        ASSERT_TRUE(Read(bytes, plan));
        ExpectWaypoints(plan, {{"KSEA", 47.449889, -122.311778}, {"SEA", 47.435361, -122.309722}});
    }
}

// A coordinate too small for a double reads as 0 and is written as 0, never
// as "inf"; one too large is the only way to infinity.
TEST(ReadXPlanePlan, TinyCoordinatesAreWrittenAsZero)
{
    // With 400 zeros after the point the latitude is 1e-401, and the longitude is -1e-400. Both
    // lie far below the smallest double, about 4.9e-324.
    const std::string zeros400(400, '0');
    CFlightPlan plan;
    // The inner parentheses build a std::string first; without them kHeader and the literal would
    // be two char arrays, which cannot be added.
    ASSERT_TRUE(Read(kHeader + ("3 TINY 0 0." + zeros400 + "1 -1e-400\n"), plan));
    ExpectWaypoints(plan, {{"TINY", 0.0, 0.0}});

    std::ostringstream output;
    ASSERT_TRUE(WriteOutputPlan(plan, output));
    EXPECT_NE(output.str().find("\t\t\t\t<Latitude>0.000000</Latitude>\r\n"), std::string::npos) << output.str();
    // Searches the whole output, so it covers the longitude as well as the latitude matched above.
    EXPECT_EQ(output.str().find("inf"), std::string::npos) << output.str();
}

TEST(ReadXPlanePlan, LongLinesAreReadWhole)
{
    // An entry longer than any fixed line buffer, followed by more route.
    const std::string longName(5000, 'N');
    CFlightPlan plan;
    // The KPDX entry after the long one shows that reading goes on at the next real line, with no
    // piece of the long line taken for an entry.
    ASSERT_TRUE(Read(kHeader + ("3 " + longName + " 0 1 2 " + std::string(3000, 'z') + "\n") + "1 KPDX 0 3 4\n", plan));
    ExpectWaypoints(plan, {{longName, 1.0, 2.0}, {"KPDX", 3.0, 4.0}});
}

// "3 VERSION" plans are version-3 plans; real ones exist.
TEST(ReadXPlanePlan, UpperCaseVersionFile)
{
    CFlightPlan plan;
    // Uses the overload that takes a path, with neither reason nor warning asked for.
    ASSERT_TRUE(ReadXPlanePlan(plan, TestDataPath("xplane_upper_case_version.fms")));
    EXPECT_EQ(plan.m_strDeparture, "KSEA");
    EXPECT_EQ(plan.m_strDestination, "KPDX");
    ExpectWaypoints(plan, {{"KSEA", 47.449889, -122.311778}, {"KPDX", 45.588722, -122.5975}});
}

}  // namespace
