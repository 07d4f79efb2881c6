#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <grp.h>
#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "TestFiles.h"
#include "model/FlightPlan.h"
#include "readers/DescribeRefusedInput.h"
#include "readers/DetectInputKind.h"
#include "readers/InputFile.h"
#include "readers/ReadFs9Plan.h"
#include "readers/ReadFsxPlan.h"
#include "readers/ReadXPlane11Plan.h"
#include "readers/ReadXPlanePlan.h"

namespace {

constexpr uid_t kNobody = 65534;

// fn's result, computed as the user nobody when the tests run as root, so that
// file permissions apply as an ordinary user meets them.
std::string AsOrdinaryUser(const std::function<std::string()>& fn)
{
    if (::geteuid() != 0)
        return fn();
    int fds[2];
    if (::pipe(fds) != 0)
        return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string result = "cannot drop privileges";
        if (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0)
            result = fn();
        const ssize_t nWritten = ::write(fds[1], result.data(), result.size());
        ::_exit(nWritten == static_cast<ssize_t>(result.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string result;
    char buffer[256];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return result;
}

std::string OpenReason(const std::string& path)
{
    CInputFile file;
    std::string reason = "unchanged";
    if (file.Open(path, &reason))
        return "opened, reason " + reason;
    return reason;
}

TEST(OpenInputFile, ReasonIsTheSystemsText)
{
    CTempDir dir;
    WriteFileBytes(dir.Path("plan.pln"), "[flightplan]\n");
    ASSERT_EQ(::mkfifo(dir.Path("pipe").c_str(), 0600), 0);
    struct Row {
        const char* name;
        std::string path;
        std::string expected;
    };
    const Row rows[] = {
        {"a file opens and leaves the reason alone", dir.Path("plan.pln"), "opened, reason unchanged"},
        {"missing file", dir.Path("missing.pln"), "No such file or directory"},
        {"empty path", "", "No such file or directory"},
        {"a file taken for a folder", dir.Path("plan.pln/x"), "Not a directory"},
        {"directory", dir.Path(""), "Is a directory"},
        {"named pipe, which would block", dir.Path("pipe"), "is a named pipe, not a file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(OpenReason(row.path), row.expected);
    }
}

// Run by SwappedForAPipeWhileOpening in a child process: detects the kind of
// the file named by ROUTEMILL_OPEN_PATH.
TEST(OpenInputFile, DetectsTheNamedFile)
{
    const char* pszPath = std::getenv("ROUTEMILL_OPEN_PATH");
    if (!pszPath)
        GTEST_SKIP() << "run as a child of SwappedForAPipeWhileOpening";
    std::printf("kind %d\n", static_cast<int>(DetectInputKind(std::string(pszPath))));
}

// A plan swapped for a named pipe while it is being opened: whatever the
// path names at each moment, the program comes to an end. strace holds
// every call on the path for a second after it has run, and the pipe takes
// the plan's place in that second: a look at the path before opening it
// would see the plan, and the opening then wait for a writer forever.
TEST(OpenInputFile, SwappedForAPipeWhileOpening)
{
    if (::access("/usr/bin/strace", X_OK) != 0)
        GTEST_SKIP() << "strace is not installed";
    CTempDir dir;
    const std::string path = dir.Path("plan.fms");
    WriteFileBytes(path, "I\n3 version\n1\n5\n1 KSEA 0 1 2\n");
    ASSERT_EQ(::mkfifo(dir.Path("pipe").c_str(), 0600), 0);

    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string env = "ROUTEMILL_OPEN_PATH=" + path;
    // (LeakSanitizer cannot work under ptrace.)
    std::vector<std::string> args = {"/usr/bin/strace", "-f", "-qq", "-o", "/dev/null", "-E", env, "-E",
                                     "ASAN_OPTIONS=detect_leaks=0", "-P", path,
                                     "-e", "trace=%file", "-e", "inject=%file:delay_exit=1000000", self,
                                     "--gtest_filter=OpenInputFile.DetectsTheNamedFile"};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // A group of its own, so that a program left waiting can be ended with strace.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);

    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(std::rename(dir.Path("pipe").c_str(), path.c_str()), 0);

    // Detection ends within seconds, whichever it opened.
    int status = 0;
    pid_t done = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (done == 0) {
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    EXPECT_EQ(done, pid) << "the program waited on the pipe";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(OpenInputFile, FileWithoutReadPermission)
{
    CTempDir dir;
    const std::string path = dir.Path("secret.pln");
    WriteFileBytes(path, "[flightplan]\n");
    namespace fs = std::filesystem;
    fs::permissions(dir.Path(""), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(path, fs::perms::owner_write);
    EXPECT_EQ(AsOrdinaryUser([&] { return OpenReason(path); }), "Permission denied");
}

// Every reader passes on what the file layer tells: the system's text where
// opening failed, "read error" with the system's text where reading did; the
// description of a refused input tells the same.
// (/proc/self/mem opens as a file but its first page cannot be read.)
TEST(ReaderReasons, FileErrorsFromEveryReader)
{
    using Reader = bool (*)(CFlightPlan&, std::string, std::string*);
    const struct {
        const char* name;
        Reader read;
    } readers[] = {
        {"FS9", [](CFlightPlan& plan, std::string path, std::string* pstrReason) {
             return ReadFs9Plan(plan, std::move(path), pstrReason);
         }},
        {"FSX", [](CFlightPlan& plan, std::string path, std::string* pstrReason) {
             return ReadFsxPlan(plan, std::move(path), pstrReason);
         }},
        {"X-Plane", [](CFlightPlan& plan, std::string path, std::string* pstrReason) {
             return ReadXPlanePlan(plan, std::move(path), pstrReason);
         }},
        {"X-Plane 11/12", [](CFlightPlan& plan, std::string path, std::string* pstrReason) {
             return ReadXPlane11Plan(plan, std::move(path), pstrReason);
         }},
        {"description of a refused input", [](CFlightPlan&, std::string path, std::string* pstrReason) {
             if (pstrReason)
                 *pstrReason = DescribeRefusedInput(path);
             return false;
         }},
    };
    CTempDir dir;
    ASSERT_EQ(::mkfifo(dir.Path("pipe").c_str(), 0600), 0);
    const struct {
        const char* name;
        std::string path;
        std::string expected;
    } files[] = {
        {"missing file", dir.Path("missing"), "No such file or directory"},
        {"directory", dir.Path(""), "Is a directory"},
        {"named pipe", dir.Path("pipe"), "is a named pipe, not a file"},
        {"read error", "/proc/self/mem", "read error: Input/output error"},
    };
    for (const auto& reader : readers) {
        for (const auto& file : files) {
            SCOPED_TRACE(std::string(reader.name) + ", " + file.name);
            CFlightPlan plan;
            std::string reason;
            EXPECT_FALSE(reader.read(plan, file.path, &reason));
            EXPECT_EQ(reason, file.expected);
            EXPECT_FALSE(reader.read(plan, file.path, nullptr));
            EXPECT_TRUE(plan.m_waypoints.empty());
        }
    }
}

// A stream that fails without a system error gives the bare "read error".
TEST(ReaderReasons, StreamErrorWithoutSystemText)
{
    std::istringstream stream("I\n3 version\n1\n5\n1 KSEA 0 1 2\n");
    stream.setstate(std::ios::badbit);
    CFlightPlan plan;
    std::string reason;
    errno = 0;
    EXPECT_FALSE(ReadXPlanePlan(plan, stream, &reason));
    EXPECT_EQ(reason, "read error");
}

}  // namespace
