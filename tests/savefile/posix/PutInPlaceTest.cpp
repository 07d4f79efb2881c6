// Putting the new content in place: replace (by rename), in place, and
// directly; what each keeps of the file; one failing call; a file-size
// limit; and the races with another program while the plan is written.

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "OutputGuarantee.h"

namespace {

std::vector<Row> KeepsTheFileItsLinksOwnerAndModeRows()
{
    return {
        {.name = "a file of one link is replaced, keeping its mode",
         .setup = [](const CScene& s) { return s.Earlier("plan.FP", 0640); }},
        {.name = "a hard-linked file is rewritten in place, so every name shows the new plan",
         .setup = HardLinkedPlan, .bSameInode = true},
        {.name = "the other name of a hard-linked file shows the new plan too", .setup = HardLinkedPlan,
         .bSameInode = true, .watch = "other.FP"},
        {.name = "a longer hard-linked file is cut to the new plan",
         .setup = [](const CScene& s) {
             const std::string output = HardLinkedPlan(s);
             WriteFileBytes(output, std::string(5000, 'x'));
             return output;
         },
         .bSameInode = true},
        {.name = "our own writable file in a folder we may not write (0555)",
         .setup = [](const CScene& s) {
             const std::string output = s.Earlier("plan.FP");
             Chown(output, kOtherUser);
             Chmod(s.folder, 0555);
             return output;
         },
         .options = AsOtherUser, .bSameInode = true},
        {.name = "another user's 0666 file in a sticky folder",
         .setup = [](const CScene& s) {
             const std::string output = s.Earlier("plan.FP", 0666);
             Chmod(s.folder, 01777);
             return output;
         },
         .options = AsOtherUser, .bSameInode = true},
        {.name = "another user's writable file keeps its owner",
         .setup = [](const CScene& s) { return s.Earlier("plan.FP", 0666); }, .options = AsOtherUser,
         .bSameInode = true},
        {.name = "root converting onto a user's file keeps the user as owner",
         .setup = [](const CScene& s) {
             const std::string output = s.Earlier("plan.FP", 0600);
             Chown(output, kOtherUser);
             return output;
         }},
        {.name = "a 255-byte name, replaced",
         .setup = [](const CScene& s) { return s.Earlier(std::string(252, 'n') + ".FP"); }},
        {.name = "a 255-byte name, new", .setup = [](const CScene& s) { return s.Path(std::string(252, 'n') + ".FP"); }},
        {.name = "our own read-only file is not replaced",
         .setup = [](const CScene& s) {
             const std::string output = s.Earlier("plan.FP", 0444);
             Chown(output, kOtherUser);
             return output;
         },
         .options = AsOtherUser, .ends = Ends::kWriteFails, .bNewContent = false, .bSameInode = true,
         .reason = "Permission denied"},
        {.name = "a read-only file is not replaced for root either",
         .setup = [](const CScene& s) { return s.Earlier("plan.FP", 0444); }, .ends = Ends::kWriteFails,
         .bNewContent = false, .bSameInode = true, .reason = "Permission denied"},
    };
}
INSTANTIATE_TEST_SUITE_P(KeepsTheFileItsLinksOwnerAndMode, OutputGuaranteeRow,
                         ::testing::ValuesIn(KeepsTheFileItsLinksOwnerAndModeRows()), RowName);

// One failing call fails the conversion and changes nothing, or, for the
// calls that give the new file the earlier one's identity, switches to a
// rewrite in place that keeps it.
std::vector<Row> OneFailingCallFailsClosedRows()
{
    return {
        {.name = "fchmod fails: the file is rewritten in place and keeps its mode",
         .setup = [](const CScene& s) { return s.Earlier("plan.FP", 0640); },
         .options = Inject({"trace=fchmod", "inject=fchmod:error=EPERM"}), .bSameInode = true},
        {.name = "fchown fails: the file is rewritten in place and keeps its owner",
         .setup = [](const CScene& s) {
             const std::string output = s.Earlier("plan.FP", 0640);
             Chown(output, kOtherUser);
             return output;
         },
         .options = Inject({"trace=fchown", "inject=fchown:error=EPERM"}), .bSameInode = true},
        {.name = "writing the new file fails", .setup = EarlierPlan,
         .options = Inject({"trace=write", "inject=write:error=ENOSPC:when=1"}), .ends = Ends::kWriteFails,
         .bNewContent = false, .bSameInode = true},
        {.name = "writing a new file fails", .setup = NewPlan,
         .options = Inject({"trace=write", "inject=write:error=ENOSPC:when=1"}), .ends = Ends::kWriteFails,
         .bNewContent = false},
        {.name = "syncing the new file fails", .setup = EarlierPlan,
         .options = Inject({"trace=fsync", "inject=fsync:error=EIO:when=1"}), .ends = Ends::kWriteFails,
         .bNewContent = false, .bSameInode = true},
        {.name = "the rename fails", .setup = EarlierPlan,
         .options = Inject({"trace=renameat,renameat2", "inject=renameat,renameat2:error=EIO"}),
         .ends = Ends::kWriteFails, .bNewContent = false, .bSameInode = true},
        {.name = "putting a new file in place fails", .setup = NewPlan,
         .options = Inject({"trace=renameat2", "inject=renameat2:error=EIO"}), .ends = Ends::kWriteFails,
         .bNewContent = false},
        {.name = "a file system without an exclusive rename: the new file gets its name by a link",
         .setup = NewPlan, .options = Inject({"trace=renameat2", "inject=renameat2:error=EINVAL"})},
        {.name = "rewriting in place fails half way: the earlier content is written back", .setup = HardLinkedPlan,
         .options = Inject({"trace=pwrite64", "inject=pwrite64:error=ENOSPC:when=1"}), .ends = Ends::kWriteFails,
         .bNewContent = false, .bSameInode = true},
        {.name = "syncing in place fails: the earlier content is written back", .setup = HardLinkedPlan,
         .options = Inject({"trace=fsync", "inject=fsync:error=EIO:when=1"}), .ends = Ends::kWriteFails,
         .bNewContent = false, .bSameInode = true},
    };
}
INSTANTIATE_TEST_SUITE_P(OneFailingCallFailsClosed, OutputGuaranteeRow,
                         ::testing::ValuesIn(OneFailingCallFailsClosedRows()), RowName);

// A file-size limit smaller than the plan: a write error, the earlier file
// kept, and never said to be lost when it is intact.
std::vector<Row> AFileSizeLimitFailsClosedRows()
{
    auto sizeLimit = [](const CScene&, const std::string&) {
        CRunOptions options;
        options.nFileSizeLimit = 512;  // the plan is larger
        return options;
    };
    return {
        {.name = "replacing a file", .setup = EarlierPlan, .options = sizeLimit, .ends = Ends::kWriteFails,
         .bNewContent = false, .bSameInode = true},
        {.name = "a new file", .setup = NewPlan, .options = sizeLimit, .ends = Ends::kWriteFails,
         .bNewContent = false},
        {.name = "rewriting in place", .setup = HardLinkedPlan, .options = sizeLimit, .ends = Ends::kWriteFails,
         .bNewContent = false, .bSameInode = true},
        {.name = "rewriting in place a file larger than the limit",
         .setup = [](const CScene& s) {
             const std::string output = HardLinkedPlan(s);
             WriteFileBytes(output, std::string(4000, 'x'));
             return output;
         },
         .options = sizeLimit, .ends = Ends::kWriteFails, .bNewContent = false, .bSameInode = true,
         .reason = "File too large: cannot write"},
    };
}
INSTANTIATE_TEST_SUITE_P(AFileSizeLimitFailsClosed, OutputGuaranteeRow,
                         ::testing::ValuesIn(AFileSizeLimitFailsClosedRows()), RowName);

// The rename is made durable: the new file is synced before it, the folder
// after it, and the temporary file is created, renamed and the folder synced
// through one descriptor of the folder, opened once where the path led. The process never sets its
// umask (which would race with other threads of the dialog).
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
        const std::string folderName =
            std::filesystem::path(m_dir.Path("").substr(0, m_dir.Path("").size() - 1)).filename().string();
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
                else if (line.find("\"" + folderName + "\"") != std::string::npos && line.find("O_PATH") != std::string::npos)
                    opened[fd] = "the folder's path";
                else if (line.find("\".\", O_RDONLY") != std::string::npos
                         && opened[descriptorAfter(call)] == "the folder's path")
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
    for (const SyncRow& row : {SyncRow{.pszError = "EINVAL", .nExitStatus = 0},
                               SyncRow{.pszError = "EOPNOTSUPP", .nExitStatus = 0},
                               SyncRow{.pszError = "EIO", .nExitStatus = 2}}) {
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
            EXPECT_EQ(run.strErr, m_strWarning);
        } else {
            // A late failure says first that the new file is in place.
            EXPECT_EQ(run.strErr, m_strWarning + "routemill-convert: " + output
                                      + ": the new file is in place, but its folder could not be synced: "
                                        "Input/output error\n");
        }
    }
}


