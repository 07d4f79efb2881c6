// The Windows output module keeps the promise of savefile/OutputFile.h: the
// path holds the earlier file or the complete new one, and no temporary file
// is left. Reasons are compared with the system's texts as this system gives
// them: wine's differ from Windows' own.

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "FakeWindowsCalls.h"
#include "TestFiles.h"
#include "WindowsFolder.h"
#include "savefile/OutputFile.h"
#include "savefile/win32/WindowsCalls.h"
#include "text/WideText.h"
#include "text/WindowsErrorText.h"

namespace {

const std::string kEarlier = "earlier content\r\n";
const std::string kNew = "<FLIGHTPLAN>\r\n</FLIGHTPLAN>\r\n";

// A file opened by "another program": a handle with the given sharing, closed
// after nReleaseMs (0: when the object goes).
class CHeldFile {
public:
    CHeldFile(const std::string& path, DWORD nShare, int nReleaseMs = 0)
    {
        m_handle = ::CreateFileW(Widen(path).c_str(), GENERIC_READ, nShare, nullptr, OPEN_EXISTING, 0, nullptr);
        if (nReleaseMs > 0)
            m_release = std::thread([this, nReleaseMs] {
                std::this_thread::sleep_for(std::chrono::milliseconds(nReleaseMs));
                Close();
            });
    }
    ~CHeldFile()
    {
        if (m_release.joinable())
            m_release.join();
        Close();
    }
    bool Held() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    void Close()
    {
        const HANDLE handle = m_handle.exchange(INVALID_HANDLE_VALUE);
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
    }
    std::atomic<HANDLE> m_handle{INVALID_HANDLE_VALUE};
    std::thread m_release;
};

TEST(SaveOutputFileWin32, NewFileAndReplacedFile)
{
    CTempDir dir;
    const std::string path = dir.Path("plan.FP");
    std::string strError;
    ASSERT_TRUE(SaveOutputFile(path, kNew, strError)) << strError;
    EXPECT_EQ(ReadFileBytes(path), kNew);

    // Replaced: new content, and the file keeps its attributes.
    WriteFileBytes(path, kEarlier);
    ASSERT_TRUE(::SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SaveOutputFile(path, kNew, strError)) << strError;
    EXPECT_EQ(ReadFileBytes(path), kNew);
    EXPECT_TRUE(::GetFileAttributesW(Widen(path).c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(NamesIn(dir.Path("")), std::vector<std::wstring>{L"plan.FP"});
}

TEST(SaveOutputFileWin32, NameBeyondAscii)
{
    CTempDir dir;
    std::string strError;
    ASSERT_TRUE(SaveOutputFile(dir.Path("Zürich–Genève 東京.FP"), kNew, strError)) << strError;
    EXPECT_EQ(NamesIn(dir.Path("")), std::vector<std::wstring>{L"Z\u00FCrich\u2013Gen\u00E8ve \u6771\u4EAC.FP"});
}

// A target of 255 characters is within what Windows takes as a plain path;
// its temporary file's name is longer, and must not make it fail.
TEST(SaveOutputFileWin32, TargetNearTheLengthLimit)
{
    CTempDir dir;
    const std::string name = "\\plan.FP";
    const std::size_t nFolder = 255 - name.size();
    ASSERT_LT(dir.Path("").size(), nFolder);
    const std::string folder = dir.Path(std::string(nFolder - dir.Path("").size(), 'f'));
    ASSERT_TRUE(::CreateDirectoryW(Widen(folder).c_str(), nullptr));
    const std::string path = folder + name;
    ASSERT_EQ(path.size(), 255u);

    // wine takes longer plain paths than Windows does: every path the
    // module gives the system must be one that Windows takes.
    CFakeWindowsCalls fake;
    fake.before = [](const CCall& call, std::size_t) -> DWORD {
        for (const std::wstring& given : {call.path, call.other}) {
            if (given.size() >= MAX_PATH && given.rfind(L"\\\\?\\", 0) != 0) {
                ADD_FAILURE() << CallName(call.kind) << " of a path too long for Windows: " << Narrow(given);
            }
        }
        return 0;
    };
    std::string strError;
    ASSERT_TRUE(SaveOutputFile(path, kNew, strError)) << strError;  // new
    EXPECT_EQ(ReadFileBytes(path), kNew);
    WriteFileBytes(path, kEarlier);
    ASSERT_TRUE(SaveOutputFile(path, kNew, strError)) << strError;  // replaced
    EXPECT_EQ(ReadFileBytes(path), kNew);
    EXPECT_EQ(NamesIn(folder), std::vector<std::wstring>{L"plan.FP"});
    EXPECT_GT(fake.calls.size(), 0u);
}

// A file with a second name is rewritten in place: both names see the new
// content. Stopped halfway (here: a piece that cannot be made for want of
// memory), it gets its earlier content back.
TEST(SaveOutputFileWin32, HardLinkRewrittenInPlace)
{
    CTempDir dir;
    const std::string path = dir.Path("plan.FP");
    const std::string other = dir.Path("other name.FP");
    WriteFileBytes(path, kEarlier);
    ASSERT_TRUE(::CreateHardLinkW(Widen(other).c_str(), Widen(path).c_str(), nullptr));

    std::string strError;
    ASSERT_TRUE(SaveOutputFile(path, kNew, strError)) << strError;
    EXPECT_EQ(ReadFileBytes(path), kNew);
    EXPECT_EQ(ReadFileBytes(other), kNew);

    int nPiece = 0;
    const COutputPieces halfway = [&](std::string& piece) {
        if (++nPiece > 1)
            throw std::bad_alloc();
        piece.assign(200000, 'x');
        return true;
    };
    EXPECT_FALSE(SaveOutputFile(other, halfway, strError));
    EXPECT_EQ(strError, "out of memory");
    EXPECT_EQ(ReadFileBytes(path), kNew);
    EXPECT_EQ(NamesIn(dir.Path("")).size(), 2u);
}

// A file another program holds open (a virus scanner, an editor) is waited
// for a short while; one that is let go in time is written, one that is not
// is refused with the system's reason, and keeps its content.
TEST(SaveOutputFileWin32, FileHeldOpenByAnotherProgram)
{
    CTempDir dir;
    const std::string path = dir.Path("plan.FP");
    struct Row {
        const char* name;
        DWORD nShare;
        int nReleaseMs;
        bool bWritten;
    };
    const Row rows[] = {
        {"shared with nobody, let go in time", 0, 300, true},
        {"shared for reading and writing, let go in time", FILE_SHARE_READ | FILE_SHARE_WRITE, 300, true},
        {"shared with nobody, never let go", 0, 0, false},
        {"shared for reading and writing, never let go", FILE_SHARE_READ | FILE_SHARE_WRITE, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteFileBytes(path, kEarlier);
        std::string strError;
        bool bWritten = false;
        {
            CHeldFile held(path, row.nShare, row.nReleaseMs);
            ASSERT_TRUE(held.Held());
            bWritten = SaveOutputFile(path, kNew, strError);
        }
        EXPECT_EQ(bWritten, row.bWritten) << strError;
        EXPECT_EQ(ReadFileBytes(path), row.bWritten ? kNew : kEarlier);
        if (!row.bWritten) {
            EXPECT_EQ(strError, WindowsErrorText(ERROR_SHARING_VIOLATION) + ": cannot write");
        }
        EXPECT_EQ(NamesIn(dir.Path("")), std::vector<std::wstring>{L"plan.FP"});
    }
}

// The reasons a user reads: what was being done, then the cause once, in
// Windows' words; never the output path, which the caller prints before it.
TEST(SaveOutputFileWin32, ReasonsSayTheCauseOnce)
{
    CTempDir dir;
    const std::string readOnly = dir.Path("read-only.FP");
    WriteFileBytes(readOnly, kEarlier);
    ASSERT_TRUE(::SetFileAttributesW(Widen(readOnly).c_str(), FILE_ATTRIBUTE_READONLY));
    const std::string held = dir.Path("held.FP");
    WriteFileBytes(held, kEarlier);
    auto holder = std::make_unique<CHeldFile>(held, 0);
    const std::string full = dir.Path("full disk.FP");

    struct Row {
        const char* name;
        std::string path;
        std::string expected;
    };
    const Row rows[] = {
        {"read-only file", readOnly, "the file is read-only: cannot write"},
        {"folder", dir.Path(""), "is a folder"},
        {"missing folder", dir.Path("missing\\plan.FP"), WindowsErrorText(ERROR_PATH_NOT_FOUND)},
        {"empty path", "", "no output file given"},
        {"held by another program", held, WindowsErrorText(ERROR_SHARING_VIOLATION) + ": cannot write"},
        {"disk full", full, WindowsErrorText(ERROR_DISK_FULL) + ": cannot write"},
    };
    CFakeWindowsCalls fake;
    fake.before = [](const CCall& call, std::size_t) -> DWORD {
        return call.kind == CallKind::kWrite ? ERROR_DISK_FULL : 0;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string strError;
        EXPECT_FALSE(SaveOutputFile(row.path, kNew, strError));
        EXPECT_EQ(strError, row.expected);
    }
    holder.reset();
    EXPECT_EQ(ReadFileBytes(readOnly), kEarlier);
    EXPECT_EQ(ReadFileBytes(held), kEarlier);
    EXPECT_EQ(NamesIn(dir.Path("")), (std::vector<std::wstring>{L"held.FP", L"read-only.FP"}));
    ::SetFileAttributesW(Widen(readOnly).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The temporary file is hidden while it is written, the output it becomes is
// not; temporary files of ours that a program ended by force left in the
// folder go with the next save there, unless a running program holds one or
// it was written to a moment ago (its writer may be putting it in place).
TEST(SaveOutputFileWin32, TemporaryFilesHiddenAndLeftoversRemoved)
{
    CTempDir dir;
    const std::wstring folder = Widen(dir.Path(""));
    auto make = [&](const wchar_t* name, bool bOld, DWORD nShare = 0) {
        const HANDLE handle = ::CreateFileW((folder + L"\\" + name).c_str(), GENERIC_WRITE, nShare, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        EXPECT_NE(handle, INVALID_HANDLE_VALUE);
        WriteAll(handle, "left over", 9);
        if (bOld) {
            FILETIME now;
            ::GetSystemTimeAsFileTime(&now);
            ULARGE_INTEGER time{{now.dwLowDateTime, now.dwHighDateTime}};
            time.QuadPart -= 3600ULL * 10'000'000ULL;  // an hour ago
            const FILETIME earlier{time.LowPart, time.HighPart};
            EXPECT_TRUE(::SetFileTime(handle, nullptr, nullptr, &earlier));
        }
        return handle;
    };
    ::CloseHandle(make(L".routemill-AbCdE12345", true));
    ::CloseHandle(make(L".routemill-0000000000", true));
    const HANDLE running = make(L".routemill-Running123", true, FILE_SHARE_DELETE);  // a writer at work
    ::CloseHandle(make(L".routemill-JustClosed", false));
    ::CloseHandle(make(L".routemill-notours", true));
    ::CloseHandle(make(L".routemill-AbCdE12345.FP", true));

    CFakeWindowsCalls fake;
    std::string strError;
    ASSERT_TRUE(SaveOutputFile(dir.Path("plan.FP"), kNew, strError)) << strError;
    bool bHidden = false;
    for (const CCall& call : fake.calls)
        if (call.kind == CallKind::kCreate && call.path.find(L"\\.routemill-") != std::wstring::npos
            && !(call.nFlags & FILE_FLAG_DELETE_ON_CLOSE))
            bHidden = (call.nFlags & FILE_ATTRIBUTE_HIDDEN) != 0;
    EXPECT_TRUE(bHidden);
    EXPECT_EQ(::GetFileAttributesW((folder + L"\\plan.FP").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(ReadFileBytes(dir.Path("plan.FP")), kNew);
    EXPECT_EQ(NamesIn(dir.Path("")),
              (std::vector<std::wstring>{L".routemill-AbCdE12345.FP", L".routemill-JustClosed", L".routemill-Running123",
                                         L".routemill-notours", L"plan.FP"}));
    ::CloseHandle(running);
}

// A device named as one ("\\.\NUL") is written directly.
TEST(SaveOutputFileWin32, Device)
{
    std::string strError;
    EXPECT_TRUE(SaveOutputFile("\\\\.\\NUL", kNew, strError)) << strError;
}

// A name that Windows takes for a device would send the plan to a serial port
// or nowhere with "Success!"; one it would shorten would be written under
// another name. Both are refused, the device named, and nothing is made.
TEST(SaveOutputFileWin32, NamesWindowsWouldChangeAreRefused)
{
    CTempDir dir;
    const std::string kShortened = "the name ends in a dot or a space, which Windows would drop: not written";
    struct Row {
        std::string path;
        std::string expected;
    };
    const Row rows[] = {
        {dir.Path("aux.FP"), "names the Windows device AUX, not a file: not written"},
        {"AUX", "names the Windows device AUX, not a file: not written"},
        {dir.Path("com1.FP"), "names the Windows device COM1, not a file: not written"},
        {dir.Path("nul.fms"), "names the Windows device NUL, not a file: not written"},
        {dir.Path("NUL .FP"), "names the Windows device NUL, not a file: not written"},
        {"Con.", "names the Windows device CON, not a file: not written"},
        {dir.Path("lpt\xC2\xB9.svg"), "names the Windows device LPT\xC2\xB9, not a file: not written"},
        {dir.Path("dot.FP."), kShortened},
        {dir.Path("space.FP "), kShortened},
        {dir.Path("dots.FP. ."), kShortened},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        std::string strError;
        EXPECT_FALSE(SaveOutputFile(row.path, kNew, strError));
        EXPECT_EQ(strError, row.expected);
    }
    EXPECT_EQ(NamesIn(dir.Path("")), std::vector<std::wstring>{});
}

// Ctrl+C while the new content is written: the program ends, the temporary
// file goes, the earlier file stays. The child is this test program in a
// console of its own, which presses Ctrl+C there between two pieces.
TEST(SaveOutputFileWin32, DISABLED_ChildPressesCtrlC)
{
    const char* pszPath = std::getenv("ROUTEMILL_TEST_HELD_OUTPUT");
    ASSERT_NE(pszPath, nullptr);
    const std::string folder = std::string(pszPath).substr(0, std::string(pszPath).find_last_of('\\'));
    int nPiece = 0;
    std::string strError;
    SaveOutputFile(
        pszPath,
        [&](std::string& piece) {
            if (++nPiece == 2) {
                if (NamesIn(folder).size() != 2)  // the file and the temporary one
                    std::_Exit(98);
                ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
                ::Sleep(20000);
                std::_Exit(99);  // the event did not end the program
            }
            piece = kNew;
            return true;
        },
        strError);
    std::_Exit(97);
}

TEST(SaveOutputFileWin32, CtrlCRemovesTheTemporaryFile)
{
    CTempDir dir;
    const std::string path = dir.Path("plan.FP");
    WriteFileBytes(path, kEarlier);

    wchar_t szProgram[MAX_PATH];
    ASSERT_GT(::GetModuleFileNameW(nullptr, szProgram, MAX_PATH), 0u);
    std::wstring commandLine = L"\"" + std::wstring(szProgram)
        + L"\" --gtest_also_run_disabled_tests --gtest_filter=SaveOutputFileWin32.DISABLED_ChildPressesCtrlC";
    ASSERT_TRUE(::SetEnvironmentVariableW(L"ROUTEMILL_TEST_HELD_OUTPUT", Widen(path).c_str()));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(::CreateProcessW(szProgram, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr,
                                 nullptr, &startup, &process));
    ASSERT_EQ(::WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    DWORD nExitCode = 0;
    ::GetExitCodeProcess(process.hProcess, &nExitCode);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);

    EXPECT_EQ(nExitCode, static_cast<DWORD>(STATUS_CONTROL_C_EXIT));
    EXPECT_EQ(ReadFileBytes(path), kEarlier);
    EXPECT_EQ(NamesIn(dir.Path("")), std::vector<std::wstring>{L"plan.FP"});
}

}  // namespace
