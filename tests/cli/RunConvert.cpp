/*
 * Runs the converter as a child process and hands back its exit status or signal with what it
 * printed. The shorter overload only wraps its environment entries in options and calls the other.
 * That one prepares paths, arguments and environment, forks, lets the child set up its streams,
 * signals, limit and user before exec, then waits and reads the captured files. A setup step that
 * fails in the child ends it with status 127.
 */
#include "RunConvert.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "TestFiles.h"

// Ends each line with a newline, the last included: {"a", "b"} gives "a\nb\n", and an empty list
// gives "".
std::string Lines(std::initializer_list<std::string_view> lines)
{
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

CConvertRun RunConvert(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    CRunOptions options;
    options.env = env;
    return RunConvert(args, options);
}

CConvertRun RunConvert(const std::vector<std::string>& args, const CRunOptions& options)
{
    CTempDir dir;
    // Files take the output instead of pipes, so the child cannot block on a full pipe while the
    // parent waits for it to end.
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
    argvStrings.emplace_back(options.strProgramName.empty() ? converter : options.strProgramName);
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    // These pointers lead into argvStrings, which must not grow or change from here until the
    // exec.
    std::vector<char*> argv;
    for (std::string& arg : argvStrings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStrings;
    for (char** entry = environ; *entry; ++entry)
        envStrings.emplace_back(*entry);
    envStrings.insert(envStrings.end(), options.env.begin(), options.env.end());
    std::vector<char*> envp;
    for (std::string& entry : envStrings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    if (options.bStdoutClosedPipe && ::pipe(pipeFds) != 0)
        return {};

    CConvertRun run;
    // Callers may run this on a second thread. The child has only the forking thread, so a heap
    // lock held by another would never be released; hence no strings are built in it.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Opened before the change of user, so the other user needs no right to create files here.
        const int out = options.bStdoutClosedPipe ? pipeFds[1] : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            ::_exit(127);
        // Descriptor 1 stays as the write end. Once the parent has closed its copies too, the pipe
        // has no reader and writing to it fails.
        if (options.bStdoutClosedPipe) {
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
        }
        // An ignored signal stays ignored across exec, so a setting inherited from the test runner
        // could change how the child ends.
        for (int nSignal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP})
            std::signal(nSignal, SIG_DFL);
        if (options.nFileSizeLimit >= 0) {
            // The limit survives exec and counts for the captured output files as well.
            const struct rlimit limit {static_cast<rlim_t>(options.nFileSizeLimit), static_cast<rlim_t>(options.nFileSizeLimit)};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(127);
        }
        if (options.nUid >= 0) {
            const gid_t gid = static_cast<gid_t>(options.nUid);
            // The user id goes last: once root is given up, the groups can no longer be changed.
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(static_cast<uid_t>(options.nUid)) != 0)
                ::_exit(127);
        }
        // A wrapper may be a bare name looked up in PATH. Without one, a given program name
        // becomes argv[0] only, and the file run is still the converter.
        if (options.strProgramName.empty() || !options.wrapper.empty())
            ::execvpe(argv[0], argv.data(), envp.data());
        else
            ::execve(converter.c_str(), argv.data(), envp.data());  // argv[0] is the name it is given
        ::_exit(127);
    }
    if (options.bStdoutClosedPipe) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
    }
    // If the fork failed, run keeps its initial values.
    if (pid > 0) {
        int status = 0;
        if (::waitpid(pid, &status, 0) == pid) {
            if (WIFEXITED(status))
                run.nExitStatus = WEXITSTATUS(status);
            else if (WIFSIGNALED(status))
                run.nSignal = WTERMSIG(status);
        }
    }
    // Output sent to the closed pipe or to a path of the caller's is not read back, so strOut
    // stays as it was.
    if (!options.bStdoutClosedPipe && options.strStdout.empty())
        run.strOut = ReadFileBytes(outPath);
    run.strErr = ReadFileBytes(errPath);
    return run;
}
