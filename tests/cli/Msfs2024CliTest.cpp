// MSFS 2024 plans through routemill-convert: their waypoints placed from
// navigation data named with --navdata, the warnings and reasons it prints.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RunConvert.h"
#include "TestFiles.h"

namespace {

// Runs the converter as a child program on one plan that needs navigation data and compares exit
// status, both output streams and the files left behind. The fixture gives a run an environment
// whose home lies in the test's temporary folder, so the data a test names, or its absence,
// decides the outcome. One test converts with matching data, one goes through three ways of
// failing, one lists without converting. Expected texts are written out in full, so a reworded
// message in the converter must be changed here too.
const std::string kPlan = "msfs2024_EDDF-EDDM.pln";

class Msfs2024Cli : public ::testing::Test {
protected:
    // A home of its own: no data of this machine is found by itself.
    CRunOptions Options() const
    {
        // An empty XDG variable counts as unset, so the config and cache folders fall back to
        // .config and .cache under this HOME.
        return {{"HOME=" + m_dir.Path("home"), "XDG_CONFIG_HOME=", "XDG_CACHE_HOME=", "FG_ROOT="}};
    }

    // Tests here start the converter through this; calling RunConvert without Options() would let
    // data installed on the machine change the results.
    CConvertRun Run(std::vector<std::string> args) const { return RunConvert(args, Options()); }

    // One full stderr line. The path is spelt exactly as the tests pass the plan, because the
    // converter repeats it in its messages.
    std::string Warning(const std::string& strText) const
    {
        return "routemill-convert: " + TestDataPath(kPlan) + ": warning: " + strText + "\n";
    }

