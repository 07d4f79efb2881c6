#pragma once

// What a conversion does to the file at its output path, fault by fault:
// afterwards the path holds the earlier file byte for byte or the complete
// new plan, the file keeps its identity (inode where it must, other links,
// owner, group, mode), a symbolic link stays a link, and no temporary file is
// left in the folder.
//
// Faults come from the system (another user, a folder we may not write, a
// file-size limit) and from strace's fault injection: one system call made to
// fail, delayed, or a signal delivered at it. Another user's view needs root
// to take it (setuid in the child); strace comes from scripts/install-deps.
//
// The tables are named for the piece of savefile/posix they hold to:
// OutputTargetTest (what the path names), TempFileTest (the temporary file,
// its cleanup, Interruptions' signals), PutInPlaceTest (replace, in place,
// directly; races), AttributesTest.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "RunConvert.h"
#include "TestFiles.h"

constexpr uid_t kOtherUser = 65534;  // nobody
inline const char kEarlier[] = "earlier content\r\n";

// The sanitizer runtime makes system calls of its own (readlink, write) that
// an injected error meets first; such rows run in the plain build only.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerRuntime = true;
#else
constexpr bool kSanitizerRuntime = false;
#endif

bool HaveStrace();
bool InjectsErrors(const std::vector<std::string>& wrapper);
// LeakSanitizer cannot work under ptrace; the sanitizer build's other checks can.
inline const char kNoLeakCheck[] = "ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:abort_on_error=1";
// strace running the converter with these filters ("trace=...", "inject=..."),
// its listing written to log.
std::vector<std::string> Strace(std::vector<std::string> filters, const std::string& log = "/dev/null");
// One system call of a run, as strace -f lists it: its name and its number
// among the calls of that name (1-based), e.g. {"write", 3}.
struct CSystemCall {
    std::string name;
    int nNth = 0;
};
// The calls in an strace -f listing, in order; resumed halves of a call and
// strace's notes ("+++ exited", "--- SIGCHLD") are not calls.
std::vector<CSystemCall> SystemCallsIn(const std::string& log);
// Runs the converter on args under strace, tracing calls of one kind: the
// 1-based number of the first whose strace line holds marker, 0 when none
// does. pnExitStatus, when given, gets the run's exit status.
int CallNumber(const std::vector<std::string>& args, const std::string& syscall, const std::string& marker,
               int* pnExitStatus = nullptr);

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
CFileState StateOf(const std::string& path);
std::set<std::string> FolderEntries(const std::string& folder);

// Only root can give a file away; without root the test is skipped.
void Chown(const std::string& path, uid_t nUid);
void Chmod(const std::string& path, mode_t nMode);

// The scene of one row: a folder out/ in a temporary folder everyone may
// enter, the worked X-Plane example as input.
struct CScene {
    std::string folder;
    std::string input;
    std::string Path(const std::string& name) const { return folder + "/" + name; }
    std::string Earlier(const std::string& name, mode_t nMode = 0644) const;
};

enum class Ends { kSucceeds, kWriteFails, kSignal };

using CSetup = std::function<std::string(const CScene&)>;  // makes the scene, returns the output path
using COptions = std::function<CRunOptions(const CScene&, const std::string& output)>;

CRunOptions AsUs(const CScene&, const std::string&);
CRunOptions AsOtherUser(const CScene&, const std::string&);
// The run under strace with these filters.
COptions Inject(std::vector<std::string> filters);

// Scenes: the output path each makes.
std::string NewPlan(const CScene& s);         // plan.FP, not there yet
std::string EarlierPlan(const CScene& s);     // plan.FP holding kEarlier
std::string HardLinkedPlan(const CScene& s);  // plan.FP with a second name, other.FP
std::string LinkToEarlier(const CScene& s);   // link.FP naming real.FP, which holds kEarlier
std::string DanglingLink(const CScene& s);    // link.FP naming new.FP, which does not exist

struct Row {
    const char* name;
    CSetup setup;
    COptions options = AsUs;  // as whom, under which fault
    Ends ends = Ends::kSucceeds;
    bool bNewContent = true;   // the path then holds the new plan (else the earlier file)
    bool bSameInode = false;   // the file the path names is still the same inode
    std::string watch = {};    // the path whose state is checked, when not the output
    std::string reason = {};   // a text standard error must hold
};

class OutputGuarantee : public ::testing::Test {
protected:
    void SetUp() override;
    void Check(const Row& row);

    CTempDir m_dir;
    CScene m_scene;
    std::string m_strNew;
    std::string m_strWarning;  // what standard error says first: the input's skipped short entry
};

// One row of a table is one test, so that a row that cannot run here is
// reported as skipped with its reason.
class OutputGuaranteeRow : public OutputGuarantee, public ::testing::WithParamInterface<Row> {};

void PrintTo(const Row& row, std::ostream* os);
std::string RowName(const ::testing::TestParamInfo<Row>& info);
