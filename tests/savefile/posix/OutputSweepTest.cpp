// routemill-convert failed, then killed, at each system call it makes, one
// run per call, and the output path looked at after each run: it holds the
// earlier file byte for byte or the complete new plan, the file keeps its
// identity (type, links, owner, group, mode; its inode where the earlier
// content stays or where it is rewritten in place), and no temporary file is
// left in its folder or in TMPDIR (a folder of each run: a large earlier
// content rewritten in place is kept there).
//
// Scenarios: (a) a new output; (b) an existing output of one link, replaced
// by rename; (c) an existing output with a second hard link, rewritten in
// place, swept twice with the sample plan: over a shorter and over a longer
// earlier file. An existing output belongs to another user (when run as
// root) and has mode 0640. A run under strace lists a scenario's calls; then
// every call (the n-th of its name; not exit_group, nor strace's exec of the
// converter) fails in one run (ENOSPC for write and pwrite64, a break of 0
// for brk, EIO otherwise) and gets SIGKILL as it is entered in another, each
// run from a fresh copy of the scenario.
//
// After a failed call the exit status agrees with the bytes: 0 with the new
// file; 1 or 2 with the earlier one, or with the new one when the failure
// came once it was in place (after the rename, or after the rewrite in place
// was synced) and standard error says so; and no temporary file is left.
// Other outcomes of a failed call (the loader's exit 127, a crash after a
// failed mmap, exit 74 when the result lines are lost) must leave the bytes
// whole too; they are listed. After SIGKILL, a temporary file left (nothing
// can remove it) and, in place, a partly written file (the known limit of
// that way) are counted and listed, not failed.
//
// Last, as root with loop devices, conversions onto the files of a small ext4
// image are followed at once by a shutdown of that file system (its journal
// not flushed); mounted again, the files hold the new plan.
//
// ctest -L sweep runs these (make crash-sweep); the environment sets the size:
//   ROUTEMILL_SWEEP_LARGE=N  a generated X-Plane plan of N waypoints instead of
//                            samples/KSEA-KPDX.fms, over an earlier file larger
//                            than the new one and than what a rewrite in place
//                            keeps in memory, so that it is kept in TMPDIR
//   ROUTEMILL_SWEEP_EVERY=K  of the calls that repeat with the size of the plan
//                            (read, pread64, write, pwrite64, brk), the first,
//                            the last and every K-th only; 1, or 50 with LARGE
//   ROUTEMILL_SWEEP_JOBS=J   runs side by side; the number of processors

#include "OutputGuarantee.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

namespace {

// ---------------------------------------------------------------------------
// The settings and the plans.

// The positive number the environment variable name holds, nDefault when it
// is not set, -1 when it holds something else.
long Setting(const char* name, long nDefault)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return nDefault;
    long nValue = 0;
    const auto [end, error] = std::from_chars(text, text + std::strlen(text), nValue);
    return error == std::errc() && *end == '\0' && nValue > 0 ? nValue : -1;
}

struct CSettings {
    long nLarge = 0;  // 0: the sample plan
    long nEvery = 1;
    long nJobs = 1;
};

// The settings of this run; a wrong value fails the test.
CSettings SettingsOfThisRun()
{
    CSettings settings;
    settings.nLarge = Setting("ROUTEMILL_SWEEP_LARGE", 0);
    settings.nEvery = Setting("ROUTEMILL_SWEEP_EVERY", settings.nLarge > 0 ? 50 : 1);
    settings.nJobs = Setting("ROUTEMILL_SWEEP_JOBS", std::max(1U, std::thread::hardware_concurrency()));
    EXPECT_GE(settings.nLarge, 0) << "ROUTEMILL_SWEEP_LARGE needs a positive number of waypoints";
    EXPECT_GT(settings.nEvery, 0) << "ROUTEMILL_SWEEP_EVERY needs a positive number";
    EXPECT_GT(settings.nJobs, 0) << "ROUTEMILL_SWEEP_JOBS needs a positive number";
    return settings;
}

std::string Fixed6(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return std::string(text, result.ptr);
}

