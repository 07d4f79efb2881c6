// routemill-convert on the planners' own files: Little Navmap, Garmin FPL, OFP.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RunConvert.h"
#include "TestFiles.h"

namespace {

// The converter's first standard output line for each format. The tests compare standard output
// whole, so any change of wording here or in the converter fails them.
constexpr char kLnmDetected[] = "Little Navmap input flight plan file detected";
constexpr char kFplDetected[] = "Garmin FPL input flight plan file detected";
constexpr char kOfpDetected[] = "OFP input flight plan file detected";

class PlannersCli : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so the two tests do not share a folder, but the
    // rows looped over inside one test do.
    CTempDir m_dir;
};

// The same route as the FSX sample, as each planner saves it: the same FP file.
TEST_F(PlannersCli, SameRouteAsTheFsxPlan)
{
    // The expected FP file is the FSX one, which has no place for these procedures, so the
    // converter must name what it leaves out. Only the Little Navmap rows expect this.
    const std::string lnmWarning = "the departure SUMMA2 with the transition SEA from runway 16L, the arrival HHOOD4 "
                                   "and the ILS approach I10R are not in the FP file";
    struct {
        const char* input;  // under tests/data
        const char* detected;
        // Without the "routemill-convert: <input>: warning: " prefix, which the loop adds. Empty
        // means that standard error must be empty too.
        std::string warning;
    } const rows[] = {
        {"lnm_KSEA-KPDX.lnmpln", kLnmDetected, lnmWarning},
        {"lnm_KSEA-KPDX_utf8_bom.lnmpln", kLnmDetected, lnmWarning},
        {"garmin_KSEA-KPDX.fpl", kFplDetected, ""},
        {"garmin_KSEA-KPDX_utf8_bom.fpl", kFplDetected, ""},
        {"garmin_KSEA-KPDX_utf16le_bom.fpl", kFplDetected, ""},
        {"ofp_KSEA-KPDX.xml", kOfpDetected, ""},
        {"ofp_KSEA-KPDX.json", kOfpDetected, ""},
        {"ofp_KSEA-KPDX_navlog_list.json", kOfpDetected, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.input);
        const std::string input = TestDataPath(row.input);
        // One name for every row, so each run after the first finds an out.FP already there and
        // must still succeed.
        const std::string output = m_dir.Path("out.FP");
        const CConvertRun run = RunConvert({input, output});
        EXPECT_EQ(run.nExitStatus, 0);
        EXPECT_EQ(run.strOut, Lines({row.detected, kSuccess}));
        EXPECT_EQ(run.strErr, row.warning.empty() ? std::string()
                                                  : Lines({"routemill-convert: " + input + ": warning: " + row.warning}));
        EXPECT_EQ(ReadFileBytes(output), ReadTestData("expected_KSEA-KPDX-fsx.FP"));
    }
}

// A coordinate that cannot be read fails the read with its line and waypoint;
// another program's route is refused by what it is. Nothing is written.
TEST_F(PlannersCli, RefusedWithTheReason)
{
    struct {
        const char* name;
        std::string bytes;
        // The first standard output line. A plan with a bad coordinate is still recognised as its
        // format before the read fails, while the FlightGear route gets the "not a valid flight
        // plan file" line.
        const char* detected;
        const char* reason;
    } const rows[] = {
        {"Little Navmap latitude", "<?xml version=\"1.0\"?>\n<LittleNavmap><Flightplan><Waypoints>\n"
         "<Waypoint><Ident>SEA</Ident><Pos Lon=\"-122.3\" Lat=\"N47\"/></Waypoint>\n</Waypoints></Flightplan></LittleNavmap>\n",
         kLnmDetected, "line 3: waypoint 1 (\"SEA\"): the latitude \"N47\" is not a decimal number"},
        {"OFP fix longitude",
         "{\"origin\": {\"icao_code\": \"KSEA\", \"pos_lat\": \"47\", \"pos_long\": \"-122\"},\n"
         "\"destination\": {\"icao_code\": \"KPDX\", \"pos_lat\": \"45\", \"pos_long\": \"-122\"},\n"
         "\"navlog\": {\"fix\": [\n{\"ident\": \"OLM\", \"pos_lat\": \"46.9\", \"pos_long\": \"-1e2\"}]}}\n",
         kOfpDetected, "line 4: fix 1 (\"OLM\"): the longitude \"-1e2\" is not a decimal number"},
        {"FlightGear route", "<?xml version=\"1.0\"?>\n<PropertyList>\n<route>\n<wp n=\"0\"/>\n</route>\n</PropertyList>\n",
         "Input file selected is not a valid flight plan file", "a FlightGear route, not a plan Routemill reads"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // XML and JSON rows share this name, so the extension cannot tell the formats apart and
        // the content has to.
        const std::string input = m_dir.Path("in.plan");
        WriteFileBytes(input, row.bytes);
        const std::string output = m_dir.Path("out.FP");
        const CConvertRun run = RunConvert({input, output});
        EXPECT_EQ(run.nExitStatus, 1);
        EXPECT_EQ(run.strOut, Lines({row.detected, kReadError}));
        EXPECT_EQ(run.strErr, Lines({"routemill-convert: " + input + ": " + row.reason}));
        // No row may leave an output, so a file found here comes from a run that should have
        // written nothing.
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

}  // namespace
