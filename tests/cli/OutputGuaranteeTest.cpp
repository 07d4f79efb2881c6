// What a conversion does to the file at its output path, fault by fault:
// afterwards the path holds the earlier file byte for byte or the complete
// new plan, the file keeps its identity (inode where it must, other links,
// owner, group, mode), a symbolic link stays a link, and no temporary file is
// left in the folder.
//
// Faults come from the system (another user, a folder we may not write, a
// file-size limit) and from strace's fault injection: one system call made to
// fail, or a signal delivered at it. Another user's view needs root to take
// it (setuid in the child); strace comes from scripts/install-deps.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RunConvert.h"
#include "TestFiles.h"

namespace {

constexpr uid_t kOtherUser = 65534;  // nobody
const char kEarlier[] = "earlier content\r\n";

// The sanitizer runtime makes system calls of its own (readlink, write) that
// an injected error meets first; such rows run in the plain build only.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerRuntime = true;
#else
constexpr bool kSanitizerRuntime = false;
#endif

bool InjectsErrors(const std::vector<std::string>& wrapper)
{
    return std::any_of(wrapper.begin(), wrapper.end(),
                       [](const std::string& arg) { return arg.find(":error=") != std::string::npos; });
}

bool HaveStrace()
{
    return ::access("/usr/bin/strace", X_OK) == 0;
}

// LeakSanitizer cannot work under ptrace; the sanitizer build's other checks can.
const char kNoLeakCheck[] = "ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:abort_on_error=1";

// strace running the converter with one kind of call failing or signalled.
std::vector<std::string> Strace(std::vector<std::string> filters)
{
    std::vector<std::string> wrapper{"/usr/bin/strace", "-f", "-qq", "-o", "/dev/null", "-E", kNoLeakCheck};
    for (std::string& filter : filters) {
        wrapper.emplace_back("-e");
        wrapper.push_back(std::move(filter));
    }
    return wrapper;
}

struct CFileState {
    bool bExists = false;
    bool bLink = false;
    std::string bytes;
    ino_t nInode = 0;
    nlink_t nLinks = 0;
    uid_t nUid = 0;
    gid_t nGid = 0;
    mode_t nMode = 0;
};

CFileState StateOf(const std::string& path)
{
    CFileState state;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return state;
    state.bExists = true;
    state.bLink = S_ISLNK(st.st_mode);
    if (state.bLink)
        return state;
    state.bytes = ReadFileBytes(path);
    state.nInode = st.st_ino;
    state.nLinks = st.st_nlink;
    state.nUid = st.st_uid;
    state.nGid = st.st_gid;
    state.nMode = st.st_mode & 07777;
    return state;
}

std::set<std::string> FolderEntries(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Only root can give a file away; without root the row is skipped.
void Chown(const std::string& path, uid_t nUid)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    ASSERT_EQ(::lchown(path.c_str(), nUid, nUid), 0) << path;
}

void Chmod(const std::string& path, mode_t nMode)
{
    ASSERT_EQ(::chmod(path.c_str(), nMode), 0) << path;
}

// The scene of one row: a folder out/ in a temporary folder everyone may
// enter, the worked X-Plane example as input.
struct CScene {
    std::string folder;
    std::string input;
    std::string Path(const std::string& name) const { return folder + "/" + name; }
    std::string Earlier(const std::string& name, mode_t nMode = 0644) const
    {
        WriteFileBytes(Path(name), kEarlier);
        Chmod(Path(name), nMode);
        return Path(name);
    }
};

enum class Ends { kSuccess, kWriteError, kSignal };

struct Row {
    const char* name;
    // Makes the scene and returns the output path to give the converter.
    std::function<std::string(const CScene&)> setup;
    // The run: as whom, under which fault.
    std::function<CRunOptions(const CScene&, const std::string& output)> options;
    Ends ends;
    bool bNewContent;  // the path then holds the new plan (else the earlier file)
    bool bSameInode;   // the file the path names is still the same inode
    bool bNeedsStrace = false;
    std::string watch = {};  // the path whose state is checked, when not the output
};

CRunOptions AsOtherUser(const CScene&, const std::string&)
{
    CRunOptions options;
    options.nUid = kOtherUser;
    return options;
}

CRunOptions AsUs(const CScene&, const std::string&)
{
    return {};
}

// Scenes: the output path each makes.
std::string NewPlan(const CScene& s)
{
    return s.Path("plan.FP");
}

std::string EarlierPlan(const CScene& s)
{
    return s.Earlier("plan.FP");
}

// plan.FP with a second name, other.FP.
std::string HardLinkedPlan(const CScene& s)
{
    const std::string output = s.Earlier("plan.FP");
    std::filesystem::create_hard_link(output, s.Path("other.FP"));
    return output;
}

// link.FP naming real.FP, which holds the earlier file.
std::string LinkToEarlier(const CScene& s)
{
    s.Earlier("real.FP");
    std::filesystem::create_symlink("real.FP", s.Path("link.FP"));
    return s.Path("link.FP");
}

// link.FP naming new.FP, which does not exist.
std::string DanglingLink(const CScene& s)
{
    std::filesystem::create_symlink("new.FP", s.Path("link.FP"));
    return s.Path("link.FP");
}

// The run under strace with these filters.
std::function<CRunOptions(const CScene&, const std::string&)> Inject(std::vector<std::string> filters)
{
    return [filters](const CScene&, const std::string&) {
        CRunOptions options;
        options.wrapper = Strace(filters);
        return options;
    };
}

// Every stat of the output path fails with EIO, for the user nUid (-1: us).
std::function<CRunOptions(const CScene&, const std::string&)> LookingAtTheOutputFails(int nUid)
{
    return [nUid](const CScene&, const std::string& output) {
        CRunOptions options;
        options.nUid = nUid;
        options.wrapper = Strace({"trace=newfstatat,statx", "inject=newfstatat,statx:error=EIO"});
        options.wrapper.insert(options.wrapper.begin() + 1, {"-P", output});
        return options;
    };
}

class OutputGuarantee : public ::testing::Test {
protected:
    void SetUp() override
    {
        Chmod(m_dir.Path(""), 0755);
        m_scene.folder = m_dir.Path("out");
        m_scene.input = m_dir.Path("in.fms");
        WriteFileBytes(m_scene.input, ReadTestData("xplane_worked_example.fms"));
        Chmod(m_scene.input, 0644);
        m_strNew = ReadTestData("xplane_worked_example.FP");
    }