// An X-Plane plan of nWaypoints waypoints, airports first and last; shift
// moves the longitudes, so that two plans differ.
std::string GeneratedPlan(long nWaypoints, double shift)
{
    std::string text = "I\n3 version\n1\n4\n";
    for (long i = 0; i < nWaypoints; ++i) {
        const std::string index = std::to_string(i);
        text += (i == 0 || i == nWaypoints - 1) ? "1" : "11";
        text += " W" + std::string(index.size() < 6 ? 6 - index.size() : 0, '0') + index + " " + Fixed6(0) + " "
            + Fixed6(47.449889 - static_cast<double>(i % 1000) * 0.001) + " "
            + Fixed6(-122.311778 + static_cast<double>(i / 1000) * 0.001 + shift) + "\n";
    }
    return text;
}

// The input and what the output path holds before and after: the new plan,
// the earlier file of a replaced output and of one rewritten in place, and
// a longer earlier file for a second sweep in place (none for a large plan,
// whose earlier file is the longer already).
struct CPlans {
    std::string input;
    std::string strNew;
    std::string strEarlier;
    std::string strEarlierLonger;
};

// The plans of the sweep, in folder; false (with a failure) when the
// converter does not convert them.
bool MakePlans(const CSettings& settings, const CTempDir& folder, CPlans& plans)
{
    if (settings.nLarge > 0) {
        plans.input = folder.Path("large.fms");
        WriteFileBytes(plans.input, GeneratedPlan(settings.nLarge, 0));
        WriteFileBytes(folder.Path("earlier.fms"),
                       GeneratedPlan(settings.nLarge + settings.nLarge / 10 + 1, 0.5));
        const CConvertRun run = RunConvert({folder.Path("earlier.fms"), folder.Path("earlier.FP")});
        EXPECT_EQ(run.nExitStatus, 0) << "the earlier plan does not convert: " << run.strErr;
        plans.strEarlier = ReadFileBytes(folder.Path("earlier.FP"));
        std::filesystem::remove(folder.Path("earlier.fms"));
    } else {
        plans.input = SamplePath("KSEA-KPDX.fms");
        plans.strEarlier = kEarlier;
    }
    const CConvertRun run = RunConvert({plans.input, folder.Path("new.FP")});
    EXPECT_EQ(run.nExitStatus, 0) << plans.input << " does not convert: " << run.strErr;
    plans.strNew = ReadFileBytes(folder.Path("new.FP"));
    if (settings.nLarge == 0) {
        for (std::size_t i = 0; i * plans.strEarlier.size() <= plans.strNew.size(); ++i)
            plans.strEarlierLonger += plans.strEarlier;
    }
    return !::testing::Test::HasFailure();
}

// ---------------------------------------------------------------------------
// One run and its verdict.

struct CScenario {
    const char* title;
    const char* key;
    const std::string* earlier;  // null: a new output
    bool bSecondLink = false;     // out/other.FP names the file too: rewritten in place
};

enum class Mode { kClean, kError, kKill };

struct CFinding {
    std::string kind;  // violation, leftover, partial, late-failure
    std::string detail;
};

struct CVerdict {
    std::size_t nScenario = 0;
    Mode mode = Mode::kClean;
    CSystemCall call;
    std::string outcome;  // success, read-error, write-error, stdout-error, killed, signal-N, exit-N
    std::string content;  // absent, earlier, new, other
    std::size_t nSize = 0;
    std::vector<CFinding> findings;
};

struct CIdentity {
    mode_t nType = 0;
    mode_t nMode = 0;
    nlink_t nLinks = 0;
    uid_t nUid = 0;
    gid_t nGid = 0;
};

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Makes the scene of one run in folder: out/plan.FP (the output path),
// out/other.FP (a second link) and tmp/ (TMPDIR). "" when it is made, else
// what failed.
std::string MakeScene(const CScenario& scenario, const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder + "/out", error);
    std::filesystem::create_directories(folder + "/tmp", error);
    if (error)
        return "cannot make " + folder + ": " + error.message();
    if (!scenario.earlier)
        return "";
    const std::string path = folder + "/out/plan.FP";
    WriteFileBytes(path, *scenario.earlier);
    if (::chmod(path.c_str(), 0640) != 0 || (::geteuid() == 0 && ::chown(path.c_str(), kOtherUser, kOtherUser) != 0))
        return "cannot give " + path + " its owner and mode: " + std::strerror(errno);
    if (scenario.bSecondLink && ::link(path.c_str(), (folder + "/out/other.FP").c_str()) != 0)
        return "cannot link " + path + ": " + std::strerror(errno);
    return "";
}

