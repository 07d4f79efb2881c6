// Opening input files on Windows: the reasons a user reads, and paths beyond
// ASCII (the programs' strings are UTF-8 by their manifest).

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "TestFiles.h"
#include "text/WindowsErrorText.h"
#include "text/WideText.h"
#include "convert/ConvertPlan.h"
#include "readers/DetectInputKind.h"
#include "readers/InputFile.h"

namespace {

// Windows' own words, as the output's reasons are, not the C library's.
TEST(OpenInputFile, ReasonIsTheSystemsText)
{
    CTempDir dir;
    struct Row {
        const char* name;
        std::string path;
        std::string expected;
    };
    const Row rows[] = {
        {"missing file", dir.Path("missing.pln"), WindowsErrorText(ERROR_FILE_NOT_FOUND)},
        {"missing folder", dir.Path("missing\\plan.pln"), WindowsErrorText(ERROR_PATH_NOT_FOUND)},
        {"folder", dir.Path(""), "is a folder"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CInputFile file;
        std::string strReason;
        EXPECT_FALSE(file.Open(row.path, &strReason));
        EXPECT_EQ(strReason, row.expected);
    }
}

// Another program holding the file without sharing it: refused with a reason,
// not read as an empty file.
TEST(OpenInputFile, FileHeldByAnotherProgram)
{
    CTempDir dir;
    const std::string path = dir.Path("held.fms");
    WriteFileBytes(path, ReadFileBytes(SamplePath("KSEA-KPDX.fms")));
    const HANDLE held = ::CreateFileW(Widen(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    CInputFile file;
    std::string strReason;
    EXPECT_FALSE(file.Open(path, &strReason));
    EXPECT_EQ(strReason, WindowsErrorText(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(ConvertFlightPlan(DetectInputKind(path), path, dir.Path("out.FP")), CONVERT_READ_ERROR);
    ::CloseHandle(held);
    EXPECT_EQ(DetectInputKind(path), INPUT_XPLANE);
}

// Another program that holds the file for a moment (an editor saving it, a
// copy) is waited for, as outputs wait.
TEST(OpenInputFile, FileHeldForAMomentIsWaitedFor)
{
    CTempDir dir;
    const std::string path = dir.Path("held.fms");
    WriteFileBytes(path, ReadFileBytes(SamplePath("KSEA-KPDX.fms")));
    const HANDLE held = ::CreateFileW(Widen(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::thread release([held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::CloseHandle(held);
    });
    CInputFile file;
    std::string strReason;
    EXPECT_TRUE(file.Open(path, &strReason)) << strReason;
    release.join();
}

// Names Windows takes for devices are refused at once, the device named,
// whatever the folder holds: a serial port would be read for ever, NUL read
// as an empty file. A file on disk named "nul.pln" (made through the "\\?\"
// form) is read through that form only.
TEST(OpenInputFile, DeviceNamesAreRefused)
{
    CTempDir dir;
    const std::wstring onDisk = L"\\\\?\\" + Widen(dir.Path("nul.pln"));
    {
        const HANDLE handle = ::CreateFileW(onDisk.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        ::CloseHandle(handle);
    }
    struct Row {
        std::string path;
        const char* device;
    };
    const Row rows[] = {
        {"COM1", "COM1"},        {"aux.FP", "AUX"},          {"NUL", "NUL"},
        {dir.Path("nul.pln"), "NUL"}, {dir.Path("Con . fms"), "CON"}, {"lpt2.pln.", "LPT2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        CInputFile file;
        std::string strReason;
        EXPECT_FALSE(file.Open(row.path, &strReason));
        EXPECT_EQ(strReason, std::string("names the Windows device ") + row.device + ", not a file");
    }
    {
        CInputFile file;
        EXPECT_TRUE(file.Open(Narrow(onDisk)));
    }
    ::DeleteFileW(onDisk.c_str());
}

// Names ending in a dot or a space, which a folder can hold and "dir" lists,
// are read as they are written, not as the shorter name Windows would make
// of them (which names no file, or another one).
TEST(OpenInputFile, NamesEndingInADotOrASpace)
{
    CTempDir dir;
    const std::string bytes = ReadTestData("xplane_worked_example.fms");
    WriteFileBytes(dir.Path("y.pln"), "another file\n");
    for (const char* name : {"x.pln.", "y.pln ", "z.fms. ."}) {
        SCOPED_TRACE(name);
        const std::wstring verbatim = L"\\\\?\\" + Widen(dir.Path(name));
        const HANDLE handle = ::CreateFileW(verbatim.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        DWORD nWritten = 0;
        ASSERT_TRUE(::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &nWritten, nullptr));
        ::CloseHandle(handle);

        const std::string output = dir.Path(std::string("out-") + (name[0]) + ".FP");
        std::string strReason;
        EXPECT_EQ(DetectInputKind(dir.Path(name)), INPUT_XPLANE);
        EXPECT_EQ(ConvertFlightPlan(INPUT_XPLANE, dir.Path(name), output, &strReason), CONVERT_SUCCESS) << strReason;
        EXPECT_EQ(ReadFileBytes(output), ReadTestData("xplane_worked_example.FP"));
        // Relative to the current folder as well.
        wchar_t szCurrent[MAX_PATH];
        ASSERT_GT(::GetCurrentDirectoryW(MAX_PATH, szCurrent), 0u);
        ASSERT_TRUE(::SetCurrentDirectoryW(Widen(dir.Path("")).c_str()));
        {
            CInputFile file;
            EXPECT_TRUE(file.Open(name, &strReason)) << strReason;
        }
        ::SetCurrentDirectoryW(szCurrent);
        ::DeleteFileW(verbatim.c_str());
    }
}

// A name in three scripts, made and read back through the wide API, so that
// the test sees the name Windows shows.
TEST(OpenInputFile, NameBeyondAscii)
{
    CTempDir dir;
    const std::string input = dir.Path("Zürich–Genève 東京.fms");
    const std::string output = dir.Path("Zürich–Genève 東京.FP");
    const std::string bytes = ReadTestData("xplane_worked_example.fms");
    {
        const HANDLE handle = ::CreateFileW(Widen(input).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        DWORD nWritten = 0;
        ASSERT_TRUE(::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &nWritten, nullptr));
        ::CloseHandle(handle);
    }
    EXPECT_EQ(DetectInputKind(input), INPUT_XPLANE);
    std::string strReason;
    EXPECT_EQ(ConvertFlightPlan(INPUT_XPLANE, input, output, &strReason), CONVERT_SUCCESS) << strReason;
    const std::wstring name = L"Z\u00FCrich\u2013Gen\u00E8ve \u6771\u4EAC.FP";
    EXPECT_EQ(Widen(output).substr(Widen(output).size() - name.size()), name);
    EXPECT_NE(::GetFileAttributesW(Widen(output).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ReadFileBytes(output), ReadTestData("xplane_worked_example.FP"));
}

}  // namespace