// The converter started by RunConvert for this input, once it runs.
pid_t FindConverter(const std::string& input)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream file(entry.path() / "cmdline");
        std::string argv0, arg;
        std::getline(file, argv0, '\0');
        bool bInput = false;
        while (std::getline(file, arg, '\0'))
            bInput = bInput || arg == input;
        if (argv0 == ROUTEMILL_CONVERT && bInput)
            return static_cast<pid_t>(std::stol(name));
    }
    return -1;
}

// Waits until the converter has sat at the entry of one of these calls for a
// while (strace's delay): false when it never did.
bool WaitUntilDelayed(const std::string& input, const std::vector<long>& calls)
{
    int nSeen = 0;
    for (int nTry = 0; nTry < 2000; ++nTry) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const pid_t pid = FindConverter(input);
        long nCall = -1;
        if (pid > 0 && (std::ifstream("/proc/" + std::to_string(pid) + "/syscall") >> nCall)
            && std::find(calls.begin(), calls.end(), nCall) != calls.end()) {
            if (++nSeen == 10)
                return true;
        } else {
            nSeen = 0;
        }
    }
    return false;
}

enum class Holds { kNew, kEarlier, kTheirs };
const char kTheirs[] = "their plan\r\n";

struct RaceRow {
    const char* name;
    CSetup setup;
    std::string delayed;      // the calls delayed as they are entered ("fsync")
    std::vector<long> calls;  // their numbers
    std::string marker = {};  // the call delayed: the first whose trace holds this (else the first)
    std::vector<std::string> more = {};  // further strace filters
    std::function<void(const CScene&, const std::string& output)> meanwhile;
    int nExitStatus = 0;
    Holds holds = Holds::kNew;
    std::string reason = {};
};

