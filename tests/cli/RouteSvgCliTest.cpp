/*
 * Runs the converter with --svg, alone and in a batch, and checks the picture together with the FP
 * file, the messages and the exit status. Each test builds its inputs in its own temporary folder
 * or takes the worked X-Plane example, whose FP file is known byte for byte. The first tests cover
 * the drawing and the warnings about points at 0°, 0°, which appear both on standard error and in
 * the picture. The later ones cover pictures that cannot be saved, and names that would make one
 * file replace another.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "RunConvert.h"
#include "TestFiles.h"

namespace {

// The names directly in the folder, without descending. A set has a fixed order, unlike directory
// iteration, so two snapshots can be compared with ==.
std::set<std::string> NamesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class RouteSvgCli : public ::testing::Test {
protected:
    CTempDir m_dir;
};

// Three waypoints with the middle one at 0°, 0°, so there is exactly one finding, and it must name
// waypoint 2 (DVR).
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
    // The worked example has a warning of its own, so standard error is not empty even when all
    // goes well.
    EXPECT_EQ(run.strErr, WarningLine(TestDataPath("xplane_worked_example.fms")));
    EXPECT_EQ(ReadFileBytes(output), ReadTestData("xplane_worked_example.FP"));
    const std::string strSvg = ReadFileBytes(picture);
    // rfind with position 0 can match only at the very start, so this checks a prefix without
    // searching the whole picture.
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
    // Waypoints are numbered from 1 in messages: EGLL is 1, so DVR is 2.
    const std::string warning = "routemill-convert: " + input + ": warning: waypoint 2 (DVR) is at 0°, 0°: a missing position?\n";
    CConvertRun run = RunConvert({"--svg", picture, input, m_dir.Path("out.FP")});
    EXPECT_EQ(run.nExitStatus, 0);
    EXPECT_EQ(run.strOut, Lines({kXPlaneDetected, kSuccess}));
    EXPECT_EQ(run.strErr, warning);
    EXPECT_NE(ReadFileBytes(picture).find("Warning: waypoint 2 (DVR)"), std::string::npos);

    // The same plan without --svg: the warning must not depend on drawing, and the FP bytes must
    // equal those of the run with a picture.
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
    // Warnings follow the order of the inputs, then comes the count line. An input with a warning
    // still counts as converted.
    EXPECT_EQ(run.strErr, warning + WarningLine(TestDataPath("xplane_worked_example.fms")) +
                              "routemill-convert: 2 converted, 0 refused, 0 not written\n");
}

// A plan of many points at 0°, 0° warns of a bounded number, then of how
// many more, on standard error and beneath the picture alike.
TEST_F(RouteSvgCli, ManyFindingsAreCounted)
{
    const std::string input = m_dir.Path("zeros.fms");
    // EGLL is waypoint 1, so Z0 is waypoint 2 and Z1999 is waypoint 2001. All 2000 Z points are
    // findings.
    std::string plan = "I\n3 version\n1\n2000\n1 EGLL 0 51.477500 -0.461389\n";
    for (int i = 0; i < 2000; ++i)
        plan += "11 Z" + std::to_string(i) + " 0 0 0\n";
    WriteFileBytes(input, plan);
    const std::string picture = m_dir.Path("route.svg");
    // The --svg pass writes the picture that is read after the loop. The --list pass has no output
    // path, yet must print the same warnings.
    for (const bool bList : {false, true}) {
        SCOPED_TRACE(bList ? "--list" : "--svg");
        const CConvertRun run = bList ? RunConvert({"--list", input})
                                      : RunConvert({"--svg", picture, input, m_dir.Path("out.FP")});
        EXPECT_EQ(run.nExitStatus, 0);
        std::string expected;
        // Ten are named, Z0 to Z9, as waypoints 2 to 11. The remaining 2000 - 10 = 1990 are only
        // counted, and printed with a thousands separator.
        for (int i = 0; i < 10; ++i)
            expected += "routemill-convert: " + input + ": warning: waypoint " + std::to_string(i + 2) + " (Z"
                + std::to_string(i) + ") is at 0°, 0°: a missing position?\n";
        expected += "routemill-convert: " + input + ": warning: and 1,990 more points at 0°, 0°\n";
        EXPECT_EQ(run.strErr, expected);
    }
    const std::string svg = ReadFileBytes(picture);
    // The > before and the </text> after make sure that the count is a whole text element, not
    // part of a longer one.
    EXPECT_NE(svg.find(">Warning: and 1,990 more points at 0°, 0°</text>"), std::string::npos);
    // Z10 would be the eleventh warning. The parentheses matter: they are how a warning writes the
    // name, so a plain Z10 label elsewhere in the picture does not count.
    EXPECT_EQ(svg.find("(Z10)"), std::string::npos);
}

TEST_F(RouteSvgCli, BatchDrawsNameDotSvgBesideEachOutput)
{
    const std::string input = m_dir.Path("zero.fms");
    WriteFileBytes(input, kPlanAtZero);
    const std::string dir = m_dir.Path("out");
    std::filesystem::create_directory(dir);
    // With -d, --svg takes no path. The argument after it is already the first input, and each
    // picture is named after its input.
    const CConvertRun run = RunConvert({"-d", dir, "--svg", input, TestDataPath("xplane_worked_example.fms")});
    EXPECT_EQ(run.nExitStatus, 0);
    EXPECT_TRUE(std::filesystem::exists(dir + "/zero.FP"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/zero.svg"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/xplane_worked_example.svg"));
}

// An unreadable plan has no picture; a picture that cannot be saved is an
// output that could not be written, and the result line says so.
TEST_F(RouteSvgCli, FailuresAndTheirStatus)
{
    const std::string picture = m_dir.Path("route.svg");
    const std::string input = m_dir.Path("bad.fms");
    WriteFileBytes(input, "not a flight plan\n");
    CConvertRun run = RunConvert({"--svg", picture, input, m_dir.Path("out.FP")});
    EXPECT_EQ(run.nExitStatus, 1);
    // The read fails, so not even an empty picture may be left behind.
    EXPECT_FALSE(std::filesystem::exists(picture));

    // The folder "none" is never created, so the picture cannot be saved while out.FP beside it
    // can.
    const std::string missingFolder = m_dir.Path("none/route.svg");
    run = RunConvert({"--svg", missingFolder, TestDataPath("xplane_worked_example.fms"), m_dir.Path("out.FP")});
    EXPECT_EQ(run.nExitStatus, 2);
    // The one result line has to cover both files, so it reports the writing error although the FP
    // file was saved. Standard error then says that the plan itself was written.
    EXPECT_EQ(run.strOut, Lines({kXPlaneDetected, kWriteError}));
    // Only the start is fixed. The reason after the path is left open and shown if the check
    // fails.
    EXPECT_EQ(run.strErr.rfind(WarningLine(TestDataPath("xplane_worked_example.fms")) + "routemill-convert: " +
                                   missingFolder + ": ",
                               0),
              0u)
        << run.strErr;
    EXPECT_NE(run.strErr.find("(the plan itself was written to " + m_dir.Path("out.FP") + ")"), std::string::npos)
        << run.strErr;
    EXPECT_EQ(ReadFileBytes(m_dir.Path("out.FP")), ReadTestData("xplane_worked_example.FP"));

    // --svg comes last with no path after it, which is a usage error and not a request for a
    // default name.
    run = RunConvert({TestDataPath("xplane_worked_example.fms"), m_dir.Path("out.FP"), "--svg"});
    EXPECT_EQ(run.nExitStatus, 64);
}

// In a batch, a picture that cannot be saved makes its input's result line
// the writing error, as its status is.
TEST_F(RouteSvgCli, BatchResultLineSaysThePictureFailed)
{
    const std::string dir = m_dir.Path("out");
    // A folder of that name blocks the picture even when the tests run as root, which removing
    // write permission would not do.
    std::filesystem::create_directories(dir + "/p.svg");  // a folder where the picture goes
    const std::string input = m_dir.Path("p.fms");
    WriteFileBytes(input, ReadTestData("xplane_worked_example.fms"));
    const CConvertRun run = RunConvert({"-d", dir, "--svg", input});
    EXPECT_EQ(run.nExitStatus, 2);
    // One result line for the input, not one for the FP file and another for the picture.
    EXPECT_EQ(run.strOut, Lines({input + ": " + kXPlaneDetected, input + ": " + kWriteError}));
    EXPECT_NE(run.strErr.find(dir + "/p.svg: "), std::string::npos) << run.strErr;
}

// As cp refuses "cp a a": the output, the picture and the input must be
// three different files (by identity, or the same new name in one folder),
// else status 64, a reason, and nothing written.
TEST_F(RouteSvgCli, AnOutputOrPictureThatNamesTheInputOrEachOtherIsRefused)
{
    struct ClashRow {
        const char* name;
        // Relative names, because the reasons must repeat them as they were given. They work only
        // because the run starts inside the scene folder.
        std::vector<std::string> args;  // in the test's folder
        const char* reason;
    };
    // The link rows need a check by file identity, since the two names differ. ./new.FP and new.FP
    // do not exist yet and have no identity to compare, so they match only by folder and name.
    const ClashRow rows[] = {
        {"the picture is the output", {"--svg", "out.FP", "in.fms", "out.FP"}, "out.FP: the picture is the output file out.FP"},
        {"the picture is the input", {"--svg", "in.fms", "in.fms", "o.FP"}, "in.fms: the picture is the input file in.fms"},
        {"the output is the input", {"in.fms", "in.fms"}, "in.fms: the output is the input file in.fms"},
        {"the output is the input through a link", {"link.fms", "in.fms"}, "in.fms: the output is the input file link.fms"},
        {"the output is the input through a hard link", {"in.fms", "hard.fms"}, "hard.fms: the output is the input file in.fms"},
        {"the picture is the input through a link", {"--svg", "link.fms", "in.fms", "o.FP"},
         "link.fms: the picture is the input file in.fms"},
        {"a new picture and output of one name", {"--svg", "./new.FP", "in.fms", "new.FP"},
         "./new.FP: the picture is the output file new.FP"},
        {"an existing output as the picture through a link", {"--svg", "outlink.FP", "in.fms", "earlier.FP"},
         "outlink.FP: the picture is the output file earlier.FP"},
    };
    const std::string plan = ReadTestData("xplane_worked_example.fms");
    for (const ClashRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Rebuilt for each row, so that a row that does overwrite something cannot spoil the next.
        std::filesystem::remove_all(m_dir.Path("scene"));
        std::filesystem::create_directory(m_dir.Path("scene"));
        auto in = [&](const std::string& name) { return m_dir.Path("scene/" + name); };
        WriteFileBytes(in("in.fms"), plan);
        WriteFileBytes(in("earlier.FP"), "earlier\r\n");
        // A relative target is resolved from the link's own folder, so this points at
        // scene/in.fms. The hard link below is different: its paths are resolved when it is made,
        // so it needs both in full.
        std::filesystem::create_symlink("in.fms", in("link.fms"));
        std::filesystem::create_symlink("earlier.FP", in("outlink.FP"));
        std::filesystem::create_hard_link(in("in.fms"), in("hard.fms"));
        // Taken after the links are made. Any later difference is the converter's doing, such as a
        // new o.FP or new.FP or a leftover temporary file.
        const auto before = NamesIn(m_dir.Path("scene"));
        CRunOptions options;
        // sh -c takes the first argument after the script as $0 and the rest as $@, so the
        // converter and its arguments pass through without being quoted again. exec puts the
        // converter in the shell's place, so the status is its own. The folder's path stands in
        // single quotes and must not contain one.
        options.wrapper = {"/bin/sh", "-c", "cd '" + m_dir.Path("scene") + "' && exec \"$0\" \"$@\""};
        const CConvertRun run = RunConvert(row.args, options);
        EXPECT_EQ(run.nExitStatus, 64);
        EXPECT_EQ(run.strOut, "");
        EXPECT_EQ(run.strErr, std::string("routemill-convert: ") + row.reason + "; nothing was written\n");
        // in.fms is also the file behind link.fms and hard.fms, so this one check covers a write
        // through any of the three names.
        EXPECT_EQ(ReadFileBytes(in("in.fms")), plan);
        EXPECT_EQ(ReadFileBytes(in("earlier.FP")), "earlier\r\n");
        EXPECT_EQ(NamesIn(m_dir.Path("scene")), before);
    }
}

// With -d DIR --svg, no output or picture replaces an input of the run or a
// file the run already wrote, and an input whose FP was not written gets no
// picture.
TEST_F(RouteSvgCli, BatchNeverWritesOverAnInputOrWhatItWrote)
{
    const std::string plan = ReadTestData("xplane_worked_example.fms");
    std::string other = plan;
    // Only the destination differs, which lets the picture show which plan it was drawn from. If
    // the sample had no KPDX, find would give npos and replace would throw.
    other.replace(other.find("KPDX"), 4, "KSFO");
    const std::string dir = m_dir.Path("out");
    for (const char* folder : {"a", "b", "out"})
        std::filesystem::create_directory(m_dir.Path(folder));
    // Both inputs lead to out/x.FP and out/x.svg. The first to be read gets them and the second
    // must be refused.
    WriteFileBytes(m_dir.Path("a/x.fms"), plan);
    WriteFileBytes(m_dir.Path("b/x.pln"), other);
    WriteFileBytes(dir + "/y.svg", plan);   // an input where a picture goes
    WriteFileBytes(dir + "/z.FP", plan);    // an input where an output goes
    WriteFileBytes(m_dir.Path("w.fms"), plan);
    WriteFileBytes(dir + "/w.svg", other);  // an input, the picture of w.fms, read after it
    // Only a/x.fms can be converted. The order matters for w.fms: when its turn comes, out/w.svg
    // has not been read yet, so the converter has to check against the whole list of inputs and
    // not just those already done.
    const CConvertRun run = RunConvert({"-d", dir, "--svg", m_dir.Path("a/x.fms"), m_dir.Path("b/x.pln"),
                                        dir + "/y.svg", dir + "/z.FP", m_dir.Path("w.fms"), dir + "/w.svg"});
    // One input that could not be written decides the status, even with another converted.
    EXPECT_EQ(run.nExitStatus, 2);
    const std::string xPicture = ReadFileBytes(dir + "/x.svg");
    EXPECT_NE(xPicture.find("KPDX"), std::string::npos) << "x.svg is not the first plan's picture";
    EXPECT_EQ(xPicture.find("KSFO"), std::string::npos) << "x.svg was replaced by the second plan's picture";
    EXPECT_EQ(ReadFileBytes(dir + "/y.svg"), plan);
    // The FP name was free, but the picture would have replaced the input, so the whole input is
    // refused and no FP file is left without its picture.
    EXPECT_FALSE(std::filesystem::exists(dir + "/y.FP"));
    EXPECT_EQ(ReadFileBytes(dir + "/z.FP"), plan);
    EXPECT_FALSE(std::filesystem::exists(dir + "/z.svg"));
    EXPECT_EQ(ReadFileBytes(dir + "/w.svg"), other);
    // Two inputs lead to this name, w.fms and out/w.svg. Both would put their picture on
    // out/w.svg, so neither may write it.
    EXPECT_FALSE(std::filesystem::exists(dir + "/w.FP")) << "w.fms's picture would replace an input";
    const std::string results = run.strOut;
    // These are writing errors, not reading errors: the plans were read, and only their
    // destinations were refused.
    EXPECT_NE(results.find(m_dir.Path("b/x.pln") + ": " + kWriteError), std::string::npos) << results;
    EXPECT_NE(results.find(dir + "/y.svg: " + kWriteError), std::string::npos) << results;
    EXPECT_NE(results.find(dir + "/z.FP: " + kWriteError), std::string::npos) << results;
    EXPECT_NE(results.find(m_dir.Path("w.fms") + ": " + kWriteError), std::string::npos) << results;
    // The message names the file that would have been replaced, which here is also the input
    // itself.
    EXPECT_NE(run.strErr.find(dir + "/z.FP: an input of this run; not overwritten"), std::string::npos) << run.strErr;
    EXPECT_NE(run.strErr.find(dir + "/y.svg: an input of this run"), std::string::npos) << run.strErr;
}

}  // namespace
