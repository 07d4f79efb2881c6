/*
 * Runs the converter on files and folders whose names hold raw ESC and BEL bytes, and compares
 * what it prints with the same names spelled out as \x1B and \x07. The first test covers a batch,
 * from the result lines to the output's name on disk. The second covers single runs that fail on a
 * path or an option, and looks for a raw ESC anywhere on standard error.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "RunConvert.h"
#include "TestFiles.h"

namespace {

// Control characters in file and folder names reach the terminal escaped,
// on standard output and on standard error; the files keep their names.
class PrintedPaths : public ::testing::Test {
protected:
    CTempDir m_dir;
};

TEST_F(PrintedPaths, ABatchPrintsEveryPathEscaped)
{
    // The ESC sequences used here are ones a terminal acts on: [2J clears the screen, ]0; up to
    // BEL sets the window title and [31m turns the text red.
    const std::string out = m_dir.Path("out\x1B[2J");
    std::filesystem::create_directory(out);
    WriteFileBytes(m_dir.Path("evil\x1B]0;PWNED\a.fms"), ReadTestData("xplane_worked_example.fms"));
    WriteFileBytes(m_dir.Path("red\x1B[31m.txt"), "hello\n");
    const CConvertRun run =
        RunConvert({"-d", out, m_dir.Path("evil\x1B]0;PWNED\a.fms"), m_dir.Path("red\x1B[31m.txt")});

    EXPECT_EQ(run.nExitStatus, 1);
    // The doubled backslash makes the four visible characters \x1B, not the byte. The \a in the
    // file name is byte 7, so it is expected as \x07. In a batch each standard output line starts
    // with its input's path, hence the prefixes.
    const std::string p1 = m_dir.Path("evil\\x1B]0;PWNED\\x07.fms") + ": ", p2 = m_dir.Path("red\\x1B[31m.txt") + ": ";
    EXPECT_EQ(run.strOut, Lines({p1 + kXPlaneDetected, p1 + kSuccess, p2 + kInvalid, p2 + kReadError}));
    // The inputs report in the order given, and the count line comes last. One refused input is
    // enough for status 1, though the other was converted.
    EXPECT_EQ(run.strErr, WarningLine(m_dir.Path("evil\\x1B]0;PWNED\\x07.fms")) + "routemill-convert: " +
                              m_dir.Path("red\\x1B[31m.txt")
                              + ": not an FS9, FSX or X-Plane plan (the first line is \"hello\")\n"
                                "routemill-convert: 1 converted, 1 refused, 0 not written\n");
    // Raw bytes again: the output takes the input's name with .FP, and escaping must not leak into
    // the name on disk.
    EXPECT_EQ(ReadFileBytes(out + "/evil\x1B]0;PWNED\a.FP"), ReadTestData("xplane_worked_example.FP"));
}

TEST_F(PrintedPaths, EveryMessageThatNamesAPathEscapesIt)
{
    // A folder we may not write into: as root, the converter runs as nobody.
    const std::string locked = m_dir.Path("locked\x1B[2J");
    std::filesystem::create_directory(locked);
    // Read and enter, but no write, for the owner and for others. The owner bits stop an ordinary
    // user running the tests, the others bits apply to the user that root switches to.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec
                                             | std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    // The input in our own folder, which that user can enter: the checkout
    // may sit in a folder it cannot (/root).
    const std::string input = m_dir.Path("in.fms");
    WriteFileBytes(input, ReadTestData("xplane_worked_example.fms"));
    CRunOptions asUser;
    // Root may write whatever the permission bits say, so the save would succeed and the row would
    // fail. For any other user asUser keeps its defaults.
    if (::geteuid() == 0) {
        std::filesystem::permissions(m_dir.Path(""), std::filesystem::perms::all);
        asUser.nUid = 65534;
    }
    struct Row {
        const char* name;
        std::vector<std::string> args;
        CRunOptions options;
        int nExitStatus;
        // Only the start is compared, because the unknown option message goes on after "Try ".
        std::string strErrStart;
    };
    // Status 64 is for a command line that cannot be carried out, 2 for an output that cannot be
    // written. The second row has the folder's name twice in one message, in the output path and
    // in the reason, and both must be escaped.
    const Row rows[] = {
        {"a -d folder that is not there", {"-d", m_dir.Path("gone\x1B[2J"), TestDataPath("xplane_worked_example.fms")},
         {}, 64, "routemill-convert: " + m_dir.Path("gone\\x1B[2J") + ": not an existing folder\n"},
        {"a reason that names the output's folder", {input, locked + "/x.FP"},
         asUser, 2,
         WarningLine(input) + "routemill-convert: " + m_dir.Path("locked\\x1B[2J/x.FP") +
             ": Permission denied: cannot save in "
             + m_dir.Path("locked\\x1B[2J") + "\n"},
        {"an unknown option", {"--\x1B[2J"}, {}, 64, "routemill-convert: unknown option --\\x1B[2J\nTry "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CConvertRun run = RunConvert(row.args, row.options);
        EXPECT_EQ(run.nExitStatus, row.nExitStatus);
        EXPECT_TRUE(run.strErr.starts_with(row.strErrStart)) << run.strErr;
        // Covers the rest of the message too, which the comparison of its start leaves unchecked.
        EXPECT_EQ(run.strErr.find('\x1B'), std::string::npos) << run.strErr;
    }
}

}  // namespace
