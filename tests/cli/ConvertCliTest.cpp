#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "RunConvert.h"
#include "TestFiles.h"

namespace {

class ConvertCli : public ::testing::Test {
protected:
    CTempDir m_dir;
};

TEST_F(ConvertCli, ConvertsAnXPlanePlanByteForByte)
{
    const std::string output = m_dir.Path("out.FP");
    const CConvertRun run = RunConvert({TestDataPath("xplane_worked_example.fms"), output});
    EXPECT_EQ(run.nExitStatus, 0);
    EXPECT_EQ(run.strOut, Lines({kXPlaneDetected, kSuccess}));
    EXPECT_EQ(run.strErr, "");
    EXPECT_EQ(ReadFileBytes(output), ReadTestData("xplane_worked_example.FP"));
}

TEST_F(ConvertCli, SameBytesUnderACommaDecimalLocale)
{
    const std::string output = m_dir.Path("out.FP");
    const CConvertRun run = RunConvert({TestDataPath("xplane_worked_example.fms"), output},
                                       {"LC_ALL=de_DE.UTF-8", "LANG=de_DE.UTF-8"});
    EXPECT_EQ(run.nExitStatus, 0);
    EXPECT_EQ(ReadFileBytes(output), ReadTestData("xplane_worked_example.FP"));
}

TEST_F(ConvertCli, ReplacesAnEarlierOutput)
{
    const std::string output = m_dir.Path("out.FP");
    WriteFileBytes(output, std::string(10000, 'x'));
    EXPECT_EQ(RunConvert({TestDataPath("xplane_worked_example.fms"), output}).nExitStatus, 0);
    EXPECT_EQ(ReadFileBytes(output), ReadTestData("xplane_worked_example.FP"));
}

TEST_F(ConvertCli, ConvertsTheBundledSamples)
{
    for (const auto& entry : std::filesystem::directory_iterator(ROUTEMILL_SAMPLES)) {
        SCOPED_TRACE(entry.path().string());
        const std::string output = m_dir.Path(entry.path().stem().string() + ".FP");
        const CConvertRun run = RunConvert({entry.path().string(), output});
        EXPECT_EQ(run.nExitStatus, 0) << run.strOut;
        EXPECT_TRUE(run.strOut.ends_with(Lines({kSuccess})));
        EXPECT_TRUE(ReadFileBytes(output).starts_with("<FLIGHTPLAN>\r\n"));
    }
}

// Inputs that cannot be read: reading error, and the output neither created
// nor changed.
TEST_F(ConvertCli, ReadingErrorsLeaveTheOutputAlone)
{
    WriteFileBytes(m_dir.Path("text.txt"), "hello\n");
    std::filesystem::create_directory(m_dir.Path("folder"));
    struct Row {
        const char* name;
        std::string input;
    };
    const Row rows[] = {
        {"missing input", m_dir.Path("missing.fms")},
        {"not a flight plan", m_dir.Path("text.txt")},
        {"a directory", m_dir.Path("folder")},
        {"empty path", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string output = m_dir.Path("new.FP");
        CConvertRun run = RunConvert({row.input, output});
        EXPECT_EQ(run.nExitStatus, 1);
        EXPECT_EQ(run.strOut, Lines({kInvalid, kReadError}));
        EXPECT_FALSE(std::filesystem::exists(output));

        const std::string earlier = m_dir.Path("earlier.FP");
        WriteFileBytes(earlier, "earlier content");
        run = RunConvert({row.input, earlier});
        EXPECT_EQ(run.nExitStatus, 1);
        EXPECT_EQ(ReadFileBytes(earlier), "earlier content");
    }
}

// As root, the converter runs as another user, to whom permission bits apply.
TEST_F(ConvertCli, AnUnreadableInputIsAReadingError)
{
    const std::string input = m_dir.Path("locked.fms");
    WriteFileBytes(input, ReadTestData("xplane_worked_example.fms"));
    std::filesystem::permissions(input, std::filesystem::perms::none);
    CRunOptions options;
    if (::geteuid() == 0) {
        std::filesystem::permissions(m_dir.Path(""), std::filesystem::perms::all);
        options.nUid = 65534;
    }
    const CConvertRun run = RunConvert({input, m_dir.Path("out.FP")}, options);
    EXPECT_EQ(run.nExitStatus, 1);
    EXPECT_EQ(run.strOut, Lines({kInvalid, kReadError}));
    EXPECT_EQ(run.strErr, "routemill-convert: " + input + ": Permission denied\n");
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path("out.FP")));
}

TEST_F(ConvertCli, AFullDiskIsAConvertingError)
{
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "/dev/full not available";
    const CConvertRun run = RunConvert({TestDataPath("xplane_worked_example.fms"), "/dev/full"});
    EXPECT_EQ(run.nExitStatus, 2);
    EXPECT_EQ(run.strOut, Lines({kXPlaneDetected, kWriteError}));
}

TEST_F(ConvertCli, AnUnwritableOutputKeepsTheEarlierFile)
{
    const std::string output = m_dir.Path("missing-folder/out.FP");
    CConvertRun run = RunConvert({TestDataPath("xplane_worked_example.fms"), output});
    EXPECT_EQ(run.nExitStatus, 2);
    EXPECT_EQ(run.strOut, Lines({kXPlaneDetected, kWriteError}));
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(ConvertCli, Usage)
{
    struct Row {
        const char* name;
        std::vector<std::string> args;
        int nExitStatus;
    };
    const Row rows[] = {
        {"no arguments", {}, 64},
        {"one argument", {"in.fms"}, 64},
        {"three arguments", {"a", "b", "c"}, 64},
        {"help", {"--help"}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CConvertRun run = RunConvert(row.args);
        EXPECT_EQ(run.nExitStatus, row.nExitStatus);
        const std::string& usage = row.nExitStatus == 0 ? run.strOut : run.strErr;
        EXPECT_NE(usage.find("Usage: routemill-convert INPUT OUTPUT\n"), std::string::npos) << usage;
    }
}

}  // namespace
