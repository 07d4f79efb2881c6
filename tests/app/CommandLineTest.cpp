#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

CCommandLine Parse(std::vector<const char*> args)
{
    args.insert(args.begin(), "routemill");
    return ParseCommandLine(int(args.size()), args.data());
}

std::string InCurrentFolder(const char* pszName)
{
    return (std::filesystem::current_path() / pszName).string();
}

}  // namespace

TEST(ParseCommandLine, FilesAndQtOptions)
{
    struct Row {
        const char* name;
        std::vector<const char*> args;
        std::string strInputFile;
        std::string strPlatform;
        std::string strDisplay;
    };
    const Row rows[] = {
        {"nothing", {}, "", "", ""},
        {"one file", {"/plans/KSEA-KPDX.fms"}, "/plans/KSEA-KPDX.fms", "", ""},
        {"several files take the first", {"/plans/a.pln", "/plans/b.fms"}, "/plans/a.pln", "", ""},
        {"relative file made absolute", {"plans/a.pln"}, InCurrentFolder("plans/a.pln"), "", ""},
        {"a platform value is not a file", {"-platform", "offscreen", "/plans/a.pln"}, "/plans/a.pln", "offscreen", ""},
        {"two-dash qt option", {"--platform", "xcb", "/a.fms"}, "/a.fms", "xcb", ""},
        {"display value", {"-display", ":1", "/a.fms"}, "/a.fms", "", ":1"},
        {"qt flag takes no value", {"-reverse", "/a.fms"}, "/a.fms", "", ""},
        {"qt option with joined value", {"-style=fusion", "/a.fms"}, "/a.fms", "", ""},
        {"style with separate value", {"-style", "fusion", "/a.fms"}, "/a.fms", "", ""},
        {"file after double dash may start with a dash", {"--", "-odd.fms", "/b.fms"}, InCurrentFolder("-odd.fms"), "", ""},
        {"help after double dash is a file", {"--", "--help"}, InCurrentFolder("--help"), "", ""},
        {"empty argument skipped", {"", "/a.fms"}, "/a.fms", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CCommandLine commandLine = Parse(row.args);
        EXPECT_EQ(commandLine.nAction, CCommandLine::RUN) << commandLine.strError;
        EXPECT_EQ(commandLine.strInputFile, row.strInputFile);
        EXPECT_EQ(commandLine.strPlatform, row.strPlatform);
        EXPECT_EQ(commandLine.strDisplay, row.strDisplay);
    }
}

TEST(ParseCommandLine, HelpVersionAndWrongOptions)
{
    struct Row {
        const char* name;
        std::vector<const char*> args;
        CCommandLine::Action nAction;
        const char* error;  // USAGE_ERROR: the line
    };
    const Row rows[] = {
        {"short help", {"-h"}, CCommandLine::HELP, ""},
        {"long help after a file", {"/a.fms", "--help"}, CCommandLine::HELP, ""},
        {"version", {"--version"}, CCommandLine::VERSION, ""},
        {"first decides", {"--version", "--bogus"}, CCommandLine::VERSION, ""},
        {"unknown long option", {"--bogus", "--help"}, CCommandLine::USAGE_ERROR,
         "routemill: unknown option --bogus (see routemill --help)\n"},
        {"unknown short option", {"-x"}, CCommandLine::USAGE_ERROR,
         "routemill: unknown option -x (see routemill --help)\n"},
        {"single-dash version is not ours", {"-version"}, CCommandLine::USAGE_ERROR,
         "routemill: unknown option -version (see routemill --help)\n"},
        {"joined value where qt takes none", {"-platform=offscreen"}, CCommandLine::USAGE_ERROR,
         "routemill: unknown option -platform=offscreen (see routemill --help)\n"},
        {"missing value", {"/a.fms", "-platform"}, CCommandLine::USAGE_ERROR,
         "routemill: option -platform needs a value\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CCommandLine commandLine = Parse(row.args);
        EXPECT_EQ(commandLine.nAction, row.nAction);
        EXPECT_EQ(commandLine.strError, row.error);
    }
}

TEST(UsesX11OrWayland, ByPlatformName)
{
    struct Row {
        const char* platform;
        bool bExpected;
    };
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

TEST(NoDisplayMessage, NamesTheDisplayAndTheConverter)
{
    struct Row {
        const char* name;
        std::string strArgument;
        const char* pszDisplay;
        const char* pszWayland;
        const char* expected;
    };
    const char kTail[] = "; to convert without a window use: routemill-convert INPUT OUTPUT\n";
    const Row rows[] = {
        {"none set", "", nullptr, "", "routemill: no display (DISPLAY and WAYLAND_DISPLAY are not set)"},
        {"x11", "", ":97", nullptr, "routemill: cannot open display :97"},
        {"wayland", "", nullptr, "wayland-1", "routemill: cannot open display wayland-1"},
        {"both", "", ":0", "wayland-0", "routemill: cannot open display :0 or wayland-0"},
        {"argument wins", "host:3", ":0", nullptr, "routemill: cannot open display host:3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NoDisplayMessage(row.strArgument, row.pszDisplay, row.pszWayland), row.expected + std::string(kTail));
    }
}
