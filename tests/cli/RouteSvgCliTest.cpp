#include <gtest/gtest.h>

#include <filesystem>

#include "RunConvert.h"
#include "TestFiles.h"

namespace {

class RouteSvgCli : public ::testing::Test {
protected:
    CTempDir m_dir;
};

const char kPlanAtZero[] =
    "I\n3 version\n1\n3\n"
    "1 EGLL 0 51.477500 -0.461389\n"
    "11 DVR 0 0.000000 0.000000\n"
    "1 LFPG 0 49.009700 2.547778\n";

TEST_F(RouteSvgCli, DrawsThePictureBesideTheConversion)
{
    const std::string output = m_dir.Path("out.FP");
    const std::string picture = m_dir.Path("route.svg");
    const CConvertRun run = RunConvert({"--svg", picture, TestDataPath("xplane_worked_example.fms"), output});
    EXPECT_EQ(run.nExitStatus, 0);
    EXPECT_EQ(run.strOut, Lines({kXPlaneDetected, kSuccess}));
    EXPECT_EQ(run.strErr, "");
    EXPECT_EQ(ReadFileBytes(output), ReadTestData("xplane_worked_example.FP"));
    const std::string strSvg = ReadFileBytes(picture);
    EXPECT_EQ(strSvg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
    EXPECT_NE(strSvg.find("</svg>\n"), std::string::npos);
}

// A finding warns on standard error, once, with a picture or without, and
// changes neither the output nor the exit status.
TEST_F(RouteSvgCli, FindingsAreWarnings)
{
    const std::string input = m_dir.Path("zero.fms");
    WriteFileBytes(input, kPlanAtZero);
    const std::string picture = m_dir.Path("route.svg");
    const std::string warning = "routemill-convert: " + input + ": warning: waypoint 2 (DVR) is at 0°, 0°: a missing position?\n";
    CConvertRun run = RunConvert({"--svg", picture, input, m_dir.Path("out.FP")});
    EXPECT_EQ(run.nExitStatus, 0);
    EXPECT_EQ(run.strOut, Lines({kXPlaneDetected, kSuccess}));
    EXPECT_EQ(run.strErr, warning);
    EXPECT_NE(ReadFileBytes(picture).find("Warning: waypoint 2 (DVR)"), std::string::npos);

    run = RunConvert({input, m_dir.Path("without-picture.FP")});
    EXPECT_EQ(run.nExitStatus, 0);
    EXPECT_EQ(run.strOut, Lines({kXPlaneDetected, kSuccess}));
    EXPECT_EQ(run.strErr, warning);
    EXPECT_EQ(ReadFileBytes(m_dir.Path("without-picture.FP")), ReadFileBytes(m_dir.Path("out.FP")));

    // In a batch each input's findings come with its conversion.
    const std::string dir = m_dir.Path("batch");
    std::filesystem::create_directory(dir);
    run = RunConvert({"-d", dir, input, TestDataPath("xplane_worked_example.fms")});
    EXPECT_EQ(run.nExitStatus, 0);
    EXPECT_EQ(run.strErr, warning + "routemill-convert: 2 converted, 0 refused, 0 not written\n");
}

TEST_F(RouteSvgCli, BatchDrawsNameDotSvgBesideEachOutput)
{
    const std::string input = m_dir.Path("zero.fms");
    WriteFileBytes(input, kPlanAtZero);
    const std::string dir = m_dir.Path("out");
    std::filesystem::create_directory(dir);
    const CConvertRun run = RunConvert({"-d", dir, "--svg", input, TestDataPath("xplane_worked_example.fms")});
    EXPECT_EQ(run.nExitStatus, 0);
    EXPECT_TRUE(std::filesystem::exists(dir + "/zero.FP"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/zero.svg"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/xplane_worked_example.svg"));
}

// An unreadable plan has no picture; a picture that cannot be saved is an
// output that could not be written.
TEST_F(RouteSvgCli, FailuresAndTheirStatus)
{
    const std::string picture = m_dir.Path("route.svg");
    const std::string input = m_dir.Path("bad.fms");
    WriteFileBytes(input, "not a flight plan\n");
    CConvertRun run = RunConvert({"--svg", picture, input, m_dir.Path("out.FP")});
    EXPECT_EQ(run.nExitStatus, 1);
    EXPECT_FALSE(std::filesystem::exists(picture));

    const std::string missingFolder = m_dir.Path("none/route.svg");
    run = RunConvert({"--svg", missingFolder, TestDataPath("xplane_worked_example.fms"), m_dir.Path("out.FP")});
    EXPECT_EQ(run.nExitStatus, 2);
    EXPECT_EQ(run.strOut, Lines({kXPlaneDetected, kSuccess}));
    EXPECT_EQ(run.strErr.rfind("routemill-convert: " + missingFolder + ": ", 0), 0u) << run.strErr;

    run = RunConvert({TestDataPath("xplane_worked_example.fms"), m_dir.Path("out.FP"), "--svg"});
    EXPECT_EQ(run.nExitStatus, 64);
}

}  // namespace
