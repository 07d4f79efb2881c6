// The built routemill, run as a user runs it, in an environment without a
// display unless a row names one.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "app/CommandLine.h"

// Starts the built program as a child process for each table row and compares its exit status,
// standard output and standard error with exact expected values. Both tests go through
// RunRoutemill, which assembles the environment and arguments, sends the child's output to files
// in a temporary folder, waits for it to end and reads the files back. The first table holds
// command lines that are answered before a display matters, the second those that fail for want of
// one.
extern char** environ;

namespace {

struct CProgramRun {
    // Stays -1 as well when the program could not be started or waited for.
    int nExitStatus = -1;  // -1: it did not exit by itself (a signal ended it)
    std::string strOut;
    std::string strErr;
};

// Runs routemill with args; env adds "NAME=value" entries to the caller's
// environment, from which every variable that reaches a display is removed.
// Settings, should it ever get that far, go to a temporary folder.
CProgramRun RunRoutemill(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    // The trailing = makes the prefix test match whole names: DISPLAY= drops DISPLAY=:0 but would
    // keep DISPLAYS=1. XDG_CONFIG_HOME is listed so that the caller's value does not stand beside
    // the temporary one.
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
    // Nothing is replaced here, so a row should only set variables from the list above; another
    // one, such as HOME, could end up in the block twice.
    envStrings.insert(envStrings.end(), env.begin(), env.end());

    std::vector<std::string> argvStrings{ROUTEMILL_PROGRAM};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    // These pointers refer to the characters inside argvStrings, which must not change or go away
    // before the spawn; the same holds for envp and envStrings.
    std::vector<char*> argv;
    for (std::string& arg : argvStrings)
        argv.push_back(arg.data());
    // posix_spawn takes no count, so a null pointer has to end each array.
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : envStrings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    const std::string outPath = dir.Path("stdout");
    const std::string errPath = dir.Path("stderr");
    // The actions run in the child only, so the test's own output stays where it was. Files,
    // unlike pipes, cannot fill up and block the child while the parent is still waiting.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    CProgramRun run;
    pid_t pid;
    // Returns an error number rather than setting errno, and does not search PATH, so argv[0] has
    // to be a path to the program.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        // A child ended by SIGABRT fails WIFEXITED, which leaves -1 and so differs from every
        // status a row expects.
        if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            run.nExitStatus = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.strOut = ReadFileBytes(outPath);
    run.strErr = ReadFileBytes(errPath);
    return run;
}

// Starts with the semicolon because it is appended to a row's message, and brings the newline that
// those messages lack.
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
    const Row rows[] = {
        {"help", {"--help"}, {}, 0, kRoutemillUsage, ""},
        {"short help after a file", {"plan.fms", "-h"}, {}, 0, kRoutemillUsage, ""},
        {"help where the display is not there", {"--help"}, {"DISPLAY=:97"}, 0, kRoutemillUsage, ""},
        {"version", {"--version"}, {}, 0, version, ""},
        {"version with a platform that needs none", {"--version"}, {"QT_QPA_PLATFORM=offscreen"}, 0, version, ""},
        {"unknown option", {"--frobnicate"}, {}, 64, "", "routemill: unknown option --frobnicate (see routemill --help)\n"},
        {"unknown option after a file", {"plan.fms", "-x"}, {"DISPLAY=:97"}, 64, "",
         "routemill: unknown option -x (see routemill --help)\n"},
        {"qt option without its value", {"-platform"}, {}, 64, "", "routemill: option -platform needs a value\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CProgramRun run = RunRoutemill(row.args, row.env);
        EXPECT_EQ(run.nExitStatus, row.nExitStatus);
        EXPECT_EQ(run.strOut, row.strOut);
        EXPECT_EQ(run.strErr, row.strErr);
    }
    // The rows compare the output with the same constant the test includes, so only this check
    // ties the usage text to literal words.
    EXPECT_TRUE(std::string(kRoutemillUsage).starts_with("Usage: routemill [FILE...]\n"));
}

// Without a display that can be reached: one line naming it and the
// converter, exit status 1, and no abort (Qt's own would end in SIGABRT).
TEST(RoutemillProgram, DisplayThatCannotBeReached)
{
    // With a server on :97 the program could connect and keep running, and waitpid has no time
    // limit.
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
        {"wayland display not there", {}, {"WAYLAND_DISPLAY=routemill-no-such-display", "QT_QPA_PLATFORM=wayland"},
         "routemill: cannot open display routemill-no-such-display"},
        {"no display set", {}, {}, "routemill: no display (DISPLAY and WAYLAND_DISPLAY are not set)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CProgramRun run = RunRoutemill(row.args, row.env);
        EXPECT_EQ(run.nExitStatus, 1);
        // The whole of standard error must match, so an extra line from Qt would fail the row too.
        EXPECT_EQ(run.strErr, row.strErr + kConvertInstead);
        EXPECT_EQ(run.strOut, "");
    }
}