// The temporary files in the folder are nobody's but their owner's.
void ExpectTemporaryFilesPrivate(const CScene& s, const std::string&)
{
    int nSeen = 0;
    for (const std::string& name : FolderEntries(s.folder)) {
        if (name.starts_with(".routemill-")) {
            ++nSeen;
            EXPECT_EQ(StateOf(s.Path(name)).nMode & 077, 0u) << name;
        }
    }
    EXPECT_EQ(nSeen, 1);
}

// A pipe at the name, and victim holding the earlier content beside it.
std::string PipeAndVictim(const CScene& s)
{
    EXPECT_EQ(::mkfifo(s.Path("plan.FP").c_str(), 0644), 0);
    s.Earlier("victim");
    return s.Path("plan.FP");
}

void MoveVictimToThePipesName(const CScene& s, const std::string& output)
{
    std::filesystem::rename(s.Path("victim"), output);
}

// The 1-based number of the call of this kind whose strace line first holds
// marker, in a dry run of the scene.
int CallInScene(const CScene& s, const std::string& output, const std::string& syscall, const std::string& marker)
{
    return CallNumber({s.input, output}, syscall, marker);
}

// Another program at work on the same name while the plan is written: the
// converter is held at one call (strace's delay_enter) while the other
// program acts, then let go. Nothing of the other program's is lost, and
// nothing is written where it should not be.
TEST_F(OutputGuarantee, RacesWithAnotherProgram)
{
    if (!HaveStrace())
        FAIL() << "strace is needed (scripts/install-deps installs it)";
    const RaceRow rows[] = {
        {.name = "a file saved in place of the earlier one while the new one is synced", .setup = EarlierPlan,
         .delayed = "fsync", .calls = {SYS_fsync},
         .meanwhile = [](const CScene& s, const std::string& output) {
             WriteFileBytes(s.Path("theirs"), kTheirs);
             std::filesystem::rename(s.Path("theirs"), output);
         },
         .nExitStatus = 2, .holds = Holds::kTheirs, .reason = "another file took its place"},
        {.name = "a file saved at a new output's name while the new one is put in place", .setup = NewPlan,
         .delayed = "renameat,renameat2", .calls = {SYS_renameat, SYS_renameat2},
         .meanwhile = [](const CScene&, const std::string& output) { WriteFileBytes(output, kTheirs); },
         .nExitStatus = 2, .holds = Holds::kTheirs, .reason = "another program created"},
        {.name = "a file moved in place of a pipe as it is opened, then a write error", .setup = PipeAndVictim,
         .delayed = "openat", .calls = {SYS_openat}, .marker = "\"plan.FP\"",
         .more = {"trace=openat,write", "inject=write:error=ENOSPC:when=1"}, .meanwhile = MoveVictimToThePipesName,
         .nExitStatus = 2, .holds = Holds::kEarlier},
        {.name = "a file moved in place of a pipe as it is opened is replaced, not overwritten",
         .setup = PipeAndVictim, .delayed = "openat", .calls = {SYS_openat}, .marker = "\"plan.FP\"",
         .meanwhile = MoveVictimToThePipesName, .nExitStatus = 0, .holds = Holds::kNew},
        {.name = "a private file's temporary file is the owner's alone from the start",
         .setup = [](const CScene& s) { return s.Earlier("plan.FP", 0600); }, .delayed = "fchmod",
         .calls = {SYS_fchmod}, .meanwhile = ExpectTemporaryFilesPrivate},
        {.name = "a group-readable file's new content is the owner's alone until it is complete",
         .setup = [](const CScene& s) { return s.Earlier("plan.FP", 0640); }, .delayed = "write",
         .calls = {SYS_write}, .meanwhile = ExpectTemporaryFilesPrivate},
    };
    for (const RaceRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The sanitizer runtime's own calls would meet an injected error or a
        // delay at write first.
        if (kSanitizerRuntime && (InjectsErrors(row.more) || row.delayed == "write"))
            continue;
        auto scene = [&] {
            std::filesystem::remove_all(m_scene.folder);
            std::filesystem::create_directory(m_scene.folder);
            return row.setup(m_scene);
        };
        std::string output = scene();
        int nCall = 1;
        if (!row.marker.empty()) {
            nCall = CallInScene(m_scene, output, row.delayed, row.marker);
            ASSERT_GT(nCall, 0);
            output = scene();
        }
        const CFileState before = StateOf(output);
        const ino_t nVictim = StateOf(m_scene.Path("victim")).nInode;
        std::vector<std::string> filters = row.more;
        if (filters.empty())
            filters.push_back("trace=" + row.delayed);
        filters.push_back("inject=" + row.delayed + ":delay_enter=1500000:when=" + std::to_string(nCall));
        CRunOptions options;
        options.wrapper = Strace(filters);
        auto run = std::async(std::launch::async, [&] { return RunConvert({m_scene.input, output}, options); });
        const bool bDelayed = WaitUntilDelayed(m_scene.input, row.calls);
        if (bDelayed)
            row.meanwhile(m_scene, output);
        const CConvertRun result = run.get();
        ASSERT_TRUE(bDelayed) << "the converter was never seen held at " << row.delayed;

        EXPECT_EQ(result.nExitStatus, row.nExitStatus) << result.strErr;
        if (!row.reason.empty()) {
            EXPECT_NE(result.strErr.find(row.reason), std::string::npos) << result.strErr;
        }
        const CFileState after = StateOf(output);
        switch (row.holds) {
        case Holds::kNew:
            EXPECT_EQ(after.bytes, m_strNew);
            if (before.nMode != 0) {
                EXPECT_EQ(after.nMode, before.nMode);
            }
            break;
        case Holds::kEarlier: EXPECT_EQ(after.bytes, kEarlier); break;
        case Holds::kTheirs: EXPECT_EQ(after.bytes, kTheirs); break;
        }
        if (nVictim != 0 && row.holds == Holds::kNew) {
            EXPECT_NE(after.nInode, nVictim) << "the file moved there was overwritten, not replaced";
        }
        for (const std::string& name : FolderEntries(m_scene.folder))
            EXPECT_FALSE(name.starts_with(".routemill-")) << "a temporary file was left: " << name;
    }
}

