// The Windows output module failed or ended at each call it makes, one run
// per call: a child process (this program with --child) saves a plan while
// its calls go through a table that fails the chosen one with an error, or
// stops there and is ended by this program (TerminateProcess) as the call is
// entered. Afterwards the path
// must hold the earlier file byte for byte or the complete new one, and no
// temporary file may be left:
// - exit 0: the new file;
// - exit 2: the earlier one, or the new one when the reason says it is in
//   place;
// - ended: either whole. A temporary file left (nothing could remove it) and,
//   in place, a partly written file (the known limit of that way) are
//   counted and listed, not failed.
// Scenarios: a new output; an existing one of one name, replaced; one with a
// second hard link, rewritten in place, over a longer and over a shorter
// earlier file, and over one too large to keep in memory. Every result
// ReplaceFileW can give is driven (1175, 1176 and 1177 with their effects on
// the files, access denied). Of a call that repeats with the size of the
// file, the first, the one halfway and the last are swept.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FakeWindowsCalls.h"
#include "TestFiles.h"
#include "WindowsFolder.h"
#include "savefile/OutputFile.h"
#include "text/WideText.h"

namespace {

constexpr int kEndedStatus = 0xDEAD;

// The child's end: an event it sets when it reaches the call to end at,
// inherited under this name in its environment.
constexpr wchar_t kEndEventVariable[] = L"ROUTEMILL_SWEEP_END_EVENT";

// The plan the child writes, in three pieces.
std::string NewPiece(int nPiece)
{
    return "<Route_Waypoint n=\"" + std::to_string(nPiece) + "\">" + std::string(1000, 'a' + nPiece) + "\r\n";
}

std::string NewContent()
{
    return NewPiece(0) + NewPiece(1) + NewPiece(2);
}

CallKind KindNamed(const std::string& name)
{
    for (int i = 0; i <= static_cast<int>(CallKind::kDelete); ++i) {
        if (name == CallName(static_cast<CallKind>(i)))
            return static_cast<CallKind>(i);
    }
    std::fprintf(stderr, "no call named %s\n", name.c_str());
    std::exit(3);
}

// --child PATH ASIDE TRACE REASON ACTION [KIND N ERROR]
//   ACTION count: writes the calls made, one name a line, to TRACE.
//   ACTION fail: the N-th call of KIND fails with ERROR (ReplaceFileW's
//   results act on the files as they do: 1176 removes the earlier file, 1177
//   moves it to ASIDE). ACTION end: the process ends as it is entered.
int RunChild(int argc, char** argv)
{
    if (argc < 7)
        return 3;
    const std::string path = argv[2];
    const std::wstring aside = Widen(argv[3]);
    const std::string action = argv[6];
    const CallKind kind = argc > 7 ? KindNamed(argv[7]) : CallKind::kCreate;
    const std::size_t nNth = argc > 8 ? std::stoul(argv[8]) : 0;
    const DWORD nError = argc > 9 ? std::stoul(argv[9]) : 0;

    std::map<CallKind, std::size_t> seen;
    CFakeWindowsCalls fake;
    fake.before = [&](const CCall& call, std::size_t) -> DWORD {
        if (action == "count" || call.kind != kind || ++seen[call.kind] != nNth)
            return 0;
        if (action == "end") {
            // Ended from outside, as a crash or a kill would end it.
            wchar_t szEvent[32] = L"";
            ::GetEnvironmentVariableW(kEndEventVariable, szEvent, 32);
            ::SetEvent(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::wcstoull(szEvent, nullptr, 10))));
            ::Sleep(INFINITE);
        }
        if (call.kind == CallKind::kReplace && nError == ERROR_UNABLE_TO_MOVE_REPLACEMENT)
            ::DeleteFileW(call.path.c_str());
        if (call.kind == CallKind::kReplace && nError == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
            ::MoveFileExW(call.path.c_str(), aside.c_str(), 0);
        return nError;
    };
    int nPiece = 0;
    std::string strError;
    const bool bSaved = SaveOutputFile(
        path,
        [&](std::string& piece) {
            if (nPiece == 3)
                return false;
            piece = NewPiece(nPiece++);
            return true;
        },
        strError);
    if (action == "count") {
        std::ofstream trace(argv[4], std::ios::binary);
        for (const CCall& call : fake.calls)
            trace << CallName(call.kind) << '\n';
    }
    std::ofstream(argv[5], std::ios::binary) << strError;
    return bSaved ? 0 : 2;
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Runs this program with arguments; its exit status, or -1.
int RunSelf(const std::vector<std::string>& arguments)
{
    wchar_t szProgram[MAX_PATH];
    if (::GetModuleFileNameW(nullptr, szProgram, MAX_PATH) == 0)
        return -1;
    std::string commandLine = Quoted(Narrow(szProgram)) + " --child";
    for (const std::string& argument : arguments)
    {
        commandLine += ' ';
        commandLine += Quoted(argument);
    }
    std::wstring wide = Widen(commandLine);

    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE reached = ::CreateEventW(&inherited, TRUE, FALSE, nullptr);
    if (!reached)
        return -1;
    ::SetEnvironmentVariableW(kEndEventVariable,
                              std::to_wstring(static_cast<std::uintptr_t>(reinterpret_cast<std::uintptr_t>(reached)))
                                  .c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(szProgram, wide.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        ::CloseHandle(reached);
        return -1;
    }
    DWORD nStatus = static_cast<DWORD>(-1);
    const HANDLE waited[] = {process.hProcess, reached};
    const DWORD nWait = ::WaitForMultipleObjects(2, waited, FALSE, 60000);
    if (nWait == WAIT_OBJECT_0 + 1) {
        ::TerminateProcess(process.hProcess, kEndedStatus);
        ::WaitForSingleObject(process.hProcess, 60000);
    } else if (nWait != WAIT_OBJECT_0) {
        ::TerminateProcess(process.hProcess, 1);  // hung: reported by its status
        ::WaitForSingleObject(process.hProcess, 60000);
        nStatus = static_cast<DWORD>(-2);
    }
    if (nStatus != static_cast<DWORD>(-2))
        ::GetExitCodeProcess(process.hProcess, &nStatus);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    ::CloseHandle(reached);
    return static_cast<int>(nStatus);
}

std::string ReadIfThere(const std::string& path, bool& bThere)
{
    bThere = ::GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
    return bThere ? ReadFileBytes(path) : std::string();
}

bool SameFile(const std::string& a, const std::string& b)
{
    auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
        const HANDLE handle = ::CreateFileW(Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, 0, nullptr);
        const bool bOk = handle != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(handle, &info);
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
        return bOk;
    };
    BY_HANDLE_FILE_INFORMATION infoA, infoB;
    return identity(a, infoA) && identity(b, infoB) && infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber
        && infoA.nFileIndexHigh == infoB.nFileIndexHigh && infoA.nFileIndexLow == infoB.nFileIndexLow;
}

struct CScenario {
    const char* name;
    bool bExisting;
    bool bSecondName;  // a hard link: rewritten in place
    std::size_t nEarlierSize;
};

struct CTally {
    int nRuns = 0;
    int nEnded = 0;
    int nFailedCalls = 0;
    int nLeftovers = 0;
    int nPartial = 0;
    int nLateFailures = 0;
    std::vector<std::string> violations;
    std::vector<std::string> listed;  // leftovers and partial files, not failed
};

// One run of a scenario from a fresh folder, and its verdict.
void RunOnce(const CScenario& scenario, const std::vector<std::string>& action, CTally& tally)
{
    CTempDir dir;
    CTempDir aside;
    const std::string path = dir.Path("plan.FP");
    const std::string other = dir.Path("other name.FP");
    const std::string earlier(scenario.nEarlierSize, 'e');
    if (scenario.bExisting)
        WriteFileBytes(path, earlier);
    if (scenario.bSecondName)
        ::CreateHardLinkW(Widen(other).c_str(), Widen(path).c_str(), nullptr);

    std::vector<std::string> arguments = {path, aside.Path("aside.FP"), aside.Path("trace"), aside.Path("reason")};
    arguments.insert(arguments.end(), action.begin(), action.end());
    const int nStatus = RunSelf(arguments);
    bool bThere = false;
    const std::string reason = ReadIfThere(aside.Path("reason"), bThere);
    const std::string content = ReadIfThere(path, bThere);
    const bool bNew = bThere && content == NewContent();
    const bool bEarlier = scenario.bExisting ? bThere && content == earlier : !bThere;

    std::string run = std::string(scenario.name) + ":";
    for (const std::string& part : action)
        run += " " + part;
    ++tally.nRuns;
    auto violation = [&](const std::string& what) { tally.violations.push_back(run + ": " + what); };
    const bool bEnded = nStatus == kEndedStatus;
    if (bEnded)
        ++tally.nEnded;
    else
        ++tally.nFailedCalls;

    if (nStatus == 0) {
        if (!bNew)
            violation("exit 0 without the new file");
    } else if (nStatus == 2) {
        const bool bLate = reason.rfind("the new file is in place", 0) == 0;
        if (bLate)
            ++tally.nLateFailures;
        if (!(bEarlier || (bNew && bLate)))
            violation(std::string("exit 2 with ") + (bNew ? "the new file, and a reason that does not say so: "
                                                           : "neither file whole: ") + reason);
        if (reason.empty())
            violation("exit 2 without a reason");
    } else if (bEnded) {
        if (!bNew && !bEarlier) {
            if (scenario.bSecondName) {
                ++tally.nPartial;
                tally.listed.push_back(run + ": partly written in place");
            } else {
                violation("ended with neither file whole");
            }
        }
    } else {
        violation(nStatus == -2 ? std::string("no end within a minute") : "exit status " + std::to_string(nStatus));
    }

    if (scenario.bSecondName && !SameFile(path, other))
        violation("the other name no longer names the file");
    for (const std::wstring& name : NamesIn(dir.Path(""))) {
        if (name == L"plan.FP" || (scenario.bSecondName && name == L"other name.FP"))
            continue;
        if (name.rfind(L".routemill-", 0) == 0 && bEnded) {
            ++tally.nLeftovers;
            tally.listed.push_back(run + ": temporary file left");
        } else {
            violation("file left: " + Narrow(name));
        }
    }
}

// The errors a failed call gives: what the system gives for that call.
std::vector<DWORD> ErrorsFor(CallKind kind)
{
    switch (kind) {
    case CallKind::kRead: return {ERROR_READ_FAULT};
    case CallKind::kWrite:
    case CallKind::kSetEnd: return {ERROR_DISK_FULL};
    case CallKind::kFlush: return {ERROR_IO_DEVICE};
    case CallKind::kReplace:
        return {ERROR_UNABLE_TO_REMOVE_REPLACED, ERROR_UNABLE_TO_MOVE_REPLACEMENT, ERROR_UNABLE_TO_MOVE_REPLACEMENT_2,
                ERROR_ACCESS_DENIED, ERROR_IO_DEVICE};
    default: return {ERROR_ACCESS_DENIED};
    }
}

TEST(OutputSweepWin32, EveryCallFailedOrEnded)
{
    const CScenario scenarios[] = {
        {"new", false, false, 0},
        {"replaced", true, false, 500},
        {"in place over a longer file", true, true, 5000},
        {"in place over a shorter file", true, true, 500},
        // Beyond what is kept in memory: the earlier content goes to a
        // temporary file of its own, and comes back from there.
        {"in place over a file kept aside", true, true, 33 * 1024 * 1024},
    };
    CTally tally;
    for (const CScenario& scenario : scenarios) {
        // The calls a run makes, counted in a run of its own.
        {
            CTempDir dir;
            CTempDir aside;
            if (scenario.bExisting)
                WriteFileBytes(dir.Path("plan.FP"), std::string(scenario.nEarlierSize, 'e'));
            if (scenario.bSecondName)
                ::CreateHardLinkW(Widen(dir.Path("other name.FP")).c_str(), Widen(dir.Path("plan.FP")).c_str(),
                                  nullptr);
            ASSERT_EQ(RunSelf({dir.Path("plan.FP"), aside.Path("aside.FP"), aside.Path("trace"), aside.Path("reason"),
                               "count"}),
                      0)
                << scenario.name;
            std::istringstream trace(ReadFileBytes(aside.Path("trace")));
            std::map<std::string, int> seen;
            std::vector<std::pair<std::string, int>> calls;
            for (std::string name; std::getline(trace, name);)
                calls.emplace_back(name, ++seen[name]);
            ASSERT_FALSE(calls.empty()) << scenario.name;
            for (const auto& [name, nNth] : calls) {
                // Of a call that repeats with the size of the file, the first,
                // the one halfway and the last.
                const int nAll = seen[name];
                if (nAll > 8 && nNth != 1 && nNth != nAll / 2 && nNth != nAll)
                    continue;
                RunOnce(scenario, {"end", name, std::to_string(nNth)}, tally);
                for (const DWORD nError : ErrorsFor(KindNamed(name)))
                    RunOnce(scenario, {"fail", name, std::to_string(nNth), std::to_string(nError)}, tally);
            }
        }
    }
    for (const std::string& line : tally.listed)
        std::printf("listed: %s\n", line.c_str());
    for (const std::string& line : tally.violations)
        ADD_FAILURE() << line;
    std::printf("output sweep: %d runs (%d ended at a call, %d with a call failed), %d late failures, "
                "%zu violations; %d temporary files left and %d partly written in place after an end\n",
                tally.nRuns, tally.nEnded, tally.nFailedCalls, tally.nLateFailures, tally.violations.size(),
                tally.nLeftovers, tally.nPartial);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--child")
        return RunChild(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
