// Opening input files on Windows: the reasons a user reads, and paths beyond
// ASCII (the programs' strings are UTF-8 by their manifest).

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>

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