// A plan of n waypoints of its own (each name starts with letter), large
// enough that writing it takes many pieces.
std::string LargePlan(char letter, int n)
{
    std::string plan = "I\n3 version\n1\n" + std::to_string(n - 1) + "\n";
    for (int i = 0; i < n; ++i) {
        const std::string number = std::to_string(10000 + i);
        plan += "11 " + std::string(2, letter) + number + " 0.000000 " + std::to_string(10 + i / 1000) + "."
            + number.substr(1) + " " + std::to_string(20 + i / 1000) + "." + number.substr(1) + "\n";
    }
    return plan;
}

// Two conversions into one hard-linked file at once (both rewrite it in
// place): the second waits for the first, so the file ends as one whole plan
// or the other, and both say they succeeded. A thousand races, six at a time.
TEST_F(OutputGuarantee, TwoConversionsIntoOneHardLinkedFileNeverInterleave)
{
    std::filesystem::create_directory(m_scene.folder);
    const std::string inputs[2] = {m_scene.Path("a.fms"), m_scene.Path("b.fms")};
    WriteFileBytes(inputs[0], LargePlan('A', 7000));
    WriteFileBytes(inputs[1], LargePlan('B', 7000));
    std::string plans[2];
    for (int i = 0; i < 2; ++i) {
        const std::string fresh = m_scene.Path("fresh" + std::to_string(i) + ".FP");
        ASSERT_EQ(RunConvert({inputs[i], fresh}).nExitStatus, 0);
        plans[i] = ReadFileBytes(fresh);
    }
    ASSERT_NE(plans[0], plans[1]);

    constexpr int kRaces = 1000;
    constexpr int kAtOnce = 6;
    std::atomic<int> nMixed{0}, nFailed{0};
    std::vector<std::string> failures(kAtOnce);
    auto race = [&](int nLane) {
        const std::string output = m_scene.Path("out" + std::to_string(nLane) + ".FP");
        const std::string other = m_scene.Path("other" + std::to_string(nLane) + ".FP");
        for (int nRace = nLane; nRace < kRaces; nRace += kAtOnce) {
            std::filesystem::remove(output);
            std::filesystem::remove(other);
            WriteFileBytes(output, kEarlier);
            std::filesystem::create_hard_link(output, other);
            auto second = std::async(std::launch::async, [&] { return RunConvert({inputs[1], output}); });
            const CConvertRun first = RunConvert({inputs[0], output});
            const CConvertRun then = second.get();
            if (first.nExitStatus != 0 || then.nExitStatus != 0) {
                ++nFailed;
                failures[nLane] = first.strErr + then.strErr;
            }
            const std::string bytes = ReadFileBytes(output);
            if (bytes != plans[0] && bytes != plans[1])
                ++nMixed;
        }
    };
    std::vector<std::thread> lanes;
    for (int nLane = 0; nLane < kAtOnce; ++nLane)
        lanes.emplace_back(race, nLane);
    for (std::thread& lane : lanes)
        lane.join();
    EXPECT_EQ(nMixed.load(), 0) << "of " << kRaces << " races, the file was neither plan";
    EXPECT_EQ(nFailed.load(), 0) << "of " << kRaces << " races, a conversion failed";
    for (const std::string& failure : failures)
        EXPECT_EQ(failure, "");
}

