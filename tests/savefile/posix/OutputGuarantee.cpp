/*
 * Runs the converter on a prepared folder and compares what the output path holds before and
 * after. SetUp makes the input and the expected texts once per test; Check then builds the row's
 * scene, takes its run options, records the state, converts, and judges exit status, messages,
 * bytes, identity and folder entries in turn. The scene and option functions are the parts rows
 * are put together from. The strace functions build the wrapper that injects faults and read its
 * listings to number system calls.
 */
#include "OutputGuarantee.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>

bool HaveStrace()
{
    return ::access("/usr/bin/strace", X_OK) == 0;
}

// Only an injected error counts: "inject=write:error=EIO" gives true,
// "inject=write:signal=SIGKILL" false, so rows that only deliver a signal still run in the
// sanitizer build.
bool InjectsErrors(const std::vector<std::string>& wrapper)
{
    return std::any_of(wrapper.begin(), wrapper.end(),
                       [](const std::string& arg) { return arg.find(":error=") != std::string::npos; });
}

std::vector<std::string> Strace(std::vector<std::string> filters, const std::string& log)
{
    // The listing goes to log because Check compares the converter's standard error exactly, and
    // strace would otherwise write there too.
    std::vector<std::string> wrapper{"/usr/bin/strace", "-f", "-qq", "-o", log, "-E", kNoLeakCheck};
    for (std::string& filter : filters) {
        wrapper.emplace_back("-e");
        wrapper.push_back(std::move(filter));
    }
    return wrapper;
}

std::vector<CSystemCall> SystemCallsIn(const std::string& log)
{
    // "PID name(...": a call; "PID <... name resumed>" ends one listed already.
    std::vector<CSystemCall> calls;
    std::map<std::string, int> counts;
    std::ifstream listing(log);
    for (std::string line; std::getline(listing, line);) {
        std::size_t nAt = line.find_first_not_of("0123456789");
        if (nAt == 0 || nAt == std::string::npos)
            continue;
        nAt = line.find_first_not_of(' ', nAt);
        const std::size_t nEnd = line.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_", nAt);
        // Resumed halves and strace's notes start with '<', '+' or '-', so their name is empty
        // (nEnd == nAt) and they are passed over.
        if (nAt == std::string::npos || nEnd == nAt || nEnd == std::string::npos || line[nEnd] != '(')
            continue;
        std::string name = line.substr(nAt, nEnd - nAt);
        // Taken before name is moved from. Calls write, read, write become {"write", 1}, {"read",
        // 1}, {"write", 2}.
        const int nNth = ++counts[name];
        calls.push_back({std::move(name), nNth});
    }
    return calls;
}

int CallNumber(const std::vector<std::string>& args, const std::string& syscall, const std::string& marker,
               int* pnExitStatus)
{
    CTempDir dir;
    CRunOptions options;
    options.wrapper = {"/usr/bin/strace", "-f", "-qq", "-o", dir.Path("trace"), "-E", kNoLeakCheck,
                       "-e", "trace=" + syscall};
    // This is a real conversion, so the output named in args may have changed by the time the
    // number is returned.
    const int nExitStatus = RunConvert(args, options).nExitStatus;
    if (pnExitStatus)
        *pnExitStatus = nExitStatus;
    std::ifstream trace(dir.Path("trace"));
    std::string line;
    for (int nCall = 1; std::getline(trace, line); ++nCall) {
        if (line.find(marker) != std::string::npos)
            return nCall;
    }
    return 0;
}

// Looks at the path itself, not through a link. For a link or anything else that is not a regular
// file, only bExists and bLink are filled in; the bytes and identity keep their defaults.
CFileState StateOf(const std::string& path)
{
    CFileState state;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return state;
    state.bExists = true;
    state.bLink = S_ISLNK(st.st_mode);
    if (state.bLink || !S_ISREG(st.st_mode))
        return state;
    state.bytes = ReadFileBytes(path);
    state.nInode = st.st_ino;
    state.nLinks = st.st_nlink;
    state.nUid = st.st_uid;
    state.nGid = st.st_gid;
    // Keeps the permission bits with setuid, setgid and sticky, and drops the file type.
    state.nMode = st.st_mode & 07777;
    return state;
}