    void Check(const Row& row)
    {
        SCOPED_TRACE(row.name);
        if (row.bNeedsStrace && !HaveStrace()) {
            ADD_FAILURE() << "strace is needed (scripts/install-deps installs it)";
            return;
        }
        std::filesystem::remove_all(m_scene.folder);
        std::filesystem::create_directory(m_scene.folder);
        Chmod(m_scene.folder, 0777);
        const std::string output = row.setup(m_scene);
        if (IsSkipped() || HasFatalFailure())
            return;
        const CRunOptions options = row.options(m_scene, output);
        if (options.nUid >= 0 && ::geteuid() != 0)
            GTEST_SKIP() << "taking another user's part needs root";
        if (kSanitizerRuntime && InjectsErrors(options.wrapper))
            GTEST_SKIP() << "the sanitizer runtime's own system calls would meet the injected error";
        const std::string watched = row.watch.empty() ? output : m_scene.Path(row.watch);
        const CFileState before = StateOf(watched);
        std::set<std::string> entries = FolderEntries(m_scene.folder);
        if (!before.bExists && row.bNewContent)
            entries.insert(std::filesystem::path(watched).filename().string());

        const CConvertRun run = RunConvert({m_scene.input, output}, options);

        switch (row.ends) {
        case Ends::kSuccess:
            EXPECT_EQ(run.nExitStatus, 0) << run.strErr;
            EXPECT_EQ(run.strOut, Lines({kXPlaneDetected, kSuccess}));
            EXPECT_EQ(run.strErr, "");
            break;
        case Ends::kWriteError:
            EXPECT_EQ(run.nExitStatus, 2);
            EXPECT_EQ(run.strOut, Lines({kXPlaneDetected, kWriteError}));
            EXPECT_TRUE(run.strErr.starts_with("routemill-convert: " + output + ": ")) << run.strErr;
            break;
        case Ends::kSignal:
            EXPECT_NE(run.nSignal, 0) << "exit " << run.nExitStatus << ", " << run.strErr;
            break;
        }

        const CFileState after = StateOf(watched);
        EXPECT_EQ(after.bLink, before.bLink);
        if (row.bNewContent) {
            EXPECT_EQ(after.bytes, m_strNew);
        } else {
            EXPECT_EQ(after.bExists, before.bExists);
            EXPECT_EQ(after.bytes, before.bytes);
        }
        if (before.bExists && !before.bLink) {
            if (row.bSameInode) {
                EXPECT_EQ(after.nInode, before.nInode);
            }
            EXPECT_EQ(after.nLinks, before.nLinks);
            EXPECT_EQ(after.nUid, before.nUid);
            EXPECT_EQ(after.nGid, before.nGid);
            EXPECT_EQ(after.nMode, before.nMode);
        }
        EXPECT_EQ(FolderEntries(m_scene.folder), entries) << "a temporary file was left";
    }

