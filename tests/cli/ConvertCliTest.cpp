/*
 * Runs the routemill-convert program on real files and checks what a user or script can see: exit
 * status, standard output, standard error and the files left behind. Each test prepares inputs in
 * its temporary folder, passes an argument list to RunConvert and compares the CConvertRun it gets
 * back with exact texts and fixture bytes. Table-driven tests do this once per row, so rows that
 * share a path rely on the state the row before left. Status 0 means converted, 1 an input that
 * could not be read, 2 an output that was not written, 64 a refused command line and 74 an
 * unwritable standard output.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "RunConvert.h"
#include "TestFiles.h"

namespace {

// googletest builds a new fixture object for each test, so every test has its own m_dir and no
// file made by one test can satisfy or upset another.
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
    // Its entry "11 ALPSE" has no coordinates: skipped, as ever, but said.
    EXPECT_EQ(run.strErr, WarningLine(TestDataPath("xplane_worked_example.fms")));
    // The bytes are compared whole, so a change in line endings, number formatting or element
    // order fails here even if the plan would still load.
    EXPECT_EQ(ReadFileBytes(output), ReadTestData("xplane_worked_example.FP"));
}

// German writes decimals with a comma. Number parsing or printing that followed the locale would
// stop at the point in 47.4 or write 47,4, and the output would no longer match the same fixture
// as in the test above.
TEST_F(ConvertCli, SameBytesUnderACommaDecimalLocale)
{
    const std::string output = m_dir.Path("out.FP");
    // LC_ALL takes precedence over LANG and the single LC_ variables, so a setting inherited from
    // the machine running the tests cannot undo the choice.
    const CConvertRun run = RunConvert({TestDataPath("xplane_worked_example.fms"), output},
                                       {"LC_ALL=de_DE.UTF-8", "LANG=de_DE.UTF-8"});
    EXPECT_EQ(run.nExitStatus, 0);
    EXPECT_EQ(ReadFileBytes(output), ReadTestData("xplane_worked_example.FP"));
}

// A count left too high by a planning tool, the route ending at its
// destination: converted, with a warning that does not change the status.
TEST_F(ConvertCli, AStaleEntryCountIsAWarning)
{
    const std::string input = TestDataPath("xplane11_numenr_above_entries.fms");
    const std::string output = m_dir.Path("out.FP");
    const CConvertRun run = RunConvert({input, output});
    EXPECT_EQ(run.nExitStatus, 0);
    EXPECT_EQ(run.strOut, Lines({kXPlane11Detected, kSuccess}));
    // The whole of standard error is compared, so exactly one warning is allowed. It gives both
    // numbers: 11 entries announced, 9 found up to the destination.
    EXPECT_EQ(run.strErr, "routemill-convert: " + input
                              + ": warning: NUMENR announces 11 entries, the route ends at the destination after 9\n");
    EXPECT_TRUE(std::filesystem::exists(output));
}

TEST_F(ConvertCli, ReplacesAnEarlierOutput)
{
    const std::string output = m_dir.Path("out.FP");
    // Filler that shares no content with a plan. If the converter wrote over the old file without
    // truncating it, any x beyond the new end would remain and the comparison below would fail.
    WriteFileBytes(output, std::string(10000, 'x'));
    EXPECT_EQ(RunConvert({TestDataPath("xplane_worked_example.fms"), output}).nExitStatus, 0);
    EXPECT_EQ(ReadFileBytes(output), ReadTestData("xplane_worked_example.FP"));
}

TEST_F(ConvertCli, ConvertsTheBundledSamples)
{
    for (const auto& entry : std::filesystem::directory_iterator(ROUTEMILL_SAMPLES)) {
        SCOPED_TRACE(entry.path().string());
        // stem() drops the folder and the last extension, so a sample a.fms is written as a.FP in
        // the temporary folder and the samples folder gets no output.
        const std::string output = m_dir.Path(entry.path().stem().string() + ".FP");
        const CConvertRun run = RunConvert({entry.path().string(), output});
        EXPECT_EQ(run.nExitStatus, 0) << run.strOut;
        // Only the last line is fixed, because the line before it names the detected format, which
        // differs between samples.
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
    // Four ways for a read to fail: no such file, a file with the wrong content, something that is
    // not a regular file, and an argument that is present but empty. The last still counts as
    // INPUT, so it gives a reading error and not the usage error.
    const Row rows[] = {
        {"missing input", m_dir.Path("missing.fms")},
        {"not a flight plan", m_dir.Path("text.txt")},
        {"a directory", m_dir.Path("folder")},
        {"empty path", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // All rows use this same name. That works because no row may create it, which the check
        // below confirms each time.
        const std::string output = m_dir.Path("new.FP");
        CConvertRun run = RunConvert({row.input, output});
        EXPECT_EQ(run.nExitStatus, 1);
        EXPECT_EQ(run.strOut, Lines({kInvalid, kReadError}));
        EXPECT_FALSE(std::filesystem::exists(output));

        // The second run starts with a file already in place. It catches a converter that opens or
        // truncates its output before it knows that the input can be read.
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
    // The content is a valid plan, so the permission bits are the one reason left for the read to
    // fail. It has to be written before the bits are cleared, since an ordinary user could not
    // open it afterwards.
    WriteFileBytes(input, ReadTestData("xplane_worked_example.fms"));
    std::filesystem::permissions(input, std::filesystem::perms::none);
    CRunOptions options;
    if (::geteuid() == 0) {
        // The other user must be able to pass through the temporary folder and create files in it.
        // Otherwise the refusal could come from the folder and not from the locked file, and the
        // missing out.FP would prove nothing.
        std::filesystem::permissions(m_dir.Path(""), std::filesystem::perms::all);
        options.nUid = 65534;
    }
    const CConvertRun run = RunConvert({input, m_dir.Path("out.FP")}, options);
    EXPECT_EQ(run.nExitStatus, 1);
    EXPECT_EQ(run.strOut, Lines({kInvalid, kReadError}));
    EXPECT_EQ(run.strErr, "routemill-convert: " + input + ": Permission denied\n");
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path("out.FP")));
}

TEST_F(ConvertCli, Usage)
{
    struct Row {
        const char* name;
        std::vector<std::string> args;
        int nExitStatus;
    };
    // The -d rows are each wrong in one way: the first lacks the folder, the second names the
    // existing folder "." so that only the inputs are missing.
    const Row rows[] = {
        {"no arguments", {}, 64},
        {"three arguments", {"a", "b", "c"}, 64},
        {"help", {"--help"}, 0},
        {"unknown option", {"--frobnicate", "a", "b"}, 64},
        {"-d without a folder", {"-d"}, 64},
        {"-d without inputs", {"-d", "."}, 64},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CConvertRun run = RunConvert(row.args);
        EXPECT_EQ(run.nExitStatus, row.nExitStatus);
        // Help that was asked for is a success and goes to standard output; a mistake is reported
        // on standard error.
        if (row.nExitStatus == 0) {
            EXPECT_TRUE(run.strOut.starts_with("Usage: routemill-convert INPUT [OUTPUT]\n")) << run.strOut;
        } else {
            // One line for the mistake, one for where to read more.
            EXPECT_TRUE(run.strErr.starts_with("routemill-convert: ")) << run.strErr;
            EXPECT_TRUE(run.strErr.ends_with("\nTry 'routemill-convert --help'\n")) << run.strErr;
            // The ending checked above already contains two newlines, one closing the mistake and
            // one closing the hint. A count of 2 therefore means that the mistake itself fits on
            // one line.
            EXPECT_EQ(std::count(run.strErr.begin(), run.strErr.end(), '\n'), 2) << run.strErr;
        }
    }
}

}  // namespace

// Why a conversion failed: one line on stderr naming the file at fault, after
// the input's warnings; stdout keeps its two lines.
TEST_F(ConvertCli, AFailureSaysWhyOnStandardError)
{
    WriteFileBytes(m_dir.Path("empty.pln"), "");
    WriteFileBytes(m_dir.Path("stopped.pln"), "[flightplan]\r\nwaypoint.0=A, V, N1* 30'\r\n");
    // The explicit length is needed because a std::string built from the bare literal would end at
    // the first NUL and hold just "[". The 14 characters, CR and LF included, take two bytes each,
    // which makes 28. Change the count along with the text.
    WriteFileBytes(m_dir.Path("utf16.pln"), std::string("[\0f\0l\0i\0g\0h\0t\0p\0l\0a\0n\0]\0\r\0\n\0", 28));
    WriteFileBytes(m_dir.Path("short.fms"), "I\n1100 Version\nNUMENR 2\n\n");
    const std::string output = m_dir.Path("out.FP");
    struct Row {
        const char* name;
        std::string input;
        std::string output;
        int nExitStatus;
        std::string reasonPath;   // the file the reason names
        const char* pszReason;    // a part of the reason
        // The default lets rows without a warning leave the field out. It is filled in where the
        // input was read successfully and the output failed afterwards.
        std::string warning = {};  // the input's warning lines before it
    };
    // In the rows that end in 1 the reason names the input, in those that end in 2 or 64 the
    // output. The 64 row expects no warning, as it is refused before the plan is read. In the
    // escaped names each control byte becomes a backslash, x and two hexadecimal digits: the bell,
    // byte 7, is printed as \x07.
    const Row rows[] = {
        {"missing input", m_dir.Path("missing.fms"), output, 1, m_dir.Path("missing.fms"), "No such file or directory"},
        {"empty input", m_dir.Path("empty.pln"), output, 1, m_dir.Path("empty.pln"), "empty file"},
        {"UTF-16 plan without a byte-order mark", m_dir.Path("utf16.pln"), output, 1, m_dir.Path("utf16.pln"),
         "save it as UTF-8"},
        {"X-Plane 11/12 plan cut short", m_dir.Path("short.fms"), output, 1, m_dir.Path("short.fms"),
         "line 4: the file ends after 0 of the 2 entries"},
        {"a reader stopped", m_dir.Path("stopped.pln"), output, 1, m_dir.Path("stopped.pln"), "line 2: waypoint.0"},
        {"missing output folder", TestDataPath("xplane_worked_example.fms"), m_dir.Path("missing/out.FP"), 2,
         m_dir.Path("missing/out.FP"), "No such file or directory",
         WarningLine(TestDataPath("xplane_worked_example.fms"))},
        {"output in a folder that is not there", TestDataPath("xplane_worked_example.fms"), m_dir.Path("out.FP/"),
         64, m_dir.Path("out.FP/"), "not an existing folder"},
        // A name that would retitle the terminal and clear it is printed escaped.
        {"control characters in the input's name", m_dir.Path("evil\x1B]0;PWNED\a\x1B[2J.fms"), output, 1,
         m_dir.Path("evil\\x1B]0;PWNED\\x07\\x1B[2J.fms"), "No such file or directory"},
        {"ESC in the output's folder", TestDataPath("xplane_worked_example.fms"), m_dir.Path("e\x1B[2J/out.FP"), 2,
         m_dir.Path("e\\x1B[2J/out.FP"), "No such file or directory",
         WarningLine(TestDataPath("xplane_worked_example.fms"))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CConvertRun run = RunConvert({row.input, row.output});
        EXPECT_EQ(run.nExitStatus, row.nExitStatus);
        // A refused command line prints no result at all. Otherwise the last line tells which side
        // failed: status 1 goes with the reading error, 2 with the writing error.
        if (row.nExitStatus == 64)
            EXPECT_EQ(run.strOut, "");
        else
            EXPECT_TRUE(run.strOut.ends_with(Lines({row.nExitStatus == 1 ? kReadError : kWriteError})));
        const std::string prefix = row.warning + "routemill-convert: " + row.reasonPath + ": ";
        EXPECT_TRUE(run.strErr.starts_with(prefix)) << run.strErr;
        EXPECT_NE(run.strErr.find(row.pszReason), std::string::npos) << run.strErr;
        // One line for the reason, plus one if the row has a warning: "missing input" expects 1,
        // "missing output folder" expects 2. A stray extra message fails here even though the
        // prefix matched.
        EXPECT_EQ(std::count(run.strErr.begin(), run.strErr.end(), '\n'), 1 + (row.warning.empty() ? 0 : 1))
            << run.strErr;
    }
}

// Standard output that cannot take the result lines: said on stderr, with a
// status of its own; the conversion itself is done.
TEST_F(ConvertCli, ResultLinesThatCannotBeWrittenAreAnError)
{
    struct StdoutRow {
        const char* name;
        CRunOptions options;
    };
    CRunOptions full;
    // Linux lets /dev/full be opened but fails writes to it as if the disk were full, so the error
    // appears only when the output is really written or flushed.
    full.strStdout = "/dev/full";
    CRunOptions closedPipe;
    // Writing to a pipe without a reader raises SIGPIPE, which ends a process by default. The
    // converter has to outlive that to report the error and return 74.
    closedPipe.bStdoutClosedPipe = true;
    const StdoutRow rows[] = {{.name = "a full disk", .options = full}, {.name = "a closed pipe", .options = closedPipe}};
    for (const StdoutRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string output = m_dir.Path("plan.FP");
        // Without this the second row could pass on the plan written by the first. Removing a file
        // that does not exist is not an error.
        std::filesystem::remove(output);
        const CConvertRun run = RunConvert({TestDataPath("xplane_worked_example.fms"), output}, row.options);
        EXPECT_EQ(run.nExitStatus, 74);
        // Only the start is compared, because the reason after the colon differs between a full
        // disk and a closed pipe.
        EXPECT_TRUE(run.strErr.starts_with(WarningLine(TestDataPath("xplane_worked_example.fms")) +
                                           "routemill-convert: cannot write the results to standard output: "))
            << run.strErr;
        EXPECT_EQ(ReadFileBytes(output), ReadTestData("xplane_worked_example.FP"));
    }
}

// The shortcuts of a single conversion: no OUTPUT puts NAME.FP beside the
// input; an OUTPUT that ends with a slash or is a folder (a link to one too)
// takes NAME.FP; a name without a slash that is no folder stays a file name.
TEST_F(ConvertCli, WritesBesideTheInputOrIntoAFolder)
{
    std::filesystem::create_directory(m_dir.Path("plans"));
    std::filesystem::create_directory(m_dir.Path("out"));
    // The target of a relative link is resolved from the folder that holds the link, so "linked"
    // leads to the "out" folder beside it, whatever the current folder is.
    std::filesystem::create_directory_symlink("out", m_dir.Path("linked"));
    const std::string input = m_dir.Path("plans/KSEA-KPDX.fms");
    WriteFileBytes(input, ReadTestData("xplane_worked_example.fms"));
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::string written;
    };
    // In the second row "--" ends the options, so what follows is taken as INPUT. The last row's
    // "route" does not exist, so it is used as the file name as it stands, with no .FP added.
    const Row rows[] = {
        {"beside the input", {input}, m_dir.Path("plans/KSEA-KPDX.FP")},
        {"beside the input, options first", {"--navdata", m_dir.Path("none"), "--", input},
         m_dir.Path("plans/KSEA-KPDX.FP")},
        {"a folder with a slash", {input, m_dir.Path("out/")}, m_dir.Path("out/KSEA-KPDX.FP")},
        {"a folder with two slashes", {input, m_dir.Path("out//")}, m_dir.Path("out/KSEA-KPDX.FP")},
        {"an existing folder", {input, m_dir.Path("out")}, m_dir.Path("out/KSEA-KPDX.FP")},
        {"a link to a folder", {input, m_dir.Path("linked")}, m_dir.Path("out/KSEA-KPDX.FP")},
        {"the current folder", {input, m_dir.Path(".")}, m_dir.Path("KSEA-KPDX.FP")},
        {"a name that is no folder is a file", {input, m_dir.Path("route")}, m_dir.Path("route")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Several rows write the same file, for example out/KSEA-KPDX.FP. Removing it first makes
        // sure that the bytes compared below come from this row's run.
        std::filesystem::remove(row.written);
        const CConvertRun run = RunConvert(row.args);
        EXPECT_EQ(run.nExitStatus, 0) << run.strErr;
        EXPECT_EQ(run.strOut, Lines({kXPlaneDetected, kSuccess}));
        EXPECT_EQ(run.strErr, WarningLine(input));
        EXPECT_EQ(ReadFileBytes(row.written), ReadTestData("xplane_worked_example.FP"));
        EXPECT_EQ(ReadFileBytes(input), ReadTestData("xplane_worked_example.fms"));
    }
}

// Whatever the form, an output that is the input itself (by its name, a
// link or a hard link) is refused before anything is written; so is a
// folder that is not there.
TEST_F(ConvertCli, NeverOverwritesItsInput)
{
    std::filesystem::create_directory(m_dir.Path("plans"));
    const std::string plan = m_dir.Path("plans/plan.fms");
    // With no OUTPUT the converter would write NAME.FP beside the input, and for route.FP that is
    // the input itself.
    const std::string namedFP = m_dir.Path("plans/route.FP");  // a plan under an FP name
    WriteFileBytes(plan, ReadTestData("xplane_worked_example.fms"));
    WriteFileBytes(namedFP, ReadTestData("xplane_worked_example.fms"));
    // The symbolic link has a different path and the hard link below shares the file itself, so
    // comparing path texts would miss both.
    std::filesystem::create_symlink("plan.fms", m_dir.Path("plans/link.FP"));
    std::filesystem::create_hard_link(plan, m_dir.Path("plans/hard.FP"));
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::string reasonPath;
        int nExitStatus;
        std::string strReason;
        std::string warning = {};  // the input's warning lines first, when it is read
    };
    // As cp refuses "cp a a": nothing is done (64); in a batch the input fails (2).
    const auto same = [](const std::string& input) { return "the output is the input file " + input + "; nothing was written"; };
    // A single conversion is refused with 64 before the plan is read, so these rows have no
    // warning. The batch reads its input first, prints the warning, and then counts the output as
    // not written, hence 2.
    const Row rows[] = {
        {"the same name", {plan, plan}, plan, 64, same(plan)},
        {"beside an input named NAME.FP", {namedFP}, namedFP, 64, same(namedFP)},
        {"into the input's own folder", {namedFP, m_dir.Path("plans/")}, m_dir.Path("plans/route.FP"), 64,
         same(namedFP)},
        {"a link to the input", {plan, m_dir.Path("plans/link.FP")}, m_dir.Path("plans/link.FP"), 64, same(plan)},
        {"a hard link to the input", {plan, m_dir.Path("plans/hard.FP")}, m_dir.Path("plans/hard.FP"), 64, same(plan)},
        {"a batch into the input's folder", {"-d", m_dir.Path("plans"), namedFP}, m_dir.Path("plans/route.FP"), 2,
         "an input of this run; not overwritten", WarningLine(namedFP)},
        {"a folder that is not there", {plan, m_dir.Path("missing/")}, m_dir.Path("missing/"), 64,
         "not an existing folder"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CConvertRun run = RunConvert(row.args);
        EXPECT_EQ(run.nExitStatus, row.nExitStatus);
        // Matched as a prefix because the batch row goes on with its summary line. The newline at
        // the end of the prefix still fixes the whole reason.
        EXPECT_TRUE(
            run.strErr.starts_with(row.warning + "routemill-convert: " + row.reasonPath + ": " + row.strReason + "\n"))
            << run.strErr;
        // Both plans are checked after each row, so a row that damaged the other plan would be
        // noticed too.
        EXPECT_EQ(ReadFileBytes(plan), ReadTestData("xplane_worked_example.fms"));
        EXPECT_EQ(ReadFileBytes(namedFP), ReadTestData("xplane_worked_example.fms"));
        // Putting a new file in place of the link would leave plan.fms intact yet lose the link,
        // which the byte comparisons alone would not show.
        EXPECT_TRUE(std::filesystem::is_symlink(m_dir.Path("plans/link.FP")));
        EXPECT_FALSE(std::filesystem::exists(m_dir.Path("missing")));
    }
}

TEST_F(ConvertCli, PrintsItsVersion)
{
    const CConvertRun run = RunConvert({"--version"});
    EXPECT_EQ(run.nExitStatus, 0);
    // ROUTEMILL_VERSION must be a string literal, as it is joined to its neighbours at compile
    // time.
    EXPECT_EQ(run.strOut, "routemill-convert " ROUTEMILL_VERSION "\n");
}

// -d DIR converts each input into DIR/NAME.FP.
class ConvertCliBatch : public ConvertCli {
protected:
    // Runs before each batch test, once m_dir exists. The inputs cover a plain name, a file that
    // is no plan, a name without an extension and a name with two dots; "out" starts empty.
    void SetUp() override
    {
        std::filesystem::create_directory(m_dir.Path("in"));
        std::filesystem::create_directory(m_dir.Path("out"));
        WriteFileBytes(In("KSEA-KPDX.fms"), ReadTestData("xplane_worked_example.fms"));
        WriteFileBytes(In("notes.txt"), "hello\n");
        WriteFileBytes(In("plan"), ReadTestData("xplane_worked_example.fms"));
        WriteFileBytes(In("route.v2.fms"), ReadTestData("xplane_worked_example.fms"));
    }

    std::string In(const std::string& name) const { return m_dir.Path("in/" + name); }
    std::string Out(const std::string& name) const { return m_dir.Path("out/" + name); }
};

TEST_F(ConvertCliBatch, ConvertsAMixedBatchAndExitsWithTheHighestStatus)
{
    // An output from an earlier run, for the one input that will be refused. It must survive
    // although the other three inputs write to the same folder.
    WriteFileBytes(Out("notes.FP"), "earlier\r\n");
    const CConvertRun run = RunConvert(
        {"-d", m_dir.Path("out"), In("KSEA-KPDX.fms"), In("notes.txt"), In("plan"), In("route.v2.fms")});
    // Three inputs end in 0 and notes.txt in 1, so the run returns 1. The refusal does not stop
    // the two inputs that come after it.
    EXPECT_EQ(run.nExitStatus, 1);
    const std::string p1 = In("KSEA-KPDX.fms") + ": ", p2 = In("notes.txt") + ": ", p3 = In("plan") + ": ",
                      p4 = In("route.v2.fms") + ": ";
    // In a batch each result line starts with the path of its input, so four inputs give eight
    // lines in command-line order.
    EXPECT_EQ(run.strOut, Lines({p1 + kXPlaneDetected, p1 + kSuccess, p2 + kInvalid, p2 + kReadError,
                                 p3 + kXPlaneDetected, p3 + kSuccess, p4 + kXPlaneDetected, p4 + kSuccess}));
    // Messages follow the order of the inputs and the summary comes last. Its counts add up to the
    // number of inputs: 3 + 1 + 0 = 4.
    EXPECT_EQ(run.strErr, WarningLine(In("KSEA-KPDX.fms")) + "routemill-convert: " + In("notes.txt") +
                              ": not an FS9, FSX or X-Plane plan"
                              " (the first line is \"hello\")\n" +
                              WarningLine(In("plan")) + WarningLine(In("route.v2.fms")) +
                              "routemill-convert: 3 converted, 1 refused, 0 not written\n");
    const std::string expected = ReadTestData("xplane_worked_example.FP");
    EXPECT_EQ(ReadFileBytes(Out("KSEA-KPDX.FP")), expected);
    EXPECT_EQ(ReadFileBytes(Out("plan.FP")), expected);
    // Only the last extension is replaced: route.v2.fms becomes route.v2.FP, not route.FP.
    EXPECT_EQ(ReadFileBytes(Out("route.v2.FP")), expected);
    EXPECT_EQ(ReadFileBytes(Out("notes.FP")), "earlier\r\n");
}

// Two inputs with one name: the second never overwrites what the first wrote.
TEST_F(ConvertCliBatch, AnOutputWrittenEarlierInTheRunIsNotOverwritten)
{
    std::filesystem::create_directory(m_dir.Path("in/other"));
    // Same stem but another folder and format, so both inputs map to out/KSEA-KPDX.FP.
    WriteFileBytes(In("other/KSEA-KPDX.pln"), ReadTestData("fsx_utf8_bom_crlf.pln"));
    const CConvertRun run = RunConvert({"--output-dir", m_dir.Path("out"), In("KSEA-KPDX.fms"), In("other/KSEA-KPDX.pln")});
    EXPECT_EQ(run.nExitStatus, 2);
    const std::string p2 = In("other/KSEA-KPDX.pln") + ": ";
    // The second plan is recognised before its output is turned down, so its result is a writing
    // error, which makes 2 the highest status of the run.
    EXPECT_TRUE(run.strOut.ends_with(Lines({p2 + kFsxDetected, p2 + kWriteError}))) << run.strOut;
    EXPECT_EQ(run.strErr, WarningLine(In("KSEA-KPDX.fms")) + "routemill-convert: " + Out("KSEA-KPDX.FP")
                              + ": already written from an earlier input of this run; not overwritten\n"
                              "routemill-convert: 1 converted, 0 refused, 1 not written\n");
    EXPECT_EQ(ReadFileBytes(Out("KSEA-KPDX.FP")), ReadTestData("xplane_worked_example.FP"));
}

TEST_F(ConvertCliBatch, AFolderThatIsNotThereIsAUsageErrorBeforeAnyConversion)
{
    // The second value exists but is a regular file, so a test for mere existence would not be
    // enough.
    for (const std::string& dir : {m_dir.Path("missing"), In("plan")}) {
        SCOPED_TRACE(dir);
        const CConvertRun run = RunConvert({"-d", dir, In("KSEA-KPDX.fms")});
        EXPECT_EQ(run.nExitStatus, 64);
        // No result line at all, not even a detected format, shows that the folder is checked
        // before the first input is converted.
        EXPECT_EQ(run.strOut, "");
        EXPECT_EQ(run.strErr, "routemill-convert: " + dir + ": not an existing folder\n");
    }
    EXPECT_TRUE(std::filesystem::is_empty(m_dir.Path("out")));
}
