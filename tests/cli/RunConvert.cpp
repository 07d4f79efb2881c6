/*
 * Starts the converter in a forked child and returns its exit status or signal along with the text
 * it printed. Arguments, environment and paths are prepared in the parent. The child then
 * redirects its output, applies the file size limit and user change if asked, and replaces itself
 * with the converter. Output goes through files in a temporary folder, which the parent reads
 * after waiting for the child. For a run as another user, a second pipe tells the parent whether
 * the child got as far as starting the program.
 */
#include "RunConvert.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "TestFiles.h"

namespace {

struct CPathArgument {
    std::string path;
    std::string folder;  // the folder it lies in, "." for a name without one
};

// The paths among args: the converter, run as another user, must be able to
// enter the folder of each.
std::vector<CPathArgument> PathArguments(const std::vector<std::string>& args)
{
    std::vector<CPathArgument> paths;
    for (const std::string& arg : args) {
        // Whatever does not begin with a dash counts as a path, so the separate value of an option
        // is checked too.
        if (arg.empty() || arg[0] == '-')
            continue;
        const std::filesystem::path folder = std::filesystem::path(arg).parent_path();
        // "plan.fms" gives ".", and "/a/b.fms" gives "/a".
        paths.push_back({arg, folder.empty() ? "." : folder.string()});
    }
    return paths;
}

}  // namespace