    CTempDir m_dir;
    CScene m_scene;
    std::string m_strNew;
};

// One row of a table is one test, so that a row that cannot run here is
// reported as skipped with its reason.
class OutputGuaranteeRow : public OutputGuarantee, public ::testing::WithParamInterface<Row> {};

TEST_P(OutputGuaranteeRow, Holds)
{
    Check(GetParam());
}

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

std::string RowName(const ::testing::TestParamInfo<Row>& info)
{
    std::string name;
    bool bUpper = true;
    for (const char ch : std::string_view(info.param.name)) {
        if (std::isalnum(static_cast<unsigned char>(ch))) {
            name += bUpper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
            bUpper = false;
        } else {
            bUpper = true;
        }
    }
    return name;
}

std::vector<Row> KeepsTheFileItsLinksOwnerAndModeRows()
{
        return {
        {"a file of one link is replaced, keeping its mode",
         [](const CScene& s) { return s.Earlier("plan.FP", 0640); }, AsUs, Ends::kSuccess, true, false},
        {"a hard-linked file is rewritten in place, so every name shows the new plan",
         HardLinkedPlan, AsUs, Ends::kSuccess, true, true},
        {"the other name of a hard-linked file shows the new plan too",
         HardLinkedPlan, AsUs, Ends::kSuccess, true, true, false, "other.FP"},
        {"our own writable file in a folder we may not write (0555)",
         [](const CScene& s) {
             const std::string output = s.Earlier("plan.FP");
             Chown(output, kOtherUser);
             Chmod(s.folder, 0555);
             return output;
         },
         AsOtherUser, Ends::kSuccess, true, true},
        {"another user's 0666 file in a sticky folder",
         [](const CScene& s) {
             const std::string output = s.Earlier("plan.FP", 0666);
             Chmod(s.folder, 01777);
             return output;
         },
         AsOtherUser, Ends::kSuccess, true, true},
        {"another user's writable file keeps its owner",
         [](const CScene& s) { return s.Earlier("plan.FP", 0666); }, AsOtherUser, Ends::kSuccess, true, true},
        {"root converting onto a user's file keeps the user as owner",
         [](const CScene& s) {
             const std::string output = s.Earlier("plan.FP", 0600);
             Chown(output, kOtherUser);
             return output;
         },
         AsUs, Ends::kSuccess, true, false},
        {"a 255-byte name, replaced", [](const CScene& s) { return s.Earlier(std::string(252, 'n') + ".FP"); },
         AsUs, Ends::kSuccess, true, false},
        {"a 255-byte name, new", [](const CScene& s) { return s.Path(std::string(252, 'n') + ".FP"); }, AsUs,
         Ends::kSuccess, true, false},
        {"our own read-only file is not replaced",
         [](const CScene& s) {
             const std::string output = s.Earlier("plan.FP", 0444);
             Chown(output, kOtherUser);
             return output;
         },
         AsOtherUser, Ends::kWriteError, false, true},
    };
}
INSTANTIATE_TEST_SUITE_P(KeepsTheFileItsLinksOwnerAndMode, OutputGuaranteeRow, ::testing::ValuesIn(KeepsTheFileItsLinksOwnerAndModeRows()), RowName);

std::vector<Row> SymbolicLinksAreFollowedAndNeverReplacedRows()
{
        return {
        {"a link has the file it names replaced",
         LinkToEarlier,
         AsUs, Ends::kSuccess, true, false, false, "real.FP"},
        {"the link itself stays a link",
         LinkToEarlier,
         AsUs, Ends::kSuccess, false, false, false, "link.FP"},
        {"a dangling link creates the file it names",
         DanglingLink,
         AsUs, Ends::kSuccess, true, false, false, "new.FP"},
        {"a loop of links fails and stays a loop",
         [](const CScene& s) {
             std::filesystem::create_symlink("b.FP", s.Path("a.FP"));
             std::filesystem::create_symlink("a.FP", s.Path("b.FP"));
             return s.Path("a.FP");
         },
         AsUs, Ends::kWriteError, false, false, false, "a.FP"},
        {"a link that cannot be read fails; the file it names keeps its plan",
         LinkToEarlier,
         Inject({"trace=readlink", "inject=readlink:error=EIO"}),
         Ends::kWriteError, false, true, true, "real.FP"},
        {"a dangling link that cannot be read fails and stays a link",
         DanglingLink,
         Inject({"trace=readlink", "inject=readlink:error=EIO:when=2+"}),
         Ends::kWriteError, false, false, true, "link.FP"},
    };
}
INSTANTIATE_TEST_SUITE_P(SymbolicLinksAreFollowedAndNeverReplaced, OutputGuaranteeRow, ::testing::ValuesIn(SymbolicLinksAreFollowedAndNeverReplacedRows()), RowName);

// One failing call fails the conversion and changes nothing, or, for the
// calls that give the new file the earlier one's identity, switches to a
// rewrite in place that keeps it.
std::vector<Row> OneFailingCallFailsClosedRows()
{
        return {
        {"looking at the file fails: a read-only file of ours is not replaced",
         [](const CScene& s) {
             const std::string output = s.Earlier("plan.FP", 0444);
             Chown(output, kOtherUser);
             return output;
         },
         LookingAtTheOutputFails(kOtherUser),
         Ends::kWriteError, false, true, true},
        {"looking at the file fails: a writable file is not replaced either",
         EarlierPlan,
         LookingAtTheOutputFails(-1),
         Ends::kWriteError, false, true, true},
        {"fchmod fails: the file is rewritten in place and keeps its mode",
         [](const CScene& s) { return s.Earlier("plan.FP", 0640); }, Inject({"trace=fchmod", "inject=fchmod:error=EPERM"}),
         Ends::kSuccess, true, true, true},
        {"fchown fails: the file is rewritten in place and keeps its owner",
         [](const CScene& s) {
             const std::string output = s.Earlier("plan.FP", 0640);
             Chown(output, kOtherUser);
             return output;
         },
         Inject({"trace=fchown", "inject=fchown:error=EPERM"}), Ends::kSuccess, true, true, true},
        {"writing the new file fails", EarlierPlan,
         Inject({"trace=write", "inject=write:error=ENOSPC:when=1"}), Ends::kWriteError, false, true, true},
        {"writing a new file fails", NewPlan,
         Inject({"trace=write", "inject=write:error=ENOSPC:when=1"}), Ends::kWriteError, false, true, true},
        {"syncing the new file fails", EarlierPlan,
         Inject({"trace=fsync", "inject=fsync:error=EIO:when=1"}), Ends::kWriteError, false, true, true},
        {"the rename fails", EarlierPlan,
         Inject({"trace=renameat,renameat2", "inject=renameat,renameat2:error=EIO"}), Ends::kWriteError, false, true, true},
        {"rewriting in place fails half way: the earlier content is written back",
         HardLinkedPlan,
         Inject({"trace=pwrite64", "inject=pwrite64:error=ENOSPC:when=1"}), Ends::kWriteError, false, true, true},
        {"syncing in place fails: the earlier content is written back",
         HardLinkedPlan,
         Inject({"trace=fsync", "inject=fsync:error=EIO:when=1"}), Ends::kWriteError, false, true, true},
    };
}
INSTANTIATE_TEST_SUITE_P(OneFailingCallFailsClosed, OutputGuaranteeRow, ::testing::ValuesIn(OneFailingCallFailsClosedRows()), RowName);

// Signals while the plan is written, and a file-size limit.
std::vector<Row> SignalsAndLimitsLeaveNoTemporaryFileRows()
{
    // The plan goes out with write() into a new file, with pwrite() in place.
    auto signalAtWrite = [](const char* pszSignal) {
        return Inject({"trace=write,pwrite64", std::string("inject=write,pwrite64:signal=") + pszSignal + ":when=1"});
    };
    auto sizeLimit = [](const CScene&, const std::string&) {
        CRunOptions options;
        options.nFileSizeLimit = 512;  // the plan is larger
        return options;
    };
        return {
        {"SIGTERM", EarlierPlan, signalAtWrite("SIGTERM"), Ends::kSignal,
         false, true, true},
        {"SIGINT", EarlierPlan, signalAtWrite("SIGINT"), Ends::kSignal, false,
         true, true},
        {"SIGHUP on a new file", NewPlan, signalAtWrite("SIGHUP"),
         Ends::kSignal, false, true, true},
        {"SIGTERM while rewriting in place: the earlier content is back first", HardLinkedPlan, signalAtWrite("SIGTERM"),
         Ends::kSignal, false, true, true},
        {"a file-size limit", EarlierPlan, sizeLimit, Ends::kWriteError,
         false, true},
        {"a file-size limit on a new file", NewPlan, sizeLimit,
         Ends::kWriteError, false, true},
        {"a file-size limit while rewriting in place", HardLinkedPlan, sizeLimit, Ends::kWriteError, false, true},
    };
}
INSTANTIATE_TEST_SUITE_P(SignalsAndLimitsLeaveNoTemporaryFile, OutputGuaranteeRow, ::testing::ValuesIn(SignalsAndLimitsLeaveNoTemporaryFileRows()), RowName);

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

// The rename is made durable: the new file is synced before it, the folder
// after it, and the temporary file is created, renamed and the folder synced
// through one descriptor of the folder. The process never sets its umask
// (which would race with other threads of the dialog).
TEST_F(OutputGuarantee, TheRenameIsSyncedInTheFolderItLookedAt)
{
    if (!HaveStrace())
        FAIL() << "strace is needed (scripts/install-deps installs it)";
    const std::string log = m_dir.Path("trace");
    for (const bool bExisting : {false, true}) {
        SCOPED_TRACE(bExisting ? "existing output" : "new output");
        const std::string output = m_dir.Path("plan.FP");
        std::filesystem::remove(output);
        if (bExisting)
            WriteFileBytes(output, kEarlier);
        CRunOptions options;
        options.wrapper = {"/usr/bin/strace", "-f", "-qq", "-o", log, "-E", kNoLeakCheck,
                           "-e", "trace=openat,renameat,renameat2,fsync,umask,close"};
        ASSERT_EQ(RunConvert({m_scene.input, output}, options).nExitStatus, 0);

        // The calls in order, descriptors told apart by what they were opened on.
        std::ifstream trace(log);
        std::string line;
        const std::string folder = m_dir.Path("").substr(0, m_dir.Path("").size() - 1);
        std::map<std::string, std::string> opened;  // descriptor -> what it was last opened on
        std::vector<std::string> events;
        auto descriptorAfter = [&line](std::size_t start) {
            return line.substr(start, line.find_first_of(",)", start) - start);
        };
        while (std::getline(trace, line)) {
            if (line.find("umask(") != std::string::npos)
                events.push_back("umask");
            const std::size_t result = line.rfind("= ");
            if (line.find("openat(") != std::string::npos && result != std::string::npos) {
                const std::string fd = line.substr(result + 2, line.find(' ', result + 2) - result - 2);
                const std::size_t call = line.find("openat(") + 7;
                if (line.find("\".routemill-") != std::string::npos)
                    opened[fd] = "file in " + opened[descriptorAfter(call)];
                else if (line.find("\"" + folder + "\", O_RDONLY|O_CLOEXEC|O_DIRECTORY") != std::string::npos)
                    opened[fd] = "folder";
                else
                    opened[fd] = "other";
            }
            for (const char* pszRename : {"renameat(", "renameat2("}) {
                const std::size_t call = line.find(pszRename);
                if (call != std::string::npos && line.find("= 0") != std::string::npos) {
                    const std::size_t first = call + std::string_view(pszRename).size();
                    const std::size_t second = line.find(", ", line.find(", ", first) + 2) + 2;
                    events.push_back("rename in " + opened[descriptorAfter(first)] + " to "
                                     + opened[descriptorAfter(second)]);
                }
            }
            if (line.find("fsync(") != std::string::npos)
                events.push_back("fsync " + opened[descriptorAfter(line.find("fsync(") + 6)]);
        }
        EXPECT_EQ(events, (std::vector<std::string>{"fsync file in folder", "rename in folder to folder",
                                                    "fsync folder"}));
    }
}

// Standard output that cannot take the result lines: said on stderr, with a
// status of its own; the conversion itself is done.
TEST_F(OutputGuarantee, ResultLinesThatCannotBeWrittenAreAnError)
{
    struct StdoutRow {
        const char* name;
        CRunOptions options;
    };
    CRunOptions full;
    full.strStdout = "/dev/full";
    CRunOptions closedPipe;
    closedPipe.bStdoutClosedPipe = true;
    const StdoutRow rows[] = {{"a full disk", full}, {"a closed pipe", closedPipe}};
    for (const StdoutRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string output = m_dir.Path("plan.FP");
        std::filesystem::remove(output);
        const CConvertRun run = RunConvert({m_scene.input, output}, row.options);
        EXPECT_EQ(run.nExitStatus, 74);
        EXPECT_TRUE(run.strErr.starts_with("routemill-convert: cannot write the results to standard output: "))
            << run.strErr;
        EXPECT_EQ(ReadFileBytes(output), m_strNew);
    }
}

// The 1-based number, among the calls of one kind, of the first call whose
// strace line holds marker, in a dry run onto a new file in another folder.
int CallNumber(const std::string& input, const std::string& syscall, const std::string& marker)
{
    CTempDir dir;
    CRunOptions options;
    options.wrapper = {"/usr/bin/strace", "-f", "-qq", "-o", dir.Path("trace"), "-E", kNoLeakCheck,
                       "-e", "trace=" + syscall};
    if (RunConvert({input, dir.Path("dry.FP")}, options).nExitStatus != 0)
        return 0;
    std::ifstream trace(dir.Path("trace"));
    std::string line;
    for (int nCall = 1; std::getline(trace, line); ++nCall) {
        if (line.find(marker) != std::string::npos)
            return nCall;
    }
    return 0;
}

// A signal at each window of the temporary file's life, and a second signal
// while the first one's cleanup runs: the program ends by the signal and the
// temporary file is gone. A run that loops instead is ended by timeout.
TEST_F(OutputGuarantee, ASignalInEveryWindowLeavesNoTemporaryFile)
{
    if (!HaveStrace())
        FAIL() << "strace is needed (scripts/install-deps installs it)";
    const int nInstall = CallNumber(m_scene.input, "rt_sigaction", "rt_sigaction(SIGINT, {sa_handler=0x");
    const int nCreate = CallNumber(m_scene.input, "openat", "\".routemill-");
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
        {"SIGINT just as its handler is installed", EarlierPlan,
         injected({"trace=rt_sigaction", "inject=rt_sigaction:signal=SIGINT:when=" + std::to_string(nInstall)}),
         Ends::kSignal, false, true, true},
        {"SIGTERM as the temporary file is created", EarlierPlan,
         injected({"trace=openat", "inject=openat:signal=SIGTERM:when=" + std::to_string(nCreate)}),
         Ends::kSignal, false, true, true},
        {"SIGINT while the cleanup of a SIGTERM is interrupted", NewPlan,
         injected({"trace=write,unlinkat", "inject=write:signal=SIGTERM:when=1",
                   "inject=unlinkat:error=EINTR:signal=SIGINT:when=1"}),
         Ends::kSignal, false, true, true},
    };
    for (const Row& row : rows) {
        Check(row);
        if (HasFailure())
            break;
    }
}

