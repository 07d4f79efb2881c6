// One conversion through ConvertFlightPlan, the call both front ends make.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "PlanTexts.h"
#include "TestFiles.h"
#include "Utf16Text.h"
#include "convert/ConvertPlan.h"
#include "model/FlightPlan.h"
#include "readers/DescribeRefusedInput.h"
#include "readers/DetectInputKind.h"
#include "writer/WriteOutputPlan.h"

namespace {

const char kEarlier[] = "earlier content\r\n";

// The kind is detected when the input is chosen; the file may change before
// Convert, and the reader for the old kind then runs on the new content.
TEST(ConvertFlightPlan, InputReplacedAfterDetection)
{
    CTempDir dir;
    const std::string fs9 = "[flightplan]\r\ndeparture_id=ABCD\r\nwaypoint.0=ABCD, A, N51* 28.65', W000* 27.70', +0,\r\n";
    const std::string fsx =
        "<?xml version=\"1.0\"?>\n<SimBase.Document><FlightPlan.FlightPlan><DepartureID>ABCD</DepartureID>"
        "<DestinationID>WXYZ</DestinationID></FlightPlan.FlightPlan></SimBase.Document>\n";
    struct Row {
        const char* name;
        InputKind nDetected;
        std::string content;  // "<missing>" or "<folder>" for those
        ConvertResult result;
        std::string output;  // after success
    };
    const Row rows[] = {
        {"FS9 reader on an X-Plane plan reads an empty plan", INPUT_FS9, "I\n1100 version\nCYCLE 1710\nADEP KSEA\n1 KSEA 0 47 -122\n",
         CONVERT_SUCCESS, kEmptyPlan},
        {"FS9 reader on an FSX plan reads an empty plan", INPUT_FS9, fsx, CONVERT_SUCCESS, kEmptyPlan},
        {"FSX reader on an FS9 plan fails", INPUT_FSX, fs9, CONVERT_READ_ERROR, ""},
        {"FSX reader on an empty file fails", INPUT_FSX, "", CONVERT_READ_ERROR, ""},
        {"X-Plane reader on a short FSX plan reads an empty plan", INPUT_XPLANE, fsx, CONVERT_SUCCESS, kEmptyPlan},
        {"X-Plane reader, file removed", INPUT_XPLANE, "<missing>", CONVERT_READ_ERROR, ""},
        {"X-Plane 11/12 reader on a version-3 plan fails", INPUT_XPLANE11, "I\n3 version\n1\n1\n1 KSEA 0 47 -122\n",
         CONVERT_READ_ERROR, ""},
        {"FS9 reader, file replaced by a folder", INPUT_FS9, "<folder>", CONVERT_READ_ERROR, ""},
        {"FSX reader, file replaced by a folder", INPUT_FSX, "<folder>", CONVERT_READ_ERROR, ""},
        {"input now not a plan at all", INPUT_INVALID, fs9, CONVERT_READ_ERROR, ""},
        {"kind kept as a number no kind has", static_cast<InputKind>(9), fs9, CONVERT_READ_ERROR, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string input = dir.Path("input.pln");
        const std::string output = dir.Path("out.FP");
        std::filesystem::remove_all(input);
        if (row.content == "<folder>")
            std::filesystem::create_directory(input);
        else if (row.content != "<missing>")
            WriteFileBytes(input, row.content);
        WriteFileBytes(output, kEarlier);

        EXPECT_EQ(ConvertFlightPlan(row.nDetected, input, output), row.result);
        EXPECT_EQ(ReadFileBytes(output), row.result == CONVERT_SUCCESS ? row.output : std::string(kEarlier));
    }
}

// Whole conversions as both front ends run them: detection, its status line,
// the reader for the kind and the FP plan file, byte for byte. The same route
// in both X-Plane layouts, and plans saved as UTF-16, give the same file as
// the plan they were made from.
TEST(ConvertFlightPlan, SameRouteSameFile)
{
    const std::string fs9 = ReadFileBytes(SamplePath("EGLL-LFPG.pln"));
    CTempDir dir;
    WriteFileBytes(dir.Path("fs9-utf16le.pln"), Utf16(fs9));
    WriteFileBytes(dir.Path("fs9-utf16be.pln"), Utf16(fs9, true));
    struct Row {
        std::string input;
        const char* status;
        const char* expected;  // under tests/data
    };
    const Row rows[] = {
        {SamplePath("KSEA-KPDX.fms"), "X-Plane input flight plan file detected", "KSEA-KPDX.FP"},
        {SamplePath("KSEA-KPDX-xp11.fms"), "X-Plane 11/12 input flight plan file detected", "KSEA-KPDX.FP"},
        {TestDataPath("fsx_utf8_bom_crlf.pln"), "FSX input flight plan file detected", "expected_fsx_utf8_bom_crlf.FP"},
        {TestDataPath("fsx_utf16le_bom_crlf.pln"), "FSX input flight plan file detected", "expected_fsx_utf8_bom_crlf.FP"},
        {TestDataPath("fsx_utf16be_bom_crlf.pln"), "FSX input flight plan file detected", "expected_fsx_utf8_bom_crlf.FP"},
        {SamplePath("EGLL-LFPG.pln"), "FS9 input flight plan file detected", "expected_EGLL-LFPG.FP"},
        {dir.Path("fs9-utf16le.pln"), "FS9 input flight plan file detected", "expected_EGLL-LFPG.FP"},
        {dir.Path("fs9-utf16be.pln"), "FS9 input flight plan file detected", "expected_EGLL-LFPG.FP"},
        // One route as an FSX plan and as each planner saves it.
        {SamplePath("KSEA-KPDX-fsx.pln"), "FSX input flight plan file detected", "expected_KSEA-KPDX-fsx.FP"},
        {TestDataPath("lnm_KSEA-KPDX.lnmpln"), "Little Navmap input flight plan file detected",
         "expected_KSEA-KPDX-fsx.FP"},
        {TestDataPath("lnm_KSEA-KPDX_utf8_bom.lnmpln"), "Little Navmap input flight plan file detected",
         "expected_KSEA-KPDX-fsx.FP"},
        {TestDataPath("garmin_KSEA-KPDX.fpl"), "Garmin FPL input flight plan file detected", "expected_KSEA-KPDX-fsx.FP"},
        {TestDataPath("garmin_KSEA-KPDX_utf8_bom.fpl"), "Garmin FPL input flight plan file detected",
         "expected_KSEA-KPDX-fsx.FP"},
        {TestDataPath("garmin_KSEA-KPDX_utf16le_bom.fpl"), "Garmin FPL input flight plan file detected",
         "expected_KSEA-KPDX-fsx.FP"},
        {TestDataPath("ofp_KSEA-KPDX.xml"), "OFP input flight plan file detected", "expected_KSEA-KPDX-fsx.FP"},
        {TestDataPath("ofp_KSEA-KPDX.json"), "OFP input flight plan file detected", "expected_KSEA-KPDX-fsx.FP"},
        {TestDataPath("ofp_KSEA-KPDX_navlog_list.json"), "OFP input flight plan file detected",
         "expected_KSEA-KPDX-fsx.FP"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        const InputKind nKind = DetectInputKind(row.input);
        EXPECT_STREQ(InputStatusText(nKind), row.status);
        const std::string output = dir.Path("out.FP");
        std::string reason;
        ASSERT_EQ(ConvertFlightPlan(nKind, row.input, output, &reason), CONVERT_SUCCESS) << reason;
        EXPECT_EQ(ReadFileBytes(output), ReadTestData(row.expected));
    }
}

// Plans that real tools write: a glider task whose entries have runs of
// blanks between fields, and an X-Plane 11/12 plan whose count was left above
// the entries it lists, from its departure to its destination. The warning
// comes out beside "Success!".
TEST(ConvertFlightPlan, PlansOfPlanningTools)
{
    CTempDir dir;
    const struct {
        const char* input;  // under tests/data
        ConvertResult result;
        const char* warning;
        const char* expected;  // a line of the FP file
    } rows[] = {
        {"xplane_entries_with_blank_runs.fms", CONVERT_SUCCESS, "",
         "\t\t\t\t<Latitude>40.686886</Latitude>\r\n\t\t\t\t<Longitude>-75.930634</Longitude>\r\n"},
        {"xplane11_numenr_above_entries.fms", CONVERT_SUCCESS,
         "NUMENR announces 11 entries, the route ends at the destination after 9",
         "\t<DestinationAirport>KLVK</DestinationAirport>\r\n"},
        {"lnm_KSEA-KPDX.lnmpln", CONVERT_SUCCESS,
         "the departure SUMMA2 with the transition SEA from runway 16L, the arrival HHOOD4 and the ILS approach I10R "
         "are not in the FP file",
         "\t<OriginAirport>KSEA</OriginAirport>\r\n"},
        {"ofp_KSEA-KPDX.json", CONVERT_SUCCESS, "", "\t\t\t\t<Name>OLM</Name>\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.input);
        const std::string input = TestDataPath(row.input);
        const std::string output = dir.Path("out.FP");
        std::string reason;
        std::string warning = "unchanged";
        ASSERT_EQ(ConvertFlightPlan(DetectInputKind(input), input, output, &reason, &warning), row.result) << reason;
        EXPECT_EQ(warning, row.warning);
        EXPECT_NE(ReadFileBytes(output).find(row.expected), std::string::npos) << ReadFileBytes(output);
    }

    // The same plan cut after an entry that does not close the route: refused.
    std::string cut = ReadFileBytes(TestDataPath("xplane11_numenr_above_entries.fms"));
    cut.resize(cut.rfind("1 KLVK ADES"));
    WriteFileBytes(dir.Path("cut.fms"), cut);
    std::string reason;
    std::string warning = "unchanged";
    EXPECT_EQ(ConvertFlightPlan(INPUT_XPLANE11, dir.Path("cut.fms"), dir.Path("cut.FP"), &reason, &warning),
              CONVERT_READ_ERROR);
    EXPECT_EQ(reason, "line 14: the file ends after 8 of the 11 entries that NUMENR on line 6 announces; it may be "
                      "cut short");
    EXPECT_FALSE(std::filesystem::exists(dir.Path("cut.FP")));
}

// A plan of any kind without a single waypoint converts to an FP file
// without legs, and the warning says so.
TEST(ConvertFlightPlan, AnEmptyRouteIsTold)
{
    CTempDir dir;
    const struct {
        const char* name;
        const char* content;
    } rows[] = {
        {"fs9.pln", "[flightplan]\r\ndeparture_id=ABCD\r\ndestination_id=WXYZ\r\n"},
        {"fsx.pln", "<?xml version=\"1.0\"?>\n<SimBase.Document Type=\"AceXML\" version=\"1,0\">\n"
                    "<FlightPlan.FlightPlan><DepartureID>ABCD</DepartureID><DestinationID>WXYZ</DestinationID>"
                    "</FlightPlan.FlightPlan></SimBase.Document>\n"},
        {"xplane.fms", "I\n3 version\n1\n0\n"},
        {"xplane11.fms", "I\n1100 Version\nADEP ABCD\nADES WXYZ\nNUMENR 0\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string input = dir.Path(row.name);
        WriteFileBytes(input, row.content);
        std::string reason;
        std::string warning;
        ASSERT_EQ(ConvertFlightPlan(DetectInputKind(input), input, dir.Path("out.FP"), &reason, &warning),
                  CONVERT_SUCCESS)
            << reason;
        EXPECT_EQ(warning, kNoRouteWarning);
        EXPECT_EQ(warning, "the plan has no waypoints, so the FP file holds no route");
        EXPECT_NE(ReadFileBytes(dir.Path("out.FP")).find("<LEGS>\r\n\t\t</LEGS>"), std::string::npos)
            << ReadFileBytes(dir.Path("out.FP"));
    }
}

// One opening of the input for its kind and its plan: the same kind as
// DetectInputKind, the same plan as the reader for that kind on the path, the
// same reason as DescribeRefusedInput for a file that is no plan. Plans past
// the first block read show that the reader starts again at the top.
TEST(ReadInputPlan, KindPlanAndReasonFromOneOpening)
{
    CTempDir dir;
    std::string longFs9 = "[flightplan]\r\ndeparture_id=ABCD\r\ndestination_id=WXYZ\r\n";
    for (int i = 0; longFs9.size() < 200000; ++i)
        longFs9 += "waypoint." + std::to_string(i) + "=ABCD, A, N51* 28.65', W000* 27.70', +000083.00,\r\n";
    WriteFileBytes(dir.Path("long.pln"), longFs9);
    WriteFileBytes(dir.Path("long-utf16.pln"), Utf16(longFs9));
    WriteFileBytes(dir.Path("empty.pln"), "");
    WriteFileBytes(dir.Path("utf16-xplane.fms"), Utf16("I\n3 version\n1\n1\n1 KSEA 0 47 -122\n"));
    WriteFileBytes(dir.Path("stopped.pln"), "[flightplan]\r\nwaypoint.0=A, V, N1* 30'\r\n");
    std::filesystem::create_directory(dir.Path("folder.pln"));
    const std::string inputs[] = {
        SamplePath("EGLL-LFPG.pln"),
        SamplePath("KSEA-KPDX-fsx.pln"),
        SamplePath("KSEA-KPDX.fms"),
        SamplePath("KSEA-KPDX-xp11.fms"),
        TestDataPath("xplane11_numenr_above_entries.fms"),
        TestDataPath("fsx_utf16be_bom_crlf.pln"),
        dir.Path("long.pln"),
        dir.Path("long-utf16.pln"),
        dir.Path("empty.pln"),
        dir.Path("utf16-xplane.fms"),
        dir.Path("stopped.pln"),
        dir.Path("folder.pln"),
        dir.Path("missing.pln"),
    };
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        const InputKind nDetected = DetectInputKind(input);
        CFlightPlan expected;
        std::string expectedReason;
        std::string expectedWarning;
        const bool bExpected = ReadFlightPlan(nDetected, expected, input, &expectedReason, &expectedWarning);

        InputKind nKind = INPUT_NONE;
        CFlightPlan plan;
        std::string reason;
        std::string warning = "unchanged";
        EXPECT_EQ(ReadInputPlan(input, nKind, plan, &reason, &warning), bExpected);
        EXPECT_EQ(nKind, nDetected);
        EXPECT_EQ(reason, bExpected ? "" : expectedReason);
        EXPECT_EQ(warning, expectedWarning);
        if (nDetected == INPUT_INVALID) {
            EXPECT_EQ(reason, DescribeRefusedInput(input));
        }
        if (bExpected) {
            std::ostringstream expectedText;
            std::ostringstream text;
            EXPECT_TRUE(WriteOutputPlan(expected, expectedText));
            EXPECT_TRUE(WriteOutputPlan(plan, text));
            EXPECT_EQ(text.str(), expectedText.str());
            EXPECT_GT(plan.m_waypoints.size(), 0u);
        }
    }
    // Without places for the reason and the warning, the same answer.
    InputKind nKind = INPUT_NONE;
    CFlightPlan plan;
    EXPECT_FALSE(ReadInputPlan(dir.Path("empty.pln"), nKind, plan));
    EXPECT_EQ(nKind, INPUT_INVALID);
    EXPECT_TRUE(ReadInputPlan(dir.Path("long.pln"), nKind, plan));
    EXPECT_EQ(nKind, INPUT_FS9);
}

}  // namespace

namespace {

// One warning names everything the FP file leaves out, as a sentence.
TEST(LeftOutWarning, ListsWhatIsLeftOut)
{
    struct {
        std::vector<std::string> leftOut;
        const char* warning;
    } const rows[] = {
        {{}, ""},
        {{"the arrival BETO1A"}, "the arrival BETO1A is not in the FP file"},
        {{"the departure ANEK3F from runway 25C", "the arrival BETO1A"},
         "the departure ANEK3F from runway 25C and the arrival BETO1A are not in the FP file"},
        {{"the departure ANEK3F from runway 25C", "the arrival BETO1A", "the RNAV approach 26L"},
         "the departure ANEK3F from runway 25C, the arrival BETO1A and the RNAV approach 26L are not in the FP file"},
    };
    for (const auto& row : rows) {
        CFlightPlan plan;
        plan.m_leftOut = row.leftOut;
        EXPECT_EQ(LeftOutWarning(plan), row.warning);
    }
}

}  // namespace

namespace {

// A read given a stop flag: read as without one while it is down, stopped
// before a block of the file is read once it is up, by both calls.
TEST(ReadFlightPlan, StopsWhenItsFlagIsUp)
{
    const struct {
        const char* sample;
        InputKind nKind;
    } rows[] = {
        {"EGLL-LFPG.pln", INPUT_FS9},
        {"KSEA-KPDX-fsx.pln", INPUT_FSX},
        {"KSEA-KPDX.fms", INPUT_XPLANE},
        {"KSEA-KPDX-xp11.fms", INPUT_XPLANE11},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sample);
        const std::string path = SamplePath(row.sample);
        CFlightPlan unstopped;
        ASSERT_TRUE(ReadFlightPlan(row.nKind, unstopped, path));
        for (const bool bStop : {false, true}) {
            SCOPED_TRACE(bStop ? "flag up" : "flag down");
            const std::atomic<bool> flag{bStop};
            CFlightPlan plan;
            std::string reason;
            EXPECT_EQ(ReadFlightPlan(row.nKind, plan, path, &reason, nullptr, nullptr, &flag), !bStop);
            EXPECT_EQ(reason, bStop ? kReadStoppedText : "");
            if (!bStop) {
                EXPECT_EQ(plan.m_waypoints.size(), unstopped.m_waypoints.size());
            }

            InputKind nKind = INPUT_NONE;
            CFlightPlan detected;
            reason.clear();
            EXPECT_EQ(ReadInputPlan(path, nKind, detected, &reason, nullptr, nullptr, &flag), !bStop);
            EXPECT_EQ(reason, bStop ? kReadStoppedText : "");
        }
    }
    // What is not read keeps its reason.
    const std::atomic<bool> flag{false};
    std::string reason, expected;
    CFlightPlan plan;
    EXPECT_FALSE(ReadFlightPlan(INPUT_FS9, plan, "/no/such/plan.pln", &expected));
    EXPECT_FALSE(ReadFlightPlan(INPUT_FS9, plan, "/no/such/plan.pln", &reason, nullptr, nullptr, &flag));
    EXPECT_EQ(reason, expected);
    EXPECT_FALSE(reason.empty());
}

}  // namespace