// Memory that runs out on the way, with a limit on the address space: a
// failure with its reason, the earlier file kept. Whether the reading or
// the writing runs short first depends on the build (the reader holds the
// plan, the writer only a piece), so the run is made under a range of
// limits: each must end in success or in this failure (status 1 while
// reading, 2 while writing), never in an abort. The writer's own path is
// driven exactly by WriteOutputPlanFile.RunningOutOfMemoryKeepsTheEarlierFile.
TEST_F(OutputGuarantee, RunningOutOfMemoryIsAFailureWithAReason)
{
    if (kSanitizerRuntime)
        GTEST_SKIP() << "the sanitizer runtime needs more address space than the limits tried";
    std::string plan = "I\n1100 version\nCYCLE 1710\nADEP KSEA\n";
    for (int i = 0; i < 200000; ++i)
        plan += "11 W" + std::to_string(100000 + i) + " 0.0 47.449889 -122.311778\n";
    WriteFileBytes(m_scene.input, plan);
    std::filesystem::create_directory(m_scene.folder);
    bool bRanShort = false;
    for (int nLimit = 16000; nLimit <= 64000; nLimit += 500) {
        SCOPED_TRACE("ulimit -v " + std::to_string(nLimit));
        const std::string output = HardLinkedPlan(m_scene);
        CRunOptions options;
        options.wrapper = {"/bin/sh", "-c", "ulimit -v " + std::to_string(nLimit) + " && exec \"$0\" \"$@\""};
        const CConvertRun run = RunConvert({m_scene.input, output}, options);
        ASSERT_TRUE(run.nExitStatus == 0 || run.nExitStatus == 1 || run.nExitStatus == 2)
            << "exit " << run.nExitStatus << ", signal " << run.nSignal << ": " << run.strErr;
        if (run.nExitStatus != 0) {
            bRanShort = true;
            const std::string& named = run.nExitStatus == 1 ? m_scene.input : output;
            EXPECT_EQ(run.strErr, "routemill-convert: " + named + ": out of memory\n");
            EXPECT_EQ(ReadFileBytes(output), kEarlier);
        }
        std::filesystem::remove(m_scene.Path("other.FP"));
        if (run.nExitStatus == 0)
            break;
    }
    EXPECT_TRUE(bRanShort) << "no limit made the conversion run short";
}

}  // namespace