// A folder whose file system cannot sync folders (EINVAL, ENOTSUP) is no
// failure; another error there is a late one: the new file is in place.
TEST_F(OutputGuarantee, AFolderThatCannotBeSyncedIsNotAFailure)
{
    if (!HaveStrace())
        FAIL() << "strace is needed (scripts/install-deps installs it)";
    if (kSanitizerRuntime)
        GTEST_SKIP() << "the sanitizer runtime's own system calls would meet the injected error";
    struct SyncRow {
        const char* pszError;
        int nExitStatus;
    };
    for (const SyncRow& row : {SyncRow{"EINVAL", 0}, SyncRow{"EOPNOTSUPP", 0}, SyncRow{"EIO", 2}}) {
        SCOPED_TRACE(row.pszError);
        const std::string output = m_dir.Path("plan.FP");
        WriteFileBytes(output, kEarlier);
        CRunOptions options;
        // The second fsync is the folder's, after the file's and the rename.
        options.wrapper = Strace({"trace=fsync", std::string("inject=fsync:error=") + row.pszError + ":when=2"});
        const CConvertRun run = RunConvert({m_scene.input, output}, options);
        EXPECT_EQ(run.nExitStatus, row.nExitStatus) << run.strErr;
        EXPECT_EQ(ReadFileBytes(output), m_strNew);
        if (row.nExitStatus == 0) {
            EXPECT_EQ(run.strErr, "");
        } else {
            EXPECT_NE(run.strErr.find(": the new file is in place, but its folder could not be synced: "),
                      std::string::npos) << run.strErr;
        }
    }
}

