// How the Windows output module puts a new file in place, driven through
// its calls to the system: every result ReplaceFileW can give (and a new
// file's MoveFileExW denied for a moment), and the
// folder flushed once the name is in place.

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FakeWindowsCalls.h"
#include "TestFiles.h"
#include "WindowsFolder.h"
#include "savefile/OutputFile.h"
#include "text/WideText.h"
#include "text/WindowsErrorText.h"

namespace {

const std::string kEarlier = "earlier content\r\n";
const std::string kNew = "<FLIGHTPLAN>\r\n</FLIGHTPLAN>\r\n";

// What a failing ReplaceFileW has done to the files when it returns, without
// a backup name: 1175 nothing; 1176 the earlier file is removed; 1177 it is
// under another name (here: moved out of the folder, to aside).
void ActAsReplaceFailed(DWORD nError, const std::wstring& replaced, const std::wstring& aside)
{
    if (nError == ERROR_UNABLE_TO_MOVE_REPLACEMENT)
        ::DeleteFileW(replaced.c_str());
    else if (nError == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
        ::MoveFileExW(replaced.c_str(), aside.c_str(), 0);
}

TEST(PutInPlaceWin32, EveryResultOfReplaceFile)
{
    struct Row {
        const char* name;
        DWORD nError;        // what ReplaceFileW (or, for a new file, MoveFileExW) gives
        int nTimes;          // on its first nTimes calls; the real one after
        bool bSaved;
        const char* reason;  // what was being done, after the cause, when not saved
        bool bNewFile = false;
    };
    const Row rows[] = {
        {"replaced file held, let go", ERROR_UNABLE_TO_REMOVE_REPLACED, 2, true, ""},
        {"replaced file held for good", ERROR_UNABLE_TO_REMOVE_REPLACED, 1000, false, "cannot put the new file in place"},
        {"earlier file removed, new one not moved in", ERROR_UNABLE_TO_MOVE_REPLACEMENT, 1, true, ""},
        {"earlier file renamed, new one not moved in", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, 1, true, ""},
        {"access denied, then let go", ERROR_ACCESS_DENIED, 3, true, ""},
        {"access denied for good", ERROR_ACCESS_DENIED, 1000, false, "cannot put the new file in place"},
        {"another error", ERROR_IO_DEVICE, 1, false, "cannot put the new file in place"},
        {"new file, access denied, then let go", ERROR_ACCESS_DENIED, 3, true, "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CTempDir dir;
        CTempDir elsewhere;
        const std::string path = dir.Path("plan.FP");
        if (!row.bNewFile)
            WriteFileBytes(path, kEarlier);
        CFakeWindowsCalls fake;
        int nCalls = 0;
        fake.before = [&](const CCall& call, std::size_t) -> DWORD {
            if (call.kind != (row.bNewFile ? CallKind::kMove : CallKind::kReplace) || nCalls++ >= row.nTimes)
                return 0;
            ActAsReplaceFailed(row.nError, call.path, Widen(elsewhere.Path("aside.FP")));
            return row.nError;
        };
        std::string strError;
        EXPECT_EQ(SaveOutputFile(path, kNew, strError), row.bSaved) << strError;
        EXPECT_EQ(ReadFileBytes(path), row.bSaved ? kNew : kEarlier);
        if (!row.bSaved) {
            EXPECT_EQ(strError, WindowsErrorText(row.nError) + ": " + row.reason);
        }
        EXPECT_EQ(NamesIn(dir.Path("")), std::vector<std::wstring>{L"plan.FP"});
    }
}

// No file was there when the path was looked at, and another program saves
// one while the plan is written: its file stays, and no temporary file.
TEST(PutInPlaceWin32, AFileSavedMeanwhileIsNotReplaced)
{
    CTempDir dir;
    const std::string path = dir.Path("plan.FP");
    CFakeWindowsCalls fake;
    fake.before = [&](const CCall& call, std::size_t) -> DWORD {
        if (call.kind == CallKind::kMove && !std::filesystem::exists(Widen(path)))
            WriteFileBytes(path, "theirs");
        return 0;
    };
    std::string strError;
    EXPECT_FALSE(SaveOutputFile(path, kNew, strError));
    EXPECT_EQ(strError, "another program created the file while the plan was written; it was not replaced");
    EXPECT_EQ(ReadFileBytes(path), "theirs");
    EXPECT_EQ(NamesIn(dir.Path("")), std::vector<std::wstring>{L"plan.FP"});
}

// After the name is in place the folder is opened as a folder and flushed,
// for a new file and a replaced one. A file system that cannot flush a
// folder is no failure; any other error is a late one: the new file is in
// place and says so.
TEST(PutInPlaceWin32, FolderFlushedAfterTheName)
{
    struct Row {
        const char* name;
        bool bExisting;
        DWORD nFlushError;
        const char* reason;
    };
    const Row rows[] = {
        {"new file", false, 0, ""},
        {"replaced file", true, 0, ""},
        {"not supported", true, ERROR_INVALID_FUNCTION, ""},
        {"access denied", false, ERROR_ACCESS_DENIED, ""},
        {"device error", true, ERROR_IO_DEVICE, "the new file is in place, but its folder could not be flushed: "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CTempDir dir;
        const std::string path = dir.Path("plan.FP");
        if (row.bExisting)
            WriteFileBytes(path, kEarlier);
        CFakeWindowsCalls fake;
        std::size_t nNamed = 0;        // the call that gave the file its name
        std::size_t nFolderOpened = 0;
        std::size_t nFolderFlushed = 0;
        fake.before = [&](const CCall& call, std::size_t nIndex) -> DWORD {
            if (call.kind == CallKind::kReplace || call.kind == CallKind::kMove)
                nNamed = nIndex;
            // Only a folder is opened with backup semantics.
            if (call.kind == CallKind::kCreate && (call.nFlags & FILE_FLAG_BACKUP_SEMANTICS))
                nFolderOpened = nIndex;
            if (call.kind == CallKind::kFlush && nFolderOpened != 0 && nIndex > nFolderOpened) {
                nFolderFlushed = nIndex;
                return row.nFlushError;
            }
            return 0;
        };
        std::string strError;
        EXPECT_EQ(SaveOutputFile(path, kNew, strError), *row.reason == '\0') << strError;
        EXPECT_EQ(ReadFileBytes(path), kNew);
        EXPECT_GT(nNamed, 0u);
        EXPECT_GT(nFolderOpened, nNamed);
        EXPECT_GT(nFolderFlushed, nFolderOpened);
        if (*row.reason != '\0') {
            EXPECT_EQ(strError, row.reason + WindowsErrorText(row.nFlushError));
        }
        EXPECT_EQ(NamesIn(dir.Path("")), std::vector<std::wstring>{L"plan.FP"});
    }
}

}  // namespace
