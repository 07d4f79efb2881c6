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

void Chown(const std::string& path, uid_t nUid)
{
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
        if (::geteuid() != 0)
            GTEST_SKIP() << "these cases take another user's part, which needs root";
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
        const CRunOptions options = row.options(m_scene, output);
        if (kSanitizerRuntime && InjectsErrors(options.wrapper))
            return;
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

TEST_F(OutputGuarantee, KeepsTheFileItsLinksOwnerAndMode)
{
    const Row rows[] = {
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
    for (const Row& row : rows)
        Check(row);
}

TEST_F(OutputGuarantee, SymbolicLinksAreFollowedAndNeverReplaced)
{
    const Row rows[] = {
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
    for (const Row& row : rows)
        Check(row);
}

// One failing call fails the conversion and changes nothing, or, for the
// calls that give the new file the earlier one's identity, switches to a
// rewrite in place that keeps it.
TEST_F(OutputGuarantee, OneFailingCallFailsClosed)
{
    const Row rows[] = {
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
    for (const Row& row : rows)
        Check(row);
}

// Signals while the plan is written, and a file-size limit.
TEST_F(OutputGuarantee, SignalsAndLimitsLeaveNoTemporaryFile)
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
    const Row rows[] = {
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
    for (const Row& row : rows)
        Check(row);
}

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

}  // namespace