// Extended attributes and access lists stay with the file: copied to the new
// file before the rename, or kept by a rewrite in place when they cannot be.
class OutputAttributes : public OutputGuarantee {
protected:
    void SetUp() override
    {
        OutputGuarantee::SetUp();
        if (::access("/usr/bin/setfattr", X_OK) != 0 || ::access("/usr/bin/setfacl", X_OK) != 0)
            FAIL() << "setfattr and setfacl are needed (scripts/install-deps installs attr and acl)";
    }

    static bool Shell(const std::string& command)
    {
        return std::system(("/bin/sh -c '" + command + "' >/dev/null 2>&1").c_str()) == 0;
    }

    // getfattr's and getfacl's listing of path, for comparison.
    static std::string Attributes(const std::string& path)
    {
        CTempDir dir;
        std::system(("getfattr --absolute-names -d -m - " + path + " > " + dir.Path("a") + " 2>/dev/null").c_str());
        std::system(("getfacl --absolute-names --numeric -c " + path + " > " + dir.Path("b") + " 2>/dev/null").c_str());
        return ReadFileBytes(dir.Path("a")) + ReadFileBytes(dir.Path("b"));
    }

    // A plan with user.origin and an entry for a colleague (uid 65534),
    // converted onto under wrapper: the attributes are the same after.
    void Check(const std::vector<std::string>& wrapper, bool bSameInode)
    {
        const std::string output = m_dir.Path("plan.FP");
        WriteFileBytes(output, kEarlier);
        Chmod(output, 0640);
        ASSERT_TRUE(Shell("setfattr -n user.origin -v simulator " + output));
        ASSERT_TRUE(Shell("setfacl -m user:65534:rw " + output));
        const std::string before = Attributes(output);
        ASSERT_NE(before.find("user.origin=\"simulator\""), std::string::npos) << before;
        ASSERT_NE(before.find("user:65534:rw-"), std::string::npos) << before;
        const ino_t nInode = StateOf(output).nInode;

        CRunOptions options;
        options.wrapper = wrapper;
        const CConvertRun run = RunConvert({m_scene.input, output}, options);
        EXPECT_EQ(run.nExitStatus, 0) << run.strErr;
        EXPECT_EQ(ReadFileBytes(output), m_strNew);
        EXPECT_EQ(Attributes(output), before);
        EXPECT_EQ(StateOf(output).nInode == nInode, bSameInode);

        // The colleague the access list names can still write the plan.
        if (::geteuid() == 0) {
            CRunOptions colleague;
            colleague.nUid = 65534;
            EXPECT_EQ(RunConvert({m_scene.input, output}, colleague).nExitStatus, 0);
        }
    }
};

