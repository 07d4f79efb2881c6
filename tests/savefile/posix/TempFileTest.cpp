// The temporary file of a replace: gone after every signal that ends the
// program, its removal said when it fails, and no interruption seen where
// there was none.

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "OutputGuarantee.h"

namespace {

// The plan goes out with write() into a new file, with pwrite() in place.
COptions SignalAtWrite(const char* pszSignal)
{
    return Inject({"trace=write,pwrite64", std::string("inject=write,pwrite64:signal=") + pszSignal + ":when=1"});
}

// Started by a wrapper that blocked the signal and raised it: it waits,
// pending, from before the program starts.
COptions StartedWithPending(const char* pszSignal)
{
    return [pszSignal](const CScene&, const std::string&) {
        CRunOptions options;
        options.wrapper = {"/usr/bin/perl", "-MPOSIX", "-e",
                           std::string("sigprocmask(SIG_BLOCK, POSIX::SigSet->new(") + pszSignal + "));"
                               + "kill('" + pszSignal + "', $$); exec @ARGV or exit 127"};
        return options;
    };
}

class TempFileSignals : public OutputGuaranteeRow {
protected:
    void SetUp() override
    {
        OutputGuaranteeRow::SetUp();
        // SIGQUIT and SIGXCPU would leave a core file.
        const struct rlimit none {0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    }
};

TEST_P(TempFileSignals, Hold)
{
    Check(GetParam());
}

// Every signal whose default ends the program, on a new file and while a
// file is rewritten in place: it ends the program, the temporary file goes,
// the earlier content is back first.
std::vector<Row> SignalsLeaveNoTemporaryFileRows()
{
    std::vector<Row> rows = {
        {.name = "SIGTERM", .setup = EarlierPlan, .options = SignalAtWrite("SIGTERM"), .ends = Ends::kSignal,
         .bNewContent = false, .bSameInode = true},
        {.name = "SIGINT", .setup = EarlierPlan, .options = SignalAtWrite("SIGINT"), .ends = Ends::kSignal,
         .bNewContent = false, .bSameInode = true},
        {.name = "SIGTERM while rewriting in place: the earlier content is back first", .setup = HardLinkedPlan,
         .options = SignalAtWrite("SIGTERM"), .ends = Ends::kSignal, .bNewContent = false, .bSameInode = true},
        {.name = "SIGUSR1 while rewriting in place", .setup = HardLinkedPlan, .options = SignalAtWrite("SIGUSR1"),
         .ends = Ends::kSignal, .bNewContent = false, .bSameInode = true},
    };
    for (const char* pszSignal :
         {"SIGHUP", "SIGQUIT", "SIGALRM", "SIGUSR1", "SIGUSR2", "SIGXCPU", "SIGVTALRM", "SIGPROF"}) {
        rows.push_back({.name = pszSignal, .setup = NewPlan, .options = SignalAtWrite(pszSignal),
                        .ends = Ends::kSignal, .bNewContent = false});
    }
    return rows;
}
INSTANTIATE_TEST_SUITE_P(SignalsLeaveNoTemporaryFile, TempFileSignals,
                         ::testing::ValuesIn(SignalsLeaveNoTemporaryFileRows()), RowName);

// A signal the caller blocked, waiting since before the start, is the
// caller's: the conversion is not interrupted by it.
std::vector<Row> ASignalPendingBeforeTheStartIsNoInterruptionRows()
{
    return {
        {.name = "a blocked SIGHUP, rewriting in place", .setup = HardLinkedPlan,
         .options = StartedWithPending("SIGHUP"), .bSameInode = true},
        {.name = "a blocked SIGTERM, a new file", .setup = NewPlan, .options = StartedWithPending("SIGTERM")},
    };
}
INSTANTIATE_TEST_SUITE_P(ASignalPendingBeforeTheStartIsNoInterruption, OutputGuaranteeRow,
                         ::testing::ValuesIn(ASignalPendingBeforeTheStartIsNoInterruptionRows()), RowName);

// A temporary file that cannot be removed is said, not hidden.
TEST_F(OutputGuarantee, AFailedCleanupIsReported)
{
    if (!HaveStrace())
        FAIL() << "strace is needed (scripts/install-deps installs it)";
    if (kSanitizerRuntime)
        GTEST_SKIP() << "the sanitizer runtime's own writes meet the injected error";
    const std::string output = m_dir.Path("plan.FP");
    CRunOptions options;
    options.wrapper = Strace({"trace=write,unlinkat", "inject=write:error=ENOSPC:when=1", "inject=unlinkat:error=EIO"});
    const CConvertRun run = RunConvert({m_scene.input, output}, options);
    EXPECT_EQ(run.nExitStatus, 2);
    EXPECT_NE(run.strErr.find("could not remove the temporary file " + m_dir.Path(".routemill-")), std::string::npos)
        << run.strErr;
    EXPECT_FALSE(std::filesystem::exists(output));
}

// The message a signal's cleanup prints goes straight to the terminal: a
// folder named with control characters is shown escaped.
TEST_F(OutputGuarantee, TheSignalCleanupMessageEscapesControlCharacters)
{
    if (!HaveStrace())
        FAIL() << "strace is needed (scripts/install-deps installs it)";
    if (kSanitizerRuntime)
        GTEST_SKIP() << "the sanitizer runtime's own writes would meet the signal first";
    const std::string folder = m_dir.Path("evil\x1b]0;PWNED\a\x1b[2J");
    std::filesystem::create_directory(folder);
    CRunOptions options;
    options.wrapper = Strace({"trace=write,unlinkat", "inject=write:signal=SIGTERM:when=1",
                              "inject=unlinkat:error=EIO"});
    const CConvertRun run = RunConvert({m_scene.input, folder + "/plan.FP"}, options);
    EXPECT_NE(run.nSignal, 0);
    EXPECT_NE(run.strErr.find("could not remove the temporary file "), std::string::npos) << run.strErr;
    EXPECT_NE(run.strErr.find("evil\\x1B]0;PWNED\\x07\\x1B[2J/.routemill-"), std::string::npos) << run.strErr;
    EXPECT_EQ(run.strErr.find('\x1b'), std::string::npos) << "a raw escape reached the terminal";
}

// The 1-based number, among the calls of one kind, of the first call whose
// strace line holds marker, in a dry run onto a new file in another folder.
int CallNumberInADryRun(const std::string& input, const std::string& syscall, const std::string& marker)
{
    CTempDir dir;
    int nExitStatus = 0;
    const int nCall = CallNumber({input, dir.Path("dry.FP")}, syscall, marker, &nExitStatus);
    return nExitStatus == 0 ? nCall : 0;
}

// A signal at each window of the temporary file's life, and a second signal
// while the first one's cleanup runs: the program ends by the signal and the
// temporary file is gone. A run that loops instead is ended by timeout.
TEST_F(OutputGuarantee, ASignalInEveryWindowLeavesNoTemporaryFile)
{
    if (!HaveStrace())
        FAIL() << "strace is needed (scripts/install-deps installs it)";
    const int nInstall = CallNumberInADryRun(m_scene.input, "rt_sigaction", "rt_sigaction(SIGINT, {sa_handler=0x");
    const int nCreate = CallNumberInADryRun(m_scene.input, "openat", "\".routemill-");
    ASSERT_GT(nInstall, 0);
    ASSERT_GT(nCreate, 0);
    auto injected = [](std::vector<std::string> filters) {
        return [filters](const CScene&, const std::string&) {
            CRunOptions options;
            options.wrapper = Strace(filters);
            options.wrapper.insert(options.wrapper.begin(), {"/usr/bin/timeout", "-s", "KILL", "60"});
            return options;
        };
    };
    const Row rows[] = {
        {.name = "SIGINT just as its handler is installed", .setup = EarlierPlan,
         .options = injected({"trace=rt_sigaction", "inject=rt_sigaction:signal=SIGINT:when=" + std::to_string(nInstall)}),
         .ends = Ends::kSignal, .bNewContent = false, .bSameInode = true},
        {.name = "SIGTERM as the temporary file is created", .setup = EarlierPlan,
         .options = injected({"trace=openat", "inject=openat:signal=SIGTERM:when=" + std::to_string(nCreate)}),
         .ends = Ends::kSignal, .bNewContent = false, .bSameInode = true},
        {.name = "SIGINT while the cleanup of a SIGTERM is interrupted", .setup = NewPlan,
         .options = injected({"trace=write,unlinkat", "inject=write:signal=SIGTERM:when=1",
                              "inject=unlinkat:error=EINTR:signal=SIGINT:when=1"}),
         .ends = Ends::kSignal, .bNewContent = false},
    };
    for (const Row& row : rows) {
        Check(row);
        if (HasFailure())
            break;
    }
}

// The message for a failed cleanup is prepared before it may be needed; no
// program name makes it overflow (the sanitizer build checks the bounds).
TEST_F(OutputGuarantee, AVeryLongProgramNameIsHandled)
{
    CRunOptions options;
    options.strProgramName = std::string(5000, 'r');
    const std::string output = m_dir.Path("plan.FP");
    const CConvertRun run = RunConvert({m_scene.input, output}, options);
    EXPECT_EQ(run.nExitStatus, 0) << run.strErr;
    EXPECT_EQ(ReadFileBytes(output), m_strNew);
}

}  // namespace