    CTempDir m_dir;
};

TEST_F(Msfs2024Cli, PlacedFromNamedDataWithItsWarnings)
{
    const std::string output = m_dir.Path("out.FP");
    const CConvertRun run =
        Run({"--navdata", TestDataPath("navdata/eddf-eddm/xplane12"), TestDataPath(kPlan), output});
    EXPECT_EQ(run.nExitStatus, 0) << run.strErr;
    EXPECT_EQ(run.strOut, Lines({kFsxDetected, kSuccess}));
    // The whole stream is compared, so the order of the three warnings counts and a further one
    // fails the test. \xC2\xB0 is the degree sign in UTF-8; the literal is split after it because
    // a hex escape would otherwise swallow the digits that follow.
    EXPECT_EQ(run.strErr,
              Warning("7 of 7 waypoints placed from X-Plane 12 navigation data (cycle 2401)") +
                  Warning("waypoint 3 (NEKLO, ED, intersection): 2 in the data, the one nearest the route taken "
                          "(N49\xC2\xB0" "48.0' E009\xC2\xB0" "18.0')") +
                  Warning("the departure ANEK3F from runway 25C, the arrival BETO1A and the RNAV approach 26L are "
                          "not in the FP file"));
    EXPECT_EQ(ReadFileBytes(output), ReadFileBytes(TestDataPath("expected_msfs2024_EDDF-EDDM.FP")));
}

// What cannot be placed is never guessed: the read fails, naming each point
// and the data searched, or where Routemill looked; no output is made.
TEST_F(Msfs2024Cli, WhatCannotBePlacedIsAReadingError)
{
    // navdata holds the arguments put before the plan; reason is the text expected right after the
    // plan's path on stderr. The second row passes no option and relies on the empty home.
    struct {
        const char* name;
        std::vector<std::string> navdata;
        std::string reason;
    } const rows[] = {
        {"points missing from the data",
         {"--navdata", TestDataPath("navdata/xplane12")},
         "waypoint 2 (CINDY, ED, intersection of EDDF) is not in the navigation data searched: X-Plane 12 (cycle "
         "2403); waypoint 3 (NEKLO, ED, intersection) is not in the navigation data searched: X-Plane 12 (cycle "
         "2403); waypoint 6 (MBG, ED, NDB) is not in the navigation data searched: X-Plane 12 (cycle 2403)"},
        {"no data at all",
         {},
         "no navigation data found: looked in ~/.x-plane/x-plane_install_12.txt, ~/.x-plane/x-plane_install_11.txt, "
         "~/.config/ABarthel/little_navmap_db"},
        {"a named path that holds no data",
         {"--navdata", TestDataPath("xplane_worked_example.fms")},
         TestDataPath("xplane_worked_example.fms") + ": is neither an X-Plane installation, a FlightGear data folder, "
                                                     "a Little Navmap database nor an X-Plane data file "
                                                     "(xplane_worked_example.fms is not X-Plane navigation data: its "
                                                     "version line names no data (a flight plan?))"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string output = m_dir.Path("never.FP");
        std::vector<std::string> args = row.navdata;
        args.insert(args.end(), {TestDataPath(kPlan), output});
        const CConvertRun run = Run(args);
        EXPECT_EQ(run.nExitStatus, 1);
        // The kind of plan is still reported, since it is recognised before the waypoints fail.
        EXPECT_EQ(run.strOut, Lines({kFsxDetected, kReadError}));
        const std::string prefix = "routemill-convert: " + TestDataPath(kPlan) + ": ";
        // Only the start of stderr is compared, so text after the reason is allowed. A shorter
        // stderr makes substr return less and the comparison fail.
        EXPECT_EQ(run.strErr.substr(0, prefix.size() + row.reason.size()), prefix + row.reason) << run.strErr;
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

// --list prints the waypoints as they would be written, and writes nothing.
TEST_F(Msfs2024Cli, ListPrintsTheWaypointsAndWritesNothing)
{
    const CConvertRun run = Run({"--list", "--navdata", TestDataPath("navdata/eddf-eddm/xplane12"), TestDataPath(kPlan)});
    EXPECT_EQ(run.nExitStatus, 0) << run.strErr;
    const std::string source = "  X-Plane 12 (cycle 2401)";
    // Leg is the distance from the waypoint before, so EDDF has none. For CINDY, 5.0' of latitude
    // is 5.0 nm and 13.8' of longitude at 50 degrees north about 8.9 nm, together 10.2.
    EXPECT_EQ(run.strOut,
              "Waypoint  Latitude   Longitude   Leg (nm)  Position from            Note\n"
              "EDDF      N50\xC2\xB0" "02.0'  E008\xC2\xB0" "34.2'          " + source + "\n" +
              "CINDY     N49\xC2\xB0" "57.0'  E008\xC2\xB0" "48.0'      10.2" + source + "\n" +
              "NEKLO     N49\xC2\xB0" "48.0'  E009\xC2\xB0" "18.0'      21.4" + source +
              "  2 in the data, the one nearest the route taken\n" +
              "FFM       N49\xC2\xB0" "36.0'  E009\xC2\xB0" "54.0'      26.3" + source + "\n" +
              "ROKIL     N49\xC2\xB0" "12.0'  E010\xC2\xB0" "30.0'      33.6" + source + "\n" +
              "MBG       N48\xC2\xB0" "48.0'  E011\xC2\xB0" "12.0'      36.6" + source + "\n" +
              "EDDM      N48\xC2\xB0" "21.2'  E011\xC2\xB0" "47.2'      35.5" + source + "\n");
    // Nothing beside the plan; only the index of the data in the cache folder of the home.
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path("")))
        EXPECT_EQ(entry.path().filename(), "home");

    // A plan with its own coordinates lists them as the plan's.
    const CConvertRun own = Run({"--list", TestDataPath("xplane_worked_example.fms")});
    EXPECT_EQ(own.nExitStatus, 0) << own.strErr;
    // The line break right after the source shows a row with an empty Note column.
    EXPECT_NE(own.strOut.find("  plan\n"), std::string::npos) << own.strOut;
}

}  // namespace