TEST_F(OutputAttributes, AReplacedFileKeepsThem)
{
    Check({}, false);
}

TEST_F(OutputAttributes, WhenTheyCannotBeGivenTheFileIsRewrittenInPlace)
{
    if (!HaveStrace())
        FAIL() << "strace is needed (scripts/install-deps installs it)";
    if (kSanitizerRuntime)
        GTEST_SKIP() << "the sanitizer runtime's own system calls would meet the injected error";
    Check(Strace({"trace=fsetxattr", "inject=fsetxattr:error=EPERM"}), true);
}

TEST_F(OutputAttributes, AFoldersDefaultListIsNotForcedOnAFileThatHadNone)
{
    const std::string folder = m_dir.Path("shared");
    std::filesystem::create_directory(folder);
    ASSERT_TRUE(Shell("setfacl -d -m user:65534:rwx " + folder));
    const std::string output = folder + "/plan.FP";
    WriteFileBytes(output, kEarlier);
    ASSERT_TRUE(Shell("setfacl -b " + output));
    const std::string before = Attributes(output);
    EXPECT_EQ(RunConvert({m_scene.input, output}).nExitStatus, 0);
    EXPECT_EQ(Attributes(output), before);
}

// A path that names a descriptor is written through it as the shell
// redirected it: after the earlier lines of a file opened for appending, into
// a pipe, into a process substitution. The redirected file keeps its inode.
TEST_F(OutputGuarantee, ADescriptorIsWrittenAsRedirected)
{
    const std::string results = Lines({kXPlaneDetected, kSuccess});
    struct DescriptorRow {
        const char* name;
        const char* command;  // $C converter, $IN input, run in the scene's folder
        const char* file;     // what it leaves
        bool bEarlierFirst;   // the file held kEarlier before, and keeps it first
        bool bResults;        // the result lines follow the plan
    };
    const DescriptorRow rows[] = {
        {"/dev/stdout appended to a log", "\"$C\" \"$IN\" /dev/stdout >> log.txt", "log.txt", true, true},
        {"/dev/stdout into a pipe", "\"$C\" \"$IN\" /dev/stdout | cat > piped.txt", "piped.txt", false, true},
        {"/dev/stderr appended to a log", "\"$C\" \"$IN\" /dev/stderr 2>> log.txt >/dev/null", "log.txt", true,
         false},
        {"/proc/self/fd/3 appended to a log", "\"$C\" \"$IN\" /proc/self/fd/3 3>> log.txt >/dev/null", "log.txt",
         true, false},
        {"a process substitution", "\"$C\" \"$IN\" >(cat > sub.FP) >/dev/null; wait $!", "sub.FP", false, false},
    };
    for (const DescriptorRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(m_scene.folder);
        std::filesystem::create_directory(m_scene.folder);
        const std::string file = m_scene.Path(row.file);
        if (row.bEarlierFirst)
            WriteFileBytes(file, kEarlier);
        const ino_t nInode = StateOf(file).nInode;
        const std::string command = "cd '" + m_scene.folder + "' && C='" + ROUTEMILL_CONVERT + "' IN='"
            + m_scene.input + "' /bin/bash -c '" + row.command + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(ReadFileBytes(file),
                  (row.bEarlierFirst ? kEarlier : "") + m_strNew + (row.bResults ? results : ""));
        if (row.bEarlierFirst) {
            EXPECT_EQ(StateOf(file).nInode, nInode);
        }
        EXPECT_EQ(FolderEntries(m_scene.folder), std::set<std::string>{row.file}) << "a temporary file was left";
    }
}

