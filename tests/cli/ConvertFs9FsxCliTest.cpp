/*
 * Converts FS9 and FSX plans through the command line and checks both outcomes. Good plans must
 * give the expected output file byte for byte, or the expected waypoint, along with the line for
 * the detected kind and the success line. Damaged plans must still be recognised by kind, then end
 * in a reading error with status 1 and leave the output path as it was. Each test writes into the
 * m_dir of its fixture and runs the converter with RunConvert.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RunConvert.h"
#include "TestFiles.h"

namespace {

class ConvertFs9FsxCli : public ::testing::Test {
protected:
    CTempDir m_dir;
};

// Whole output files, compared with files whose coordinates were worked out
// by hand from the plans' degree, minute and second texts.
TEST_F(ConvertFs9FsxCli, ConvertsByteForByte)
{
    // The rows cover both kinds of plan and differ in line ends, byte-order mark and the way
    // degrees are written, which must not show in the output.
    struct {
        const char* name;
        std::string input;
        const char* detected;
        const char* expectedFile;
    } const rows[] = {
        {"FS9 sample, CR LF, long-form waypoints", SamplePath("EGLL-LFPG.pln"), kFs9Detected, "expected_EGLL-LFPG.FP"},
        {"FSX sample, UTF-8 degree signs", SamplePath("KSEA-KPDX-fsx.pln"), kFsxDetected, "expected_KSEA-KPDX-fsx.FP"},
        {"FSX with byte-order mark and CR LF", TestDataPath("fsx_utf8_bom_crlf.pln"), kFsxDetected,
         "expected_fsx_utf8_bom_crlf.FP"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row writes over the file of the row before, so the comparison also needs the
        // earlier plan to be fully replaced.
        const std::string output = m_dir.Path("out.FP");
        const CConvertRun run = RunConvert({row.input, output});
        EXPECT_EQ(run.nExitStatus, 0);
        EXPECT_EQ(run.strOut, Lines({row.detected, kSuccess}));
        EXPECT_EQ(run.strErr, "");
        EXPECT_EQ(ReadFileBytes(output), ReadTestData(row.expectedFile));
    }
}

// The first line alone decides the kind, so a description far longer than
// any line buffer comes after it and must not break the plan.
TEST_F(ConvertFs9FsxCli, Fs9PlanWithAVeryLongLine)
{
    const std::string input = m_dir.Path("long.pln");
    // The description line is 5012 characters long before its CR LF. The ids and the waypoint come
    // after it, so they are found only if reading carries on correctly behind it.
    WriteFileBytes(input, "[flightplan]\r\n"
                          "description=" + std::string(5000, 'x') + "\r\n"
                          "departure_id=ABCD\r\n"
                          "destination_id=WXYZ\r\n"
                          "waypoint.0=, ABCD, , ABCD, A, N1* 30', E2* 15', +000000.00,\r\n");
    const std::string output = m_dir.Path("out.FP");
    const CConvertRun run = RunConvert({input, output});
    EXPECT_EQ(run.nExitStatus, 0);
    EXPECT_EQ(run.strOut, Lines({kFs9Detected, kSuccess}));
    const std::string written = ReadFileBytes(output);
    // Minutes are sixtieths of a degree: N1* 30' is 1 + 30/60 = 1.500000 and E2* 15' is 2 + 15/60
    // = 2.250000. The four lines are searched as one block, so they must belong together and keep
    // this order.
    EXPECT_NE(written.find("\t\t\t\t<Name>ABCD</Name>\r\n"
                           "\t\t\t\t<Type>Normal</Type>\r\n"
                           "\t\t\t\t<Latitude>1.500000</Latitude>\r\n"
                           "\t\t\t\t<Longitude>2.250000</Longitude>\r\n"),
              std::string::npos);
}

// Detected as FS9 or FSX, then refused by the reader: exit status 1, the
// reading error, and no output written or changed.
TEST_F(ConvertFs9FsxCli, ReaderFailureLeavesTheOutputAlone)
{
    // Each row breaks one thing after a first line that is enough to settle the kind. In the first
    // row waypoint.0 is sound and only waypoint.1 lacks its degree marker, so one bad waypoint
    // refuses the whole plan rather than being skipped.
    struct {
        const char* name;
        std::string bytes;
        const char* detected;
    } const rows[] = {
        {"FS9 waypoint without a degree marker",
         "[flightplan]\r\ndeparture_id=ABCD\r\nwaypoint.0=, A, , A, V, N1* 30', E2* 15', +0,\r\n"
         "waypoint.1=, B, , B, V, N1 30', E2 15', +0,\r\n",
         kFs9Detected},
        {"FS9 waypoint of three fields", "[flightplan]\r\nwaypoint.0=A, V, N1* 30'\r\n", kFs9Detected},
        {"FSX waypoint without WorldPosition",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<SimBase.Document><FlightPlan.FlightPlan>"
         "<DepartureID>ABCD</DepartureID><DestinationID>WXYZ</DestinationID>"
         "<ATCWaypoint id=\"A\"><ATCWaypointType>Intersection</ATCWaypointType></ATCWaypoint>"
         "</FlightPlan.FlightPlan></SimBase.Document>\r\n",
         kFsxDetected},
        {"FSX position in decimal degrees",
         "<?xml version=\"1.0\"?>\n<SimBase.Document><FlightPlan.FlightPlan>"
         "<DepartureID>ABCD</DepartureID><DestinationID>WXYZ</DestinationID>"
         "<ATCWaypoint id=\"A\"><WorldPosition>47.5,-122.25,+0</WorldPosition></ATCWaypoint>"
         "</FlightPlan.FlightPlan></SimBase.Document>\n",
         kFsxDetected},
        {"FSX without DestinationID",
         "<?xml version=\"1.0\"?>\n<SimBase.Document><FlightPlan.FlightPlan>"
         "<DepartureID>ABCD</DepartureID></FlightPlan.FlightPlan></SimBase.Document>\n",
         kFsxDetected},
        {"FSX malformed XML", "<?xml version=\"1.0\"?>\n<SimBase.Document><FlightPlan.FlightPlan>\n", kFsxDetected},
    };
    // Shaped like a real output file, so only the comparison of all its bytes, not a look at its
    // first line, can tell that it was left alone.
    const std::string earlier = "<FLIGHTPLAN>\r\n\tearlier output\r\n</FLIGHTPLAN>\r\n";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string input = m_dir.Path("in.pln");
        WriteFileBytes(input, row.bytes);

        const std::string existing = m_dir.Path("existing.FP");
        WriteFileBytes(existing, earlier);
        CConvertRun run = RunConvert({input, existing});
        EXPECT_EQ(run.nExitStatus, 1);
        // The line for the detected kind comes first, where an input of no known kind would give
        // kInvalid. This shows that the failure came from the reader and not from detection.
        EXPECT_EQ(run.strOut, Lines({row.detected, kReadError}));
        EXPECT_EQ(ReadFileBytes(existing), earlier);

        // The same input again with no file at the output path: the first run shows that nothing
        // is changed, this one that nothing is created. The name can serve all rows because none
        // of them may leave a file there.
        const std::string missing = m_dir.Path("missing.FP");
        run = RunConvert({input, missing});
        EXPECT_EQ(run.nExitStatus, 1);
        EXPECT_EQ(run.strOut, Lines({row.detected, kReadError}));
        EXPECT_FALSE(std::filesystem::exists(missing));
    }
}

}  // namespace