// Names starting with a dot are included, so hidden temporary files are seen too.
std::set<std::string> FolderEntries(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The skip and the assertion leave only this function; a caller has to ask IsSkipped or
// HasFatalFailure before going on, as Check does. The number serves as user and as group, and a
// link itself is given away, not its target.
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

std::string CScene::Earlier(const std::string& name, mode_t nMode) const
{
    WriteFileBytes(Path(name), kEarlier);
    // Set explicitly, because the mode of a newly created file depends on the umask.
    Chmod(Path(name), nMode);
    return Path(name);
}

CRunOptions AsUs(const CScene&, const std::string&)
{
    return {};
}

CRunOptions AsOtherUser(const CScene&, const std::string&)
{
    CRunOptions options;
    options.nUid = kOtherUser;
    return options;
}

COptions Inject(std::vector<std::string> filters)
{
    // The filters are captured by value and Strace receives a copy, so a row can outlive the
    // caller's list and be run more than once.
    return [filters](const CScene&, const std::string&) {
        CRunOptions options;
        options.wrapper = Strace(filters);
        return options;
    };
}

std::string NewPlan(const CScene& s)
{
    return s.Path("plan.FP");
}

std::string EarlierPlan(const CScene& s)
{
    return s.Earlier("plan.FP");
}

std::string HardLinkedPlan(const CScene& s)
{
    const std::string output = s.Earlier("plan.FP");
    std::filesystem::create_hard_link(output, s.Path("other.FP"));
    return output;
}

std::string LinkToEarlier(const CScene& s)
{
    s.Earlier("real.FP");
    // The target is relative and so resolved from the link's own folder, not from the working
    // directory.
    std::filesystem::create_symlink("real.FP", s.Path("link.FP"));
    return s.Path("link.FP");
}

std::string DanglingLink(const CScene& s)
{
    std::filesystem::create_symlink("new.FP", s.Path("link.FP"));
    return s.Path("link.FP");
}

void OutputGuarantee::SetUp()
{
    // Another user must be able to enter this folder and read the input; otherwise such a row
    // would fail before it reached the output.
    Chmod(m_dir.Path(""), 0755);
    m_scene.folder = m_dir.Path("out");
    m_scene.input = m_dir.Path("in.fms");
    WriteFileBytes(m_scene.input, ReadTestData("xplane_worked_example.fms"));
    Chmod(m_scene.input, 0644);
    m_strNew = ReadTestData("xplane_worked_example.FP");
    m_strWarning = WarningLine(m_scene.input);
}

void OutputGuarantee::Check(const Row& row)
{
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(m_scene.folder);
    std::filesystem::create_directory(m_scene.folder);
    // Open to everyone whatever the umask, so that another user can create and rename here; a
    // row's setup may tighten it afterwards.
    Chmod(m_scene.folder, 0777);
    const std::string output = row.setup(m_scene);
    // A setup that could not give a file away has only marked the test as skipped or failed, so
    // that is asked here before converting.
    if (IsSkipped() || HasFatalFailure())
        return;
    const CRunOptions options = row.options(m_scene, output);
    if (options.nUid >= 0 && ::geteuid() != 0)
        GTEST_SKIP() << "taking another user's part needs root";
    const bool bStrace = std::any_of(options.wrapper.begin(), options.wrapper.end(),
                                     [](const std::string& arg) { return arg == "/usr/bin/strace"; });
    if (bStrace && !HaveStrace()) {
        ADD_FAILURE() << "strace is needed (scripts/install-deps installs it)";
        return;
    }
    if (kSanitizerRuntime && InjectsErrors(options.wrapper))
        GTEST_SKIP() << "the sanitizer runtime's own system calls would meet the injected error";
    // When the output is a link, a row expecting new content must name the target in watch:
    // StateOf reads no bytes through a link, so the comparison with the new plan would fail.
    const std::string watched = row.watch.empty() ? output : m_scene.Path(row.watch);
    const CFileState before = StateOf(watched);
    std::set<std::string> entries = FolderEntries(m_scene.folder);
    // entries becomes the expected listing. For a dangling link with new.FP watched, {"link.FP"}
    // becomes {"link.FP", "new.FP"}; when the earlier state should stay, nothing is added.
    if (!before.bExists && row.bNewContent)
        entries.insert(std::filesystem::path(watched).filename().string());

    const CConvertRun run = RunConvert({m_scene.input, output}, options);

    switch (row.ends) {
    case Ends::kSucceeds:
        EXPECT_EQ(run.nExitStatus, 0) << run.strErr;
        EXPECT_EQ(run.strOut, Lines({kXPlaneDetected, kSuccess}));
        EXPECT_EQ(run.strErr, m_strWarning);
        break;
    case Ends::kWriteFails:
        EXPECT_EQ(run.nExitStatus, 2);
        EXPECT_EQ(run.strOut, Lines({kXPlaneDetected, kWriteError}));
        EXPECT_TRUE(run.strErr.starts_with(m_strWarning + "routemill-convert: " + output + ": ")) << run.strErr;
        break;
    case Ends::kSignal:
        EXPECT_NE(run.nSignal, 0) << "exit " << run.nExitStatus << ", " << run.strErr;
        break;
    }
    if (!row.reason.empty()) {
        EXPECT_NE(run.strErr.find(row.reason), std::string::npos) << run.strErr;
    }

    const CFileState after = StateOf(watched);
    EXPECT_EQ(after.bLink, before.bLink);
    // Judged apart from the exit status, so a row may expect a reported failure with the new file
    // in place.
    if (row.bNewContent) {
        EXPECT_EQ(after.bytes, m_strNew);
    } else {
        EXPECT_EQ(after.bExists, before.bExists);
        EXPECT_EQ(after.bytes, before.bytes);
        // An intact file is never said to be lost.
        EXPECT_EQ(run.strErr.find("could not be written back"), std::string::npos) << run.strErr;
    }
    // A path that was missing or a link has no recorded identity to compare.
    if (before.bExists && !before.bLink) {
        // False asks for nothing: the inode may change or stay.
        if (row.bSameInode) {
            EXPECT_EQ(after.nInode, before.nInode);
        }
        EXPECT_EQ(after.nLinks, before.nLinks);
        EXPECT_EQ(after.nUid, before.nUid);
        EXPECT_EQ(after.nGid, before.nGid);
        EXPECT_EQ(after.nMode, before.nMode);
    }
    // The sets must be equal, so a name that vanished fails here as well as one left over.
    EXPECT_EQ(FolderEntries(m_scene.folder), entries) << "a temporary file was left";
}

TEST_P(OutputGuaranteeRow, Holds)
{
    Check(GetParam());
}

// gtest finds this overload through Row's namespace and prints the name instead of the object's
// raw bytes.
void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

// Test names may not hold spaces or punctuation: these are dropped and the next letter is made a
// capital, so "a new file, 2 links" becomes "ANewFile2Links". Names that differ only in
// punctuation would collide, and gtest requires them to be unique within a table.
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
