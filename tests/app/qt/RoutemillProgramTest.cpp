// The built routemill, run as a user runs it, in an environment without a
// display unless a row names one.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "app/CommandLine.h"
#include "app/qt/QtCommandLine.h"

extern char** environ;

namespace {

struct CProgramRun {
    int nExitStatus = -1;  // -1: it did not exit by itself (a signal ended it, or it hung and was killed)
    std::string strOut;
    std::string strErr;
};

// How long a run may take before it counts as hung: one that starts a
// dialog by mistake would wait for a user forever.
constexpr auto kHungAfter = std::chrono::seconds(60);

// Runs program with args; env adds "NAME=value" entries to the caller's
// environment, from which every variable that reaches a display is removed.
// Settings, should it ever get that far, go to a temporary folder. Standard
// output goes to stdoutPath when one is given.
CProgramRun RunProgram(const char* pszProgram, const std::vector<std::string>& args,
                       const std::vector<std::string>& env, const std::string& stdoutPath = "")
{
    static const char* const kDisplayVariables[] = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=",
                                                     "XDG_SESSION_TYPE=", "XDG_CONFIG_HOME="};
    CTempDir dir;
    std::vector<std::string> envStrings{"XDG_CONFIG_HOME=" + dir.Path("config")};
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view variable = *entry;
        if (std::none_of(std::begin(kDisplayVariables), std::end(kDisplayVariables),
                         [&](const char* pszName) { return variable.starts_with(pszName); }))
            envStrings.emplace_back(variable);
    }
    envStrings.insert(envStrings.end(), env.begin(), env.end());

    std::vector<std::string> argvStrings{pszProgram};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argvStrings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : envStrings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    const std::string outPath = stdoutPath.empty() ? dir.Path("stdout") : stdoutPath;
    const std::string errPath = dir.Path("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    CProgramRun run;
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        const auto deadline = std::chrono::steady_clock::now() + kHungAfter;
        int status = 0;
        pid_t waited;
        while ((waited = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (waited == 0) {
            ADD_FAILURE() << pszProgram << " still runs after " << kHungAfter.count() << " s; killed";
            ::kill(pid, SIGKILL);
            waited = ::waitpid(pid, &status, 0);
        }
        if (waited == pid && WIFEXITED(status))
            run.nExitStatus = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.strOut = stdoutPath.empty() ? ReadFileBytes(outPath) : "";
    run.strErr = ReadFileBytes(errPath);
    return run;
}

CProgramRun RunRoutemill(const std::vector<std::string>& args, const std::vector<std::string>& env,
                         const std::string& stdoutPath = "")
{
    return RunProgram(ROUTEMILL_PROGRAM, args, env, stdoutPath);
}

const char kConvertInstead[] = "; to convert without a window use: routemill-convert INPUT OUTPUT\n";

}  // namespace

TEST(RoutemillProgram, HelpVersionAndWrongOptionsNeedNoDisplay)
{
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> env;
        int nExitStatus;
        std::string strOut;
        std::string strErr;
    };
    const std::string version = "routemill " ROUTEMILL_VERSION "\n";
    const std::string usage = RoutemillUsage(&QtToolkitOptions());
    const Row rows[] = {
        {"help", {"--help"}, {}, 0, usage, ""},
        {"short help after a file", {"plan.fms", "-h"}, {}, 0, usage, ""},
        {"help where the display is not there", {"--help"}, {"DISPLAY=:97"}, 0, usage, ""},
        {"version", {"--version"}, {}, 0, version, ""},
        {"version with a platform that needs none", {"--version"}, {"QT_QPA_PLATFORM=offscreen"}, 0, version, ""},
        {"unknown option", {"--frobnicate"}, {}, 64, "", "routemill: unknown option --frobnicate (see routemill --help)\n"},
        {"unknown option after a file", {"plan.fms", "-x"}, {"DISPLAY=:97"}, 64, "",
         "routemill: unknown option -x (see routemill --help)\n"},
        {"qt option without its value", {"-platform"}, {}, 64, "", "routemill: option -platform needs a value\n"},
        {"unknown option escaped", {"--\x1B[2J"}, {}, 64, "", "routemill: unknown option --\\x1B[2J (see routemill --help)\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CProgramRun run = RunRoutemill(row.args, row.env);
        EXPECT_EQ(run.nExitStatus, row.nExitStatus);
        EXPECT_EQ(run.strOut, row.strOut);
        EXPECT_EQ(run.strErr, row.strErr);
    }
}

// What --help and --version print must reach the reader: a full disk or a
// closed pipe fails as routemill-convert fails (74), with the reason.
TEST(RoutemillProgram, HelpAndVersionThatCannotBeWrittenFail)
{
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "/dev/full not available";
    for (const char* pszOption : {"--help", "--version"}) {
        SCOPED_TRACE(pszOption);
        const CProgramRun run = RunRoutemill({pszOption}, {}, "/dev/full");
        EXPECT_EQ(run.nExitStatus, 74);
        EXPECT_EQ(run.strErr, "routemill: cannot write to standard output: No space left on device\n");
    }
}

// Both programs' --help fits a terminal of 80 columns.
TEST(RoutemillProgram, HelpFitsIn80Columns)
{
    for (const char* pszProgram : {ROUTEMILL_PROGRAM, ROUTEMILL_CONVERT_PROGRAM}) {
        SCOPED_TRACE(pszProgram);
        const CProgramRun run = RunProgram(pszProgram, {"--help"}, {});
        ASSERT_EQ(run.nExitStatus, 0);
        std::istringstream help(run.strOut);
        int nLine = 0;
        for (std::string line; std::getline(help, line);) {
            ++nLine;
            EXPECT_LE(line.size(), 80u) << "line " << nLine << ": " << line;
            EXPECT_EQ(line.find('\t'), std::string::npos) << "line " << nLine;
        }
        EXPECT_GT(nLine, 3);
    }
}

// Without a display that can be reached: one line naming it and the
// converter, exit status 1, and no abort (Qt's own would end in SIGABRT).
TEST(RoutemillProgram, DisplayThatCannotBeReached)
{
    if (std::filesystem::exists("/tmp/.X11-unix/X97"))
        GTEST_SKIP() << "an X server runs on :97 here";
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string strErr;
    };
    const Row rows[] = {
        {"x11 display not there", {}, {"DISPLAY=:97"}, "routemill: cannot open display :97"},
        {"with a file", {SamplePath("KSEA-KPDX.fms")}, {"DISPLAY=:97"}, "routemill: cannot open display :97"},
        {"x11 asked for by name", {}, {"DISPLAY=:97", "QT_QPA_PLATFORM=xcb"}, "routemill: cannot open display :97"},
        {"display option", {"-display", ":97"}, {}, "routemill: cannot open display :97"},
        {"no display set", {}, {}, "routemill: no display (DISPLAY and WAYLAND_DISPLAY are not set)"},
        {"display escaped", {}, {"DISPLAY=:97\x1B[2J"}, "routemill: cannot open display :97\\x1B[2J"},
        // Qt would start offscreen if it saw what follows "--".
        {"qt options after double dash are not qt's", {"--", "-platform", "offscreen"}, {"DISPLAY=:97"},
         "routemill: cannot open display :97"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CProgramRun run = RunRoutemill(row.args, row.env);
        EXPECT_EQ(run.nExitStatus, 1);
        EXPECT_EQ(run.strErr, row.strErr + kConvertInstead);
        EXPECT_EQ(run.strOut, "");
    }
}

// A platform that cannot start for another reason than its display: Qt's own
// words, exit status 1, and no abort. The Wayland row asks for a display that
// is not there, so where the Wayland plugin is installed the connection fails
// and the one line names the display instead.
TEST(RoutemillProgram, ToolkitThatCannotStart)
{
    CTempDir runtimeDir;  // no Wayland compositor's socket in it
    const bool bWaylandPlugin =
        std::filesystem::exists(QT_PLATFORM_PLUGIN_DIR "/libqwayland-generic.so");
    struct Row {
        const char* name;
        std::vector<std::string> env;
        std::string strQtSays;  // empty: the one line about the display
    };
    const Row rows[] = {
        {"wayland",
         {"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=routemill-no-such-display",
          "XDG_RUNTIME_DIR=" + runtimeDir.Path("")},
         bWaylandPlugin ? "" : "Could not find the Qt platform plugin \"wayland\""},
        {"unknown platform", {"QT_QPA_PLATFORM=routemill-no-such-platform", "DISPLAY=:97"},
         "Could not find the Qt platform plugin \"routemill-no-such-platform\""},
        // Qt's words quote the name: escaped, as every line the program prints.
        {"unknown platform named with a control sequence", {"QT_QPA_PLATFORM=routemill\x1B[2J", "DISPLAY=:97"},
         "Could not find the Qt platform plugin \"routemill\\x1B[2j\""},  // Qt lowers the name
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CProgramRun run = RunRoutemill({}, row.env);
        EXPECT_EQ(run.nExitStatus, 1);
        EXPECT_EQ(run.strOut, "");
        if (row.strQtSays.empty()) {
            EXPECT_EQ(run.strErr, "routemill: cannot open display routemill-no-such-display" + std::string(kConvertInstead));
        } else {
            EXPECT_NE(run.strErr.find(row.strQtSays), std::string::npos) << run.strErr;
            EXPECT_NE(run.strErr.find("no Qt platform plugin could be initialized"), std::string::npos) << run.strErr;
            EXPECT_EQ(run.strErr.find("routemill: "), std::string::npos) << run.strErr;
        }
        EXPECT_EQ(run.strErr.find('\x1B'), std::string::npos) << run.strErr;
    }
}
