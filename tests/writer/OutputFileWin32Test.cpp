// The Windows output module keeps the promise of writer/OutputFile.h: the
// path holds the earlier file or the complete new one, and no temporary file
// is left. Reasons are compared by kind: wine's system texts differ from
// Windows' own.

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "model/WideText.h"
#include "writer/OutputFile.h"
#include "writer/win32/Win32OutputFile.h"

namespace {

const std::string kEarlier = "earlier content\r\n";
const std::string kNew = "<FLIGHTPLAN>\r\n</FLIGHTPLAN>\r\n";

// The names in a folder, as Windows lists them.
std::vector<std::wstring> Names(const std::string& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    const HANDLE find = ::FindFirstFileW((Widen(folder) + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return names;
}

// One whole output; false with the reason in strError when it failed.
bool WriteOutput(const std::string& path, const std::string& content, std::string& strError)
{
    return SaveOutputFile(path, content, strError);
}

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

TEST(OutputFileWin32, NewFileAndReplacedFile)
{
    CTempDir dir;
    const std::string path = dir.Path("plan.FP");
    std::string strError;
    ASSERT_TRUE(WriteOutput(path, kNew, strError)) << strError;
    EXPECT_EQ(ReadFileBytes(path), kNew);

    // Replaced: new content, and the file keeps its attributes.
    WriteFileBytes(path, kEarlier);
    ASSERT_TRUE(::SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(WriteOutput(path, kNew, strError)) << strError;
    EXPECT_EQ(ReadFileBytes(path), kNew);
    EXPECT_TRUE(::GetFileAttributesW(Widen(path).c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(Names(dir.Path("")), std::vector<std::wstring>{L"plan.FP"});
}

TEST(OutputFileWin32, NameBeyondAscii)
{
    CTempDir dir;
    std::string strError;
    ASSERT_TRUE(WriteOutput(dir.Path("Zürich–Genève 東京.FP"), kNew, strError)) << strError;
    EXPECT_EQ(Names(dir.Path("")), std::vector<std::wstring>{L"Z\u00FCrich\u2013Gen\u00E8ve \u6771\u4EAC.FP"});
}

// What is refused before anything changes, and the words that say so.
TEST(OutputFileWin32, RefusedOutputs)
{
    CTempDir dir;
    const std::string readOnly = dir.Path("read-only.FP");
    WriteFileBytes(readOnly, kEarlier);
    ASSERT_TRUE(::SetFileAttributesW(Widen(readOnly).c_str(), FILE_ATTRIBUTE_READONLY));
    struct Row {
        const char* name;
        std::string path;
        std::string expected;  // the start of the reason
    };
    const Row rows[] = {
        {"read-only file", readOnly, "cannot write: the file is read-only"},
        {"folder", dir.Path(""), "cannot write: Is a directory"},
        {"missing folder", dir.Path("missing\\plan.FP"), "cannot follow the path: "},
        {"empty path", "", "no output file given"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string strError;
        EXPECT_FALSE(WriteOutput(row.path, kNew, strError));
        EXPECT_EQ(strError.substr(0, row.expected.size()), row.expected) << strError;
    }
    EXPECT_EQ(ReadFileBytes(readOnly), kEarlier);
    EXPECT_EQ(Names(dir.Path("")), std::vector<std::wstring>{L"read-only.FP"});
    ::SetFileAttributesW(Widen(readOnly).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A file with a second name is rewritten in place: both names see the new
// content. Abandoned halfway, it gets its earlier content back.
TEST(OutputFileWin32, HardLinkRewrittenInPlace)
{
    CTempDir dir;
    const std::string path = dir.Path("plan.FP");
    const std::string other = dir.Path("other name.FP");
    WriteFileBytes(path, kEarlier);
    ASSERT_TRUE(::CreateHardLinkW(Widen(other).c_str(), Widen(path).c_str(), nullptr));

    std::string strError;
    ASSERT_TRUE(WriteOutput(path, kNew, strError)) << strError;
    EXPECT_EQ(ReadFileBytes(path), kNew);
    EXPECT_EQ(ReadFileBytes(other), kNew);

    {
        CWin32OutputFile output;
        ASSERT_TRUE(output.Open(other)) << output.Error();
        ASSERT_TRUE(output.Write(std::string(200000, 'x')));
        output.Abandon();
    }
    EXPECT_EQ(ReadFileBytes(path), kNew);
    EXPECT_EQ(Names(dir.Path("")).size(), 2u);
}

// A file another program holds open (a virus scanner, an editor) is waited
// for a short while; one that is let go in time is written, one that is not
// is refused with a reason that says so, and keeps its content.
TEST(OutputFileWin32, FileHeldOpenByAnotherProgram)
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
            bWritten = WriteOutput(path, kNew, strError);
        }
        EXPECT_EQ(bWritten, row.bWritten) << strError;
        EXPECT_EQ(ReadFileBytes(path), row.bWritten ? kNew : kEarlier);
        if (!row.bWritten) {
            EXPECT_NE(strError.find("another program holds the file open"), std::string::npos) << strError;
        }
        EXPECT_EQ(Names(dir.Path("")), std::vector<std::wstring>{L"plan.FP"});
    }
}

TEST(OutputFileWin32, Device)
{
    std::string strError;
    EXPECT_TRUE(WriteOutput("NUL", kNew, strError)) << strError;
}

// The batch's "already written" check asks std::filesystem::equivalent,
// which on Windows compares the volume and the file index: two names of one
// file (a hard link, ".\\") are one file; two files are two.
TEST(FileIdentity, EquivalentTellsFilesApart)
{
    CTempDir dir;
    WriteFileBytes(dir.Path("a.FP"), kNew);
    WriteFileBytes(dir.Path("b.FP"), kNew);
    ASSERT_TRUE(::CreateHardLinkW(Widen(dir.Path("link to a.FP")).c_str(), Widen(dir.Path("a.FP")).c_str(), nullptr));
    namespace fs = std::filesystem;
    const fs::path a = Widen(dir.Path("a.FP"));
    std::error_code error;
    EXPECT_TRUE(fs::equivalent(a, fs::path(Widen(dir.Path(".\\a.FP"))), error));
    EXPECT_TRUE(fs::equivalent(a, fs::path(Widen(dir.Path("link to a.FP"))), error));
    EXPECT_FALSE(fs::equivalent(a, fs::path(Widen(dir.Path("b.FP"))), error));
    EXPECT_FALSE(fs::equivalent(a, fs::path(Widen(dir.Path("missing.FP"))), error));
}

// Ctrl+C while the new content is written: the program ends, the temporary
// file goes, the earlier file stays. The child is this test program in a
// console of its own, which holds an output open and presses Ctrl+C there.
TEST(OutputFileWin32, DISABLED_ChildPressesCtrlC)
{
    const char* pszPath = std::getenv("ROUTEMILL_TEST_HELD_OUTPUT");
    ASSERT_NE(pszPath, nullptr);
    const std::string folder = std::string(pszPath).substr(0, std::string(pszPath).find_last_of('\\'));
    CWin32OutputFile output;
    ASSERT_TRUE(output.Open(pszPath)) << output.Error();
    ASSERT_TRUE(output.Write(kNew));
    ASSERT_EQ(Names(folder).size(), 2u);  // the file and the temporary one
    ASSERT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    ::Sleep(20000);
    std::_Exit(99);  // the event did not end the program
}

TEST(OutputFileWin32, CtrlCRemovesTheTemporaryFile)
{
    CTempDir dir;
    const std::string path = dir.Path("plan.FP");
    WriteFileBytes(path, kEarlier);

    wchar_t szProgram[MAX_PATH];
    ASSERT_GT(::GetModuleFileNameW(nullptr, szProgram, MAX_PATH), 0u);
    std::wstring commandLine = L"\"" + std::wstring(szProgram)
        + L"\" --gtest_also_run_disabled_tests --gtest_filter=OutputFileWin32.DISABLED_ChildPressesCtrlC";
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
    EXPECT_EQ(Names(dir.Path("")), std::vector<std::wstring>{L"plan.FP"});
}

}  // namespace