std::string Lines(std::initializer_list<std::string_view> lines)
{
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

std::string WarningLine(std::string_view printedPath, std::string_view warning)
{
    return "routemill-convert: " + std::string(printedPath) + ": warning: " + std::string(warning) + "\n";
}

CConvertRun RunConvert(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    CRunOptions options;
    options.env = env;
    // Passing a CRunOptions picks the other overload, which does the work.
    return RunConvert(args, options);
}

CConvertRun RunConvert(const std::vector<std::string>& args, const CRunOptions& options)
{
    CTempDir dir;
    const std::string outPath = options.strStdout.empty() ? dir.Path("stdout") : options.strStdout;
    const std::string errPath = dir.Path("stderr");

    // Another user may not reach the build tree (a checkout in a private
    // folder such as /root): that child runs a copy in a folder it can enter.
    std::string converter = ROUTEMILL_CONVERT;
    if (options.nUid >= 0) {
        const std::string copy = dir.Path("routemill-convert");
        std::error_code error;
        std::filesystem::copy_file(converter, copy, error);
        if (error || ::chmod(copy.c_str(), 0755) != 0 || ::chmod(dir.Path("").c_str(), 0755) != 0)
            return {};
        converter = copy;
    }

    // Everything the child needs is built before the fork.
    std::vector<std::string> argvStrings = options.wrapper;
    // The wrapper's words come first: {"strace"} with the argument "in.fms" gives strace, the
    // converter, in.fms.
    argvStrings.emplace_back(options.strProgramName.empty() ? converter : options.strProgramName);
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    // These pointers lead into argvStrings, which must not change from here until the exec.
    std::vector<char*> argv;
    for (std::string& arg : argvStrings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    // An entry of options.env takes the place of one of the same name.
    std::vector<std::string> envStrings;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        // The name keeps its "=", so "PATHX=1" in options.env does not displace an inherited
        // "PATH=/bin".
        const std::string_view name = text.substr(0, text.find('=') + 1);
        if (std::none_of(options.env.begin(), options.env.end(),
                         [&](const std::string& replacing) { return replacing.starts_with(name); }))
            envStrings.emplace_back(text);
    }
    envStrings.insert(envStrings.end(), options.env.begin(), options.env.end());
    std::vector<char*> envp;
    for (std::string& entry : envStrings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    if (options.bStdoutClosedPipe && ::pipe(pipeFds) != 0)
        return {};
    // Another user is given only paths it can reach: the child says which
    // folder it cannot enter, on a pipe that closes when the converter starts.
    const std::vector<CPathArgument> paths = options.nUid >= 0 ? PathArguments(args) : std::vector<CPathArgument>();
    int refusalFds[2] = {-1, -1};
    if (options.nUid >= 0 && ::pipe2(refusalFds, O_CLOEXEC) != 0)
        return {};

    CConvertRun run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Both files are opened before the user changes, so that user needs no write access to
        // them. A setup step that fails ends the child with 127, which the caller sees as
        // nExitStatus.
        const int out = options.bStdoutClosedPipe ? pipeFds[1] : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            ::_exit(127);
        if (options.bStdoutClosedPipe) {
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
        }
        // An ignored signal stays ignored across exec. Resetting these keeps the test runner's own
        // settings from changing how the converter ends.
        for (int nSignal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP})
            std::signal(nSignal, SIG_DFL);
        if (options.nFileSizeLimit >= 0) {
            const struct rlimit limit {static_cast<rlim_t>(options.nFileSizeLimit), static_cast<rlim_t>(options.nFileSizeLimit)};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(127);
        }
        if (options.nUid >= 0) {
            const gid_t gid = static_cast<gid_t>(options.nUid);
            // The groups go first: after setuid the process no longer has the privilege to change
            // them.
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(static_cast<uid_t>(options.nUid)) != 0)
                ::_exit(127);
            ::close(refusalFds[0]);
            for (std::size_t i = 0; i < paths.size(); ++i) {
                // access checks with the real user ID, which setuid has just changed when called
                // by root, so the answer is for the new user.
                if (::access(paths[i].folder.c_str(), X_OK) != 0) {
                    // An index is enough, because the fork gave parent and child the same paths in
                    // the same order.
                    const int report[2] = {static_cast<int>(i), errno};
                    [[maybe_unused]] const ssize_t nWritten = ::write(refusalFds[1], report, sizeof report);
                    ::_exit(127);
                }
            }
        }
        // execvpe looks a bare wrapper name such as "strace" up in PATH. The other branch needs
        // the file and argv[0] to differ, so it names the file separately.
        if (options.strProgramName.empty() || !options.wrapper.empty())
            ::execvpe(argv[0], argv.data(), envp.data());
        else
            ::execve(converter.c_str(), argv.data(), envp.data());  // argv[0] is the name it is given
        ::_exit(127);
    }
    // The parent must drop its read end as well, or the pipe would still have a reader and the
    // converter's writes would not fail.
    if (options.bStdoutClosedPipe) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
    }
    // The parent's copy of the write end has to be closed before the read, which would otherwise
    // never see the end of the pipe.
    if (options.nUid >= 0) {
        ::close(refusalFds[1]);
        int report[2] = {-1, 0};
        // This blocks until the child reports or the pipe closes. A successful exec closes it
        // through O_CLOEXEC and the read returns 0, so only a whole report counts as a refusal.
        const bool bRefused = pid > 0 && ::read(refusalFds[0], report, sizeof report) == sizeof report;
        ::close(refusalFds[0]);
        if (bRefused) {
            const CPathArgument& path = paths[static_cast<std::size_t>(report[0])];
            ADD_FAILURE() << "RunConvert: refused to run the converter as uid " << options.nUid << " on " << path.path
                          << ": that user cannot enter " << (path.folder == "." ? "the current folder" : path.folder)
                          << " (" << std::strerror(report[1])
                          << "); copy what it is given into the test's own folder first";
            ::waitpid(pid, nullptr, 0);
            return {};
        }
    }
    if (pid > 0) {
        int status = 0;
        // An exit with 2 gives nExitStatus 2 and nSignal 0; an end by SIGPIPE leaves nExitStatus
        // at -1 and sets nSignal. If the fork failed, both keep their defaults.
        if (::waitpid(pid, &status, 0) == pid) {
            if (WIFEXITED(status))
                run.nExitStatus = WEXITSTATUS(status);
            else if (WIFSIGNALED(status))
                run.nSignal = WTERMSIG(status);
        }
    }
    // Read only after the wait, when the converter has finished writing.
    if (!options.bStdoutClosedPipe && options.strStdout.empty())
        run.strOut = ReadFileBytes(outPath);
    run.strErr = ReadFileBytes(errPath);
    return run;
}