// The first 300 bytes of text, its line ends and tabs as spaces.
std::string OneLine(const std::string& text)
{
    std::string line = text.substr(0, 300);
    std::replace_if(line.begin(), line.end(), [](char ch) { return ch == '\n' || ch == '\t'; }, ' ');
    return line;
}

std::string OutcomeOf(const CConvertRun& run)
{
    switch (run.nExitStatus) {
    case 0: return "success";
    case 1: return "read-error";
    case 2: return "write-error";
    case 74: return "stdout-error";
    case -1: break;
    default: return "exit-" + std::to_string(run.nExitStatus);
    }
    if (run.nSignal == SIGKILL)
        return "killed";
    return run.nSignal ? "signal-" + std::to_string(run.nSignal) : "no-status";
}

// Converts onto folder/out/plan.FP under wrapper, in a fresh scene of
// scenario, and judges what the path and the folders hold afterwards.
CVerdict RunOnce(const std::vector<CScenario>& scenarios, std::size_t nScenario, const CPlans& plans, Mode mode,
                 const CSystemCall& call, const std::vector<std::string>& wrapper, const std::string& folder)
{
    const CScenario& scenario = scenarios[nScenario];
    CVerdict verdict;
    verdict.nScenario = nScenario;
    verdict.mode = mode;
    verdict.call = call;
    auto find = [&](const char* kind, std::string detail = {}) { verdict.findings.push_back({kind, std::move(detail)}); };
    const std::string made = MakeScene(scenario, folder);
    if (!made.empty()) {
        find("violation", "the scene could not be made: " + made);
        return verdict;
    }
    const std::string path = folder + "/out/plan.FP";
    const bool bInPlace = scenario.bSecondLink;

    // The earlier file stays open, so that its inode can be compared afterwards.
    CIdentity before;
    struct stat earlierStat {};
    const int nEarlier = scenario.earlier ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (nEarlier >= 0 && ::fstat(nEarlier, &earlierStat) == 0)
        before = {static_cast<mode_t>(earlierStat.st_mode & S_IFMT), static_cast<mode_t>(earlierStat.st_mode & 07777),
                  earlierStat.st_nlink, earlierStat.st_uid, earlierStat.st_gid};

    CRunOptions options;
    options.wrapper = wrapper;
    options.env = {"TMPDIR=" + folder + "/tmp"};
    const CConvertRun run = RunConvert({plans.input, path}, options);
    verdict.outcome = OutcomeOf(run);

    struct stat after {};
    const bool bThere = ::lstat(path.c_str(), &after) == 0;
    verdict.content = "absent";
    if (bThere) {
        verdict.nSize = static_cast<std::size_t>(after.st_size);
        const std::string bytes = S_ISREG(after.st_mode) ? ReadFileBytes(path) : std::string();
        if (S_ISREG(after.st_mode) && scenario.earlier && bytes == *scenario.earlier)
            verdict.content = "earlier";
        else if (S_ISREG(after.st_mode) && bytes == plans.strNew)
            verdict.content = "new";
        else
            verdict.content = "other";
    }
    // A new output's earlier state is no file.
    const bool bKept = verdict.content == (scenario.earlier ? "earlier" : "absent");
    const bool bNew = verdict.content == "new";

    // The bytes: the earlier file or the complete new one.
    if (!bKept && !bNew) {
        if (bInPlace && mode == Mode::kKill && verdict.content == "other")
            find("partial");
        else
            find("violation", "the path holds " + verdict.content + " bytes (" + std::to_string(verdict.nSize) + " bytes)");
    }

    // The exit status agrees with the bytes.
    if (run.nExitStatus == 0 && !bNew)
        find("violation", "exit 0 but the path holds " + verdict.content + " bytes");
    if (run.nExitStatus == 1 || run.nExitStatus == 2) {
        if (bNew && run.strErr.find("the new file is in place") != std::string::npos)
            find("late-failure");
        else if (bNew)
            find("violation", "exit " + std::to_string(run.nExitStatus)
                                  + " with the new file in place, and stderr does not say so: " + OneLine(run.strErr));
        if (run.strErr.empty())
            find("violation", "exit " + std::to_string(run.nExitStatus) + " with nothing on stderr");
    }

    // The identity of an existing file.
    if (scenario.earlier) {
        if (!bThere) {
            find("violation", "the file is gone");
        } else {
            if ((after.st_mode & S_IFMT) != before.nType)
                find("violation", "no longer a regular file");
            if (after.st_nlink != before.nLinks)
                find("violation", std::to_string(before.nLinks) + " links before, " + std::to_string(after.st_nlink)
                                      + " after");
            if (after.st_uid != before.nUid || after.st_gid != before.nGid)
                find("violation", "owner " + std::to_string(before.nUid) + ":" + std::to_string(before.nGid) + " before, "
                                      + std::to_string(after.st_uid) + ":" + std::to_string(after.st_gid) + " after");
            if ((after.st_mode & 07777) != before.nMode) {
                char modes[32];
                std::snprintf(modes, sizeof modes, "%o before, %o after", static_cast<unsigned>(before.nMode),
                              static_cast<unsigned>(after.st_mode & 07777));
                find("violation", std::string("mode ") + modes);
            }
            struct stat named {};
            if ((bKept || bInPlace) && !(::stat(path.c_str(), &named) == 0 && SameFile(named, earlierStat)))
                find("violation", "another inode");
            struct stat other {};
            if (bInPlace && !(::stat((folder + "/out/other.FP").c_str(), &other) == 0
                              && ::stat(path.c_str(), &named) == 0 && SameFile(other, named)))
                find("violation", "the other link no longer names the file");
        }
    }
    if (nEarlier >= 0)
        ::close(nEarlier);

    // Nothing else in the folder, nor in TMPDIR.
    for (const char* sub : {"out", "tmp"}) {
        for (const std::string& name : FolderEntries(folder + "/" + sub)) {
            const std::string entry = std::string(sub) + "/" + name;
            if (entry == "out/plan.FP" || (bInPlace && entry == "out/other.FP"))
                continue;
            if (name.starts_with(".routemill-"))
                find(mode == Mode::kKill ? "leftover" : "violation",
                     mode == Mode::kKill ? entry : "temporary file left: " + entry);
            else
                find("violation", "unexpected file: " + entry);
        }
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return verdict;
}

// The strace filters that fail call, or kill the converter as it is entered.
std::vector<std::string> FaultAt(const CSystemCall& call, Mode mode)
{
    const std::string when = ":when=" + std::to_string(call.nNth);
    std::string inject = call.name;
    if (mode == Mode::kKill)
        inject += ":signal=SIGKILL";
    else if (call.name == "write" || call.name == "pwrite64")
        inject += ":error=ENOSPC";
    else if (call.name == "brk")
        inject += ":retval=0";  // a break below the one asked for; an error number would be taken for an address
    else
        inject += ":error=EIO";
    return {"trace=" + call.name, "inject=" + inject + when};
}

// The calls to sweep of a listing: all but exit_group, exit and strace's
// exec of the converter; of the calls that repeat with the plan's size, the
// first, the last and every nEvery-th.
std::vector<CSystemCall> CallsToSweep(const std::vector<CSystemCall>& calls, long nEvery)
{
    std::map<std::string, int> counts;
    for (const CSystemCall& call : calls)
        counts[call.name] = call.nNth;
    std::vector<CSystemCall> swept;
    for (const CSystemCall& call : calls) {
        if (call.name == "exit_group" || call.name == "exit" || (call.name == "execve" && call.nNth == 1))
            continue;
        const bool bRepeats = call.name == "read" || call.name == "pread64" || call.name == "write"
            || call.name == "pwrite64" || call.name == "brk";
        if (bRepeats && call.nNth != 1 && call.nNth != counts[call.name] && call.nNth % nEvery != 0)
            continue;
        swept.push_back(call);
    }
    return swept;
}

std::string Describe(const std::vector<CScenario>& scenarios, const CVerdict& verdict)
{
    std::string text = std::string(scenarios[verdict.nScenario].key) + ", ";
    text += verdict.mode == Mode::kClean ? "clean run" : verdict.mode == Mode::kKill ? "kill" : "error";
    if (verdict.mode != Mode::kClean)
        text += " at " + verdict.call.name + " #" + std::to_string(verdict.call.nNth);
    return text + ": " + verdict.outcome + ", " + verdict.content + " bytes";
}

// ---------------------------------------------------------------------------
// The summary.

bool Has(const CVerdict& verdict, const std::string& kind)
{
    return std::any_of(verdict.findings.begin(), verdict.findings.end(),
                       [&](const CFinding& finding) { return finding.kind == kind; });
}

// The table of outcomes and findings by scenario, the runs of other outcomes
// (calls of one name in a row shortened to name#first-last) and the runs
// behind each count of findings.
void PrintSummary(const std::vector<CScenario>& scenarios, const std::vector<CVerdict>& verdicts)
{
    std::printf("\n%-26s %5s %8s %8s %8s %7s %6s %11s %10s %8s %13s\n", "scenario", "runs", "success", "write-e",
                "read-e", "killed", "other", "violations", "leftovers", "partial", "late-failure");
    for (std::size_t s = 0; s < scenarios.size(); ++s) {
        std::map<std::string, int> counts;
        for (const CVerdict& verdict : verdicts) {
            if (verdict.nScenario != s)
                continue;
            ++counts["runs"];
            const bool bCommon = verdict.outcome == "success" || verdict.outcome == "write-error"
                || verdict.outcome == "read-error" || verdict.outcome == "killed";
            ++counts[bCommon ? verdict.outcome : "other"];
            for (const char* kind : {"violation", "leftover", "partial", "late-failure"})
                counts[kind] += Has(verdict, kind) ? 1 : 0;  // runs, not findings
        }
        std::printf("%-26s %5d %8d %8d %8d %7d %6d %11d %10d %8d %13d\n", scenarios[s].title, counts["runs"],
                    counts["success"], counts["write-error"], counts["read-error"], counts["killed"], counts["other"],
                    counts["violation"], counts["leftover"], counts["partial"], counts["late-failure"]);
    }

    // Other outcomes: by outcome, then by scenario, or once for every scenario
    // where they are the same.
    std::vector<std::string> keys;
    std::map<std::string, std::vector<std::string>> calls;  // key, then one list per scenario
    for (const CVerdict& verdict : verdicts) {
        const std::string& outcome = verdict.outcome;
        if (outcome == "success" || outcome == "write-error" || outcome == "read-error" || outcome == "killed")
            continue;
        const std::string key = outcome + " after " + (verdict.mode == Mode::kKill ? "SIGKILL" : "a failed call");
        if (!calls.contains(key)) {
            keys.push_back(key);
            calls[key].resize(scenarios.size());
        }
        calls[key][verdict.nScenario] += " " + verdict.call.name + "#" + std::to_string(verdict.call.nNth);
    }
    auto shortened = [](const std::string& list) {
        std::string text;
        std::string lastName;
        int nLast = -2;
        int nFirst = -2;
        auto flush = [&] {
            if (nLast < 0)
                return;
            text += " " + lastName + "#" + std::to_string(nFirst);
            if (nLast != nFirst)
                text += "-" + std::to_string(nLast);
        };
        std::size_t nAt = 0;
        while ((nAt = list.find(' ', nAt)) != std::string::npos) {
            const std::size_t nEnd = list.find(' ', nAt + 1);
            const std::string item = list.substr(nAt + 1, nEnd == std::string::npos ? std::string::npos : nEnd - nAt - 1);
            const std::size_t nHash = item.find('#');
            const std::string name = item.substr(0, nHash);
            const int nNth = std::stoi(item.substr(nHash + 1));
            if (name == lastName && nNth == nLast + 1) {
                nLast = nNth;
            } else {
                flush();
                lastName = name;
                nFirst = nLast = nNth;
            }
            nAt = nEnd;
        }
        flush();
        return text;
    };
    if (!keys.empty())
        std::printf("\nOther outcomes (exit-127: the program could not be loaded; stdout-error: exit 74, the result "
                    "lines were lost):\n");
    for (const std::string& key : keys) {
        const std::vector<std::string>& lists = calls[key];
        if (std::all_of(lists.begin(), lists.end(), [&](const std::string& list) { return list == lists[0]; })) {
            std::printf("  %s, every scenario, at%s\n", key.c_str(), shortened(lists[0]).c_str());
            continue;
        }
        for (std::size_t s = 0; s < scenarios.size(); ++s) {
            if (!lists[s].empty())
                std::printf("  %s, %s, at%s\n", key.c_str(), scenarios[s].title, shortened(lists[s]).c_str());
        }
    }

    const std::pair<const char*, const char*> headings[] = {
        {"late-failure", "Failures once the new file was in place (allowed: stderr says so):"},
        {"leftover", "Temporary files left by SIGKILL (nothing can remove them):"},
        {"partial", "Partly written files after SIGKILL in place (the known limit of that way):"},
        {"violation", "VIOLATIONS:"},
    };
    for (const auto& [kind, heading] : headings) {
        bool bHeading = false;
        for (const CVerdict& verdict : verdicts) {
            for (const CFinding& finding : verdict.findings) {
                if (finding.kind != kind)
                    continue;
                if (!bHeading)
                    std::printf("\n%s\n", heading);
                bHeading = true;
                std::printf("  %s%s%s\n", Describe(scenarios, verdict).c_str(), finding.detail.empty() ? "" : "; ",
                            finding.detail.c_str());
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The sweep.

TEST(OutputSweep, EveryCallFailedThenKilledLeavesTheEarlierOrTheNewFile)
{
    if (kSanitizerRuntime)
        GTEST_SKIP() << "the sanitizer runtime's own system calls would meet the injected faults";
    if (!HaveStrace())
        FAIL() << "strace is needed (scripts/install-deps installs it)";
    const CSettings settings = SettingsOfThisRun();
    if (HasFailure())
        return;
    CTempDir work;
    CPlans plans;
    ASSERT_TRUE(MakePlans(settings, work, plans));

    std::vector<CScenario> scenarios = {
        {"(a) new output", "new", nullptr},
        {"(b) one link, replaced", "replace", &plans.strEarlier},
        {"(c) two links, in place", "in-place", &plans.strEarlier, true},
    };
    if (!plans.strEarlierLonger.empty())
        scenarios.push_back({"(c) same, earlier longer", "in-place-longer", &plans.strEarlierLonger, true});

    const auto started = std::chrono::steady_clock::now();
    std::printf("output sweep: %s\n", ROUTEMILL_CONVERT);
    if (settings.nLarge > 0)
        std::printf("output sweep: a generated plan of %ld waypoints (%zu bytes): new file %zu bytes, earlier file "
                    "%zu bytes\n",
                    settings.nLarge, ReadFileBytes(plans.input).size(), plans.strNew.size(), plans.strEarlier.size());
    else
        std::printf("output sweep: %s\n", plans.input.c_str());

    // A clean run keeps the rule too; then the listing run.
    struct CItem {
        std::size_t nScenario;
        Mode mode;
        CSystemCall call;
    };
    std::vector<CItem> items;
    for (std::size_t s = 0; s < scenarios.size(); ++s) {
        const CVerdict clean = RunOnce(scenarios, s, plans, Mode::kClean, {}, {}, work.Path("clean"));
        const std::string log = work.Path(std::string("list-") + scenarios[s].key + ".log");
        const CVerdict listed = RunOnce(scenarios, s, plans, Mode::kClean, {}, Strace({}, log), work.Path("list"));
        for (const CVerdict& verdict : {clean, listed}) {
            ASSERT_TRUE(verdict.outcome == "success" && verdict.content == "new" && verdict.findings.empty())
                << "a run without faults fails or breaks the rule: " << Describe(scenarios, verdict)
                << (verdict.findings.empty() ? "" : "; " + verdict.findings[0].detail);
        }
        const std::vector<CSystemCall> calls = CallsToSweep(SystemCallsIn(log), settings.nEvery);
        ASSERT_FALSE(calls.empty()) << "strace listed no call of " << scenarios[s].key;
        for (const CSystemCall& call : calls) {
            items.push_back({s, Mode::kError, call});
            items.push_back({s, Mode::kKill, call});
        }
    }
    std::printf("output sweep: %zu runs, %ld side by side", items.size(), settings.nJobs);
    if (settings.nEvery > 1)
        std::printf(", read/pread64/write/pwrite64/brk calls: the first, the last and every %ldth", settings.nEvery);
    std::printf("\n");
    std::fflush(stdout);

    // Each worker takes the next item; each run has a folder of its own.
    std::vector<CVerdict> verdicts(items.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (long nJob = 0; nJob < settings.nJobs; ++nJob) {
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < items.size();) {
                const CItem& item = items[i];
                verdicts[i] = RunOnce(scenarios, item.nScenario, plans, item.mode, item.call,
                                      Strace(FaultAt(item.call, item.mode)), work.Path("run" + std::to_string(i)));
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();

    PrintSummary(scenarios, verdicts);
    const auto nViolations = std::count_if(verdicts.begin(), verdicts.end(),
                                           [](const CVerdict& verdict) { return Has(verdict, "violation"); });
    for (const CVerdict& verdict : verdicts) {
        for (const CFinding& finding : verdict.findings) {
            if (finding.kind == "violation")
                ADD_FAILURE() << Describe(scenarios, verdict) << "; " << finding.detail;
        }
    }
    if (nViolations > 0)
        std::printf("  (a run again: strace -f -e trace=CALL -e inject=CALL:error=EIO:when=N, or error=ENOSPC for "
                    "write and pwrite64, or retval=0 for brk, or signal=SIGKILL, around routemill-convert INPUT "
                    "OUTPUT)\n");
    std::printf("\noutput sweep: %zu runs in %llds; %td with violations\n", verdicts.size(),
                static_cast<long long>(seconds), nViolations);
}

// ---------------------------------------------------------------------------
// A shutdown right after a successful conversion.

// Runs a program with its arguments, its output in log; true when it exits 0.
bool RunProgram(const std::vector<std::string>& command, const std::string& log)
{
    std::vector<std::string> strings = command;
    std::vector<char*> argv;
    for (std::string& arg : strings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0)
            ::_exit(127);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// An ext4 image on a loop device, mounted on a folder while the object lives.
class CLoopMount {
public:
    CLoopMount() = default;
    CLoopMount(const CLoopMount&) = delete;
    CLoopMount& operator=(const CLoopMount&) = delete;
    ~CLoopMount()
    {
        Unmount();
        if (m_nLoop >= 0) {
            ::ioctl(m_nLoop, LOOP_CLR_FD, 0);
            ::close(m_nLoop);
        }
    }

    // Puts image on a free loop device; "" when it is there, else why not.
    std::string Attach(const std::string& image)
    {
        const int nControl = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
        const int nImage = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
        std::string why = nControl < 0 ? std::string("no loop devices here: ") + std::strerror(errno) : "";
        // Another program may take the free device first: ask again.
        for (int nTry = 0; why.empty() && m_nLoop < 0 && nTry < 10; ++nTry) {
            const int nFree = ::ioctl(nControl, LOOP_CTL_GET_FREE);
            if (nFree < 0) {
                why = std::string("no free loop device: ") + std::strerror(errno);
                break;
            }
            m_device = "/dev/loop" + std::to_string(nFree);
            const int nLoop = ::open(m_device.c_str(), O_RDWR | O_CLOEXEC);
            if (nLoop < 0) {
                why = "cannot open " + m_device + ": " + std::strerror(errno);
            } else if (::ioctl(nLoop, LOOP_SET_FD, nImage) == 0) {
                m_nLoop = nLoop;
            } else {
                why = errno == EBUSY ? "" : "cannot attach " + m_device + ": " + std::strerror(errno);
                ::close(nLoop);
            }
        }
        if (why.empty() && m_nLoop < 0)
            why = "every free loop device was taken first";
        if (nImage >= 0)
            ::close(nImage);
        if (nControl >= 0)
            ::close(nControl);
        return why;
    }

    bool Mount(const std::string& folder)
    {
        m_folder = folder;
        m_bMounted = ::mount(m_device.c_str(), folder.c_str(), "ext4", 0, nullptr) == 0;
        return m_bMounted;
    }

    bool Unmount()
    {
        if (m_bMounted && ::umount(m_folder.c_str()) == 0)
            m_bMounted = false;
        return !m_bMounted;
    }

private:
    std::string m_device;
    std::string m_folder;
    int m_nLoop = -1;
    bool m_bMounted = false;
};

// Shuts the ext4 file system holding path down, its journal not flushed.
bool ShutDown(const std::string& path)
{
    constexpr unsigned long kShutdown = _IOR('X', 125, std::uint32_t);  // EXT4_IOC_SHUTDOWN
    std::uint32_t nFlags = 2;                                           // EXT4_GOING_FLAGS_NOLOGFLUSH
    const int nFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool bDone = nFd >= 0 && ::ioctl(nFd, kShutdown, &nFlags) == 0;
    if (nFd >= 0)
        ::close(nFd);
    return bDone;
}

bool SyncFileSystem(const std::string& path)
{
    const int nFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool bDone = nFd >= 0 && ::syncfs(nFd) == 0;
    if (nFd >= 0)
        ::close(nFd);
    return bDone;
}

// Converts onto a new file, a file of one link and a file of two links in an
// ext4 image, shuts the file system down without flushing its journal, mounts
// it again and looks. A file copied without fsync just before shows whether
// the shutdown loses what was not made durable.
TEST(OutputSweep, AShutdownRightAfterTheConversionsKeepsTheNewPlan)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a file-system image needs root";
    std::string mkfs;
    for (const char* candidate : {"/usr/sbin/mkfs.ext4", "/sbin/mkfs.ext4"}) {
        if (mkfs.empty() && ::access(candidate, X_OK) == 0)
            mkfs = candidate;
    }
    if (mkfs.empty())
        GTEST_SKIP() << "mkfs.ext4 is missing (e2fsprogs)";
    if (::access("/dev/loop-control", F_OK) != 0)
        GTEST_SKIP() << "no loop devices here";
    const CSettings settings = SettingsOfThisRun();
    if (HasFailure())
        return;
    CTempDir work;
    CPlans plans;
    ASSERT_TRUE(MakePlans(settings, work, plans));

    const std::string image = work.Path("ext4.img");
    const std::string mnt = work.Path("mnt");
    std::filesystem::create_directory(mnt);
    const std::size_t nMegabytes = 64 + 4 * (plans.strEarlier.size() + plans.strNew.size()) / 1048576;
    {
        const int nFd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(nFd, 0) << image;
        ASSERT_EQ(::ftruncate(nFd, static_cast<off_t>(nMegabytes * 1048576)), 0);
        ::close(nFd);
    }
    ASSERT_TRUE(RunProgram({mkfs, "-q", "-F", image}, work.Path("mkfs.log")))
        << "mkfs.ext4 fails: " << ReadFileBytes(work.Path("mkfs.log"));
    CLoopMount loop;
    const std::string why = loop.Attach(image);
    if (!why.empty())
        GTEST_SKIP() << why;
    if (!loop.Mount(mnt))
        GTEST_SKIP() << "the image does not mount: " << std::strerror(errno);

    WriteFileBytes(mnt + "/replace.FP", plans.strEarlier);
    WriteFileBytes(mnt + "/in-place.FP", plans.strEarlier);
    ASSERT_EQ(::link((mnt + "/in-place.FP").c_str(), (mnt + "/other.FP").c_str()), 0);
    ASSERT_TRUE(SyncFileSystem(mnt));
    for (const char* target : {"new", "replace", "in-place"}) {
        const CConvertRun run = RunConvert({plans.input, mnt + "/" + target + ".FP"});
        EXPECT_EQ(run.nExitStatus, 0) << "the conversion onto " << target << ".FP fails: " << run.strErr;
    }
    WriteFileBytes(mnt + "/unsynced.FP", plans.strNew);
    ASSERT_TRUE(ShutDown(mnt)) << std::strerror(errno);
    ASSERT_TRUE(loop.Unmount()) << "cannot unmount " << mnt << " after the shutdown: " << std::strerror(errno);
    ASSERT_TRUE(loop.Mount(mnt)) << "the image does not mount after the shutdown: " << std::strerror(errno);

    for (const char* target : {"new", "replace", "in-place"}) {
        const CFileState state = StateOf(mnt + "/" + target + ".FP");
        EXPECT_TRUE(state.bExists && state.bytes == plans.strNew)
            << "after the shutdown " << target << ".FP does not hold the new plan ("
            << (state.bExists ? std::to_string(state.bytes.size()) + " bytes" : "no file") << ")";
    }
    struct stat inPlace {};
    struct stat other {};
    EXPECT_TRUE(::stat((mnt + "/in-place.FP").c_str(), &inPlace) == 0 && ::stat((mnt + "/other.FP").c_str(), &other) == 0
                && SameFile(inPlace, other))
        << "after the shutdown in-place.FP and other.FP are no longer one file";
    for (const std::string& name : FolderEntries(mnt))
        EXPECT_FALSE(name.starts_with(".routemill-")) << "after the shutdown a temporary file is left: " << name;
    const bool bControlKept = StateOf(mnt + "/unsynced.FP").bytes == plans.strNew;
    if (!HasFailure())
        std::printf("output sweep: after a shutdown right after the conversions, the new, replaced and rewritten "
                    "files hold the new plan; a copy made without fsync just before: %s\n",
                    bControlKept ? "kept (the shutdown came after it was written out)" : "lost");
}

}  // namespace

// The rows of the harness are the tables' (routemill_cli_tests); this
// program uses only its scenes and its look at files.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(OutputGuaranteeRow);
