/*
 * Feeds the command line helpers of the Qt host with tables of inputs and compares the whole
 * result of each row, with no window or QApplication made here. Command lines go through one
 * helper that puts a program name in front and parses with Qt's option table, so accepted and
 * refused arguments are checked on the same path. The later tests cover what surrounds a start:
 * the usage text, whether a platform name needs a display, which logged messages mean the display
 * could not be reached, and the line then shown to the user.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/qt/QtCommandLine.h"

namespace {

// The command line as the Qt host reads it.
CCommandLine Parse(std::vector<const char*> args)
{
    // The parser gets an argv as main does, with the program's name in slot 0, so counts of
    // arguments are one higher than the row's own list. The vector is this function's copy, so the
    // row keeps its list unchanged.
    args.insert(args.begin(), "routemill");
    return ParseCommandLine(int(args.size()), args.data(), &QtToolkitOptions());
}

// The absolute path expected for a relative name, worked out when the test runs so that it holds
// in whatever folder the tests start: in /work, "plans/a.pln" gives /work/plans/a.pln.
std::string InCurrentFolder(const char* pszName)
{
    return (std::filesystem::current_path() / pszName).string();
}

}  // namespace

TEST(ParseCommandLine, FilesAndQtOptions)
{
    // The count includes the program's name and stops before a "--" that ends the options:
    // {"-style", "fusion", "--", ...} gives 3, and a "--" in front gives 1.
    struct Row {
        const char* name;
        std::vector<const char*> args;
        std::string strInputFile;
        std::string strPlatform;
        std::string strDisplay;
        int nToolkitArgc;  // -1: all of them
    };
    const Row rows[] = {
        {"nothing", {}, "", "", "", -1},
        {"one file", {"/plans/KSEA-KPDX.fms"}, "/plans/KSEA-KPDX.fms", "", "", -1},
        {"several files take the first", {"/plans/a.pln", "/plans/b.fms"}, "/plans/a.pln", "", "", -1},
        {"relative file made absolute", {"plans/a.pln"}, InCurrentFolder("plans/a.pln"), "", "", -1},
        {"a platform value is not a file", {"-platform", "offscreen", "/plans/a.pln"}, "/plans/a.pln", "offscreen", "",
         -1},
        {"two-dash qt option", {"--platform", "xcb", "/a.fms"}, "/a.fms", "xcb", "", -1},
        {"display value", {"-display", ":1", "/a.fms"}, "/a.fms", "", ":1", -1},
        {"qt flag takes no value", {"-reverse", "/a.fms"}, "/a.fms", "", "", -1},
        {"qt option with joined value", {"-style=fusion", "/a.fms"}, "/a.fms", "", "", -1},
        {"style with separate value", {"-style", "fusion", "/a.fms"}, "/a.fms", "", "", -1},
        {"file after double dash may start with a dash", {"--", "-odd.fms", "/b.fms"}, InCurrentFolder("-odd.fms"), "",
         "", 1},
        {"help after double dash is a file", {"--", "--help"}, InCurrentFolder("--help"), "", "", 1},
        {"qt options after double dash are files, kept from qt", {"-style", "fusion", "--", "-platform", "offscreen"},
         InCurrentFolder("-platform"), "", "", 3},
        {"a second double dash is a file", {"/a.fms", "--", "--"}, "/a.fms", "", "", 2},
        {"double dash as a qt option's value", {"-title", "--", "/a.fms"}, "/a.fms", "", "", -1},
        {"empty argument skipped", {"", "/a.fms"}, "/a.fms", "", "", -1},
    };
    // The checks are EXPECTs, so one wrong row does not hide the rows after it.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CCommandLine commandLine = Parse(row.args);
        EXPECT_EQ(commandLine.nAction, CCommandLine::RUN) << commandLine.strError;
        EXPECT_EQ(commandLine.strInputFile, row.strInputFile);
        // Asked for by the one-dash name also where the row typed two: "--platform xcb" must still
        // answer "xcb". An option that was not given answers with an empty string.
        EXPECT_EQ(QtOptionValue(commandLine, "-platform"), row.strPlatform);
        EXPECT_EQ(QtOptionValue(commandLine, "-display"), row.strDisplay);
        // For -1 the whole argv must be left to Qt: {"-title", "--", "/a.fms"} expects 3 + 1 = 4,
        // since that "--" is the title's value and ends nothing.
        EXPECT_EQ(commandLine.nToolkitArgc, row.nToolkitArgc < 0 ? int(row.args.size()) + 1 : row.nToolkitArgc);
    }
}
// The error repeats the option as it was typed, dashes and joined value included, and is compared
// whole with its newline.
TEST(ParseCommandLine, QtOptionsWithoutTheirValue)
{
    struct Row {
        const char* name;
        std::vector<const char*> args;
        const char* error;
    };
    const Row rows[] = {
        {"missing value", {"/a.fms", "-platform"}, "routemill: option -platform needs a value\n"},
        {"two-dash option missing its value", {"--display"}, "routemill: option --display needs a value\n"},
        {"joined value where qt takes none", {"-platform=offscreen"},
         "routemill: unknown option -platform=offscreen (see routemill --help)\n"},
        {"not one of qt's", {"-platforms", "xcb"}, "routemill: unknown option -platforms (see routemill --help)\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CCommandLine commandLine = Parse(row.args);
        EXPECT_EQ(commandLine.nAction, CCommandLine::USAGE_ERROR);
        EXPECT_EQ(commandLine.strError, row.error);
    }
}

// --help of the Qt host says where Qt's options go.
TEST(RoutemillUsage, NotesQtsOwnOptions)
{
    const std::string usage = RoutemillUsage(&QtToolkitOptions());
    EXPECT_NE(usage.find("Qt's own options"), std::string::npos) << usage;
    EXPECT_EQ(usage.find("/?"), std::string::npos) << usage;
    // Qt's note may only be added after the common text: the usage without a toolkit must remain
    // an exact prefix.
    EXPECT_TRUE(usage.starts_with(RoutemillUsage(nullptr))) << usage;
}

TEST(UsesX11OrWayland, ByPlatformName)
{
    struct Row {
        const char* platform;
        bool bExpected;
    };
    // A list separated by semicolons counts only when no entry can do without a display:
    // "wayland;xcb" is true, "xcb;offscreen" false. What follows a colon is a parameter of the
    // platform, so "xcb:nograb" counts as "xcb".
    const Row rows[] = {
        {"xcb", true},
        {"wayland", true},
        {"wayland-egl", true},
        {"wayland;xcb", true},
        {"xcb:nograb", true},
        {"offscreen", false},
        {"vnc", false},
        {"eglfs", false},
        {"minimal", false},
        {"xcb;offscreen", false},  // the fallback needs no display
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.platform);
        EXPECT_EQ(UsesX11OrWayland(row.platform), row.bExpected);
    }
#if defined(__linux__)
    EXPECT_TRUE(UsesX11OrWayland(""));  // Qt's default here
#endif
}

// The messages Qt logs while its platform starts, as seen here (X11) and as
// the Wayland plugin words them.
TEST(ReportsDisplayConnectionFailure, ByQtMessage)
{
    struct Row {
        const char* category;
        const char* message;
        bool bExpected;
    };
    // Category and text decide together: "could not connect to display :97" counts from qt.qpa.xcb
    // but not from "default", while the wl_display failure counts from either category listed with
    // it.
    const Row rows[] = {
        {"qt.qpa.xcb", "could not connect to display :97", true},
        {"default", "Failed to create wl_display (No such file or directory)", true},
        {"qt.qpa.wayland", "Failed to create wl_display (Connection refused)", true},
        {"qt.qpa.plugin", "Could not find the Qt platform plugin \"wayland\" in \"\"", false},
        {"qt.qpa.plugin", "Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found.", false},
        {"default", "could not connect to display :97", false},  // not from the X11 plugin
        {"default", "This application failed to start because no Qt platform plugin could be initialized.", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        EXPECT_EQ(ReportsDisplayConnectionFailure(row.category, row.message), row.bExpected);
    }
}

// A display given as an argument is named alone, even with DISPLAY set: "host:3" beside ":0" gives
// only host:3. Null and empty variables both count as not set, as the first row mixes them.
TEST(NoDisplayMessage, NamesTheDisplayAndTheConverter)
{
    struct Row {
        const char* name;
        std::string strArgument;
        const char* pszDisplay;
        const char* pszWayland;
        const char* expected;
    };
    // Common to every row, so the table holds only the part that differs.
    const char kTail[] = "; to convert without a window use: routemill-convert INPUT OUTPUT\n";
    const Row rows[] = {
        {"none set", "", nullptr, "", "routemill: no display (DISPLAY and WAYLAND_DISPLAY are not set)"},
        {"x11", "", ":97", nullptr, "routemill: cannot open display :97"},
        {"wayland", "", nullptr, "wayland-1", "routemill: cannot open display wayland-1"},
        {"both", "", ":0", "wayland-0", "routemill: cannot open display :0 or wayland-0"},
        {"argument wins", "host:3", ":0", nullptr, "routemill: cannot open display host:3"},
        // Printed on a terminal: escaped as routemill-convert escapes what it prints.
        {"x11 escaped", "", ":0\x1B[2J", nullptr, "routemill: cannot open display :0\\x1B[2J"},
        {"wayland escaped", "", nullptr, "w\x1B]0;x\x07", "routemill: cannot open display w\\x1B]0;x\\x07"},
        {"argument escaped", "\xFFh:3", nullptr, nullptr, "routemill: cannot open display \\xFFh:3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One side must be a std::string, as two char pointers cannot be added.
        EXPECT_EQ(NoDisplayMessage(row.strArgument, row.pszDisplay, row.pszWayland), row.expected + std::string(kTail));
    }
}