// The name is checked just before the rename: a file put there while the
// plan was written (by another program saving the same name) is not
// replaced, and the temporary file goes.
TEST_F(OutputGuarantee, AFilePutInItsPlaceMeanwhileIsNotReplaced)
{
    if (!HaveStrace())
        FAIL() << "strace is needed (scripts/install-deps installs it)";
    std::filesystem::create_directory(m_scene.folder);
    const std::string output = m_scene.Earlier("plan.FP");
    CRunOptions options;
    // The new file's sync waits long enough for the swap below.
    options.wrapper = Strace({"trace=fsync", "inject=fsync:delay_enter=2000000:when=1"});
    auto run = std::async(std::launch::async, [&] { return RunConvert({m_scene.input, output}, options); });
    bool bSwapped = false;
    for (int nTry = 0; nTry < 1000 && !bSwapped; ++nTry) {
        for (const std::string& name : FolderEntries(m_scene.folder)) {
            if (name.starts_with(".routemill-")) {
                WriteFileBytes(m_scene.Path("theirs"), "their plan\r\n");
                std::filesystem::rename(m_scene.Path("theirs"), output);
                bSwapped = true;
            }
        }
        if (!bSwapped)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const CConvertRun result = run.get();
    ASSERT_TRUE(bSwapped) << "the temporary file was never seen";
    EXPECT_EQ(result.nExitStatus, 2);
    EXPECT_NE(result.strErr.find("another file took its place"), std::string::npos) << result.strErr;
    EXPECT_EQ(ReadFileBytes(output), "their plan\r\n");
    EXPECT_EQ(FolderEntries(m_scene.folder), std::set<std::string>{"plan.FP"});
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
