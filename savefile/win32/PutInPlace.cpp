#include "savefile/win32/PutInPlace.h"

#include <mutex>
#include <new>

#include "savefile/EarlierContent.h"
#include "savefile/win32/Attributes.h"
#include "savefile/win32/HandleContent.h"
#include "savefile/win32/Interruptions.h"
#include "savefile/win32/TempFile.h"
#include "savefile/win32/WindowsCalls.h"
#include "text/WideText.h"

namespace {

// Writes every piece to file: 0, or the error. A console event stops it
// (ERROR_OPERATION_ABORTED), and so does a piece that could not be made.
// nWritten counts the bytes written, a failed write's included.
DWORD WritePieces(HANDLE file, const COutputPieces& pieces, ULONGLONG& nWritten)
{
    try {
        std::string piece;
        while (pieces(piece)) {
            if (CInterruptions::Pending())
                return ERROR_OPERATION_ABORTED;
            nWritten += piece.size();
            if (!WriteAll(file, piece.data(), piece.size()))
                return ::GetLastError();
        }
        return CInterruptions::Pending() ? ERROR_OPERATION_ABORTED : 0;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    } catch (const std::exception&) {
        return ERROR_OPERATION_ABORTED;
    }
}

}  // namespace

DWORD FlushFolder(const std::wstring& folder)
{
    // Errors that mean the file system or the folder does not allow it.
    auto allowed = [](DWORD nError) {
        return nError == ERROR_INVALID_FUNCTION || nError == ERROR_NOT_SUPPORTED || nError == ERROR_ACCESS_DENIED
            || nError == ERROR_INVALID_PARAMETER ? 0 : nError;
    };
    CFileHandle handle(WindowsCalls().pfnCreateFile(LongPathForm(folder).c_str(), GENERIC_WRITE,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.IsOpen())
        return allowed(::GetLastError());
    if (!WindowsCalls().pfnFlushFileBuffers(handle.Get()))
        return allowed(::GetLastError());
    return 0;
}

CPutInPlace::CPutInPlace(const COutputTarget& target, const COutputPieces& pieces, std::string& strError)
    : m_target(target), m_pieces(pieces), m_strError(strError)
{
}

// The flushed and closed temporary file takes the target's place.
bool CPutInPlace::PutTempInPlace(CTempFile& temp)
{
    const CWindowsCalls& calls = WindowsCalls();
    std::lock_guard<std::mutex> lock(CInterruptions::Lock());
    DWORD nError = 0;
    const bool bExists = m_target.bExists;
    if (!bExists) {
        // Access denied is waited for: a virus scanner opens the temporary
        // file as soon as it is closed.
        nError = RetryWhileHeld(Waiting::kWhileSharedOrDenied, [&] {
            return calls.pfnMoveFileEx(temp.Path().c_str(), m_target.strPath.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
        });
        // A file another program saved there meanwhile is its own: it is
        // not replaced, and the new content is not put anywhere else.
        if (nError == ERROR_ALREADY_EXISTS || nError == ERROR_FILE_EXISTS) {
            m_strError = "another program created the file while the plan was written; it was not replaced";
            return false;
        }
    }
    if (bExists) {
        // Tried only once nothing holds the file without sharing its
        // deletion: a failed ReplaceFileW may leave files of its own behind
        // (wine's does). Access denied is waited for here too.
        nError = RetryWhileHeld(Waiting::kWhileSharedOrDenied, [&] {
            if (const DWORD nProbe = ProbeForWriting(m_target, true)) {
                ::SetLastError(nProbe);
                return false;
            }
            return calls.pfnReplaceFile(m_target.strPath.c_str(), temp.Path().c_str(), nullptr,
                                        REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                != 0;
        });
    }
    if (nError == ERROR_UNABLE_TO_MOVE_REPLACEMENT || nError == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
        // The earlier file has left the name (removed, or kept under another
        // name), and the new content is only in the temporary file: it goes
        // in by name, so that the path is not left empty.
        nError = RetryWhileHeld(Waiting::kWhileSharedOrDenied, [&] {
            return calls.pfnMoveFileEx(temp.Path().c_str(), m_target.strPath.c_str(),
                                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                != 0;
        });
        if (nError != 0) {
            // The one copy of the new content stays where it is.
            m_strError = FailureText("the earlier file is gone and the new one could not take its name; it is in "
                                         + Narrow(temp.Path(), CP_ACP),
                                     nError);
            temp.Keep();
            return false;
        }
    }
    if (nError != 0) {
        m_strError = FailureText("cannot put the new file in place", nError);
        return false;
    }
    temp.Keep();
    return true;
}

// Adds to the reason why the temporary file could not be removed.
void CPutInPlace::RemoveTemp(CTempFile& temp)
{
    std::string strRemove;
    if (!temp.Remove(strRemove))
        m_strError += "; " + strRemove;
}

CPutInPlace::Outcome CPutInPlace::Replace()
{
    RemoveLeftoverTempFiles(m_target.Folder());
    CTempFile temp;
    DWORD nError = 0;
    if (!temp.Create(m_target.Folder(), nError)) {
        if (m_target.bExists && nError == ERROR_ACCESS_DENIED)
            return Outcome::kRewriteInPlace;  // a folder where we may write files, not make them
        m_strError = FailureText("cannot save in " + Narrow(m_target.Folder(), CP_ACP), nError);
        return Outcome::kFailed;
    }
    if (m_target.bExists && !HasEarlierOwner(temp.Handle(), m_target)) {
        if (!temp.Remove(m_strError))
            return Outcome::kFailed;
        return Outcome::kRewriteInPlace;
    }

    ULONGLONG nWritten = 0;
    nError = WritePieces(temp.Handle(), m_pieces, nWritten);
    if (nError == 0 && !WindowsCalls().pfnFlushFileBuffers(temp.Handle()))
        nError = ::GetLastError();
    if (nError == 0 && m_target.bExists)
        GiveEarlierAttributes(temp.Handle(), m_target.earlier);
    else if (nError == 0)
        GiveNewFileAttributes(temp.Handle());
    const DWORD nClose = temp.Close();
    if (nError == 0)
        nError = nClose;
    if (nError != 0) {
        m_strError = FailureText("cannot write", nError);
        RemoveTemp(temp);
        return Outcome::kFailed;
    }
    if (!PutTempInPlace(temp)) {
        RemoveTemp(temp);
        return Outcome::kFailed;
    }
    if (const DWORD nFlush = FlushFolder(m_target.Folder())) {
        m_strError = FailureText("the new file is in place, but its folder could not be flushed", nFlush);
        return Outcome::kFailed;
    }
    return Outcome::kDone;
}

bool CPutInPlace::RewriteInPlace()
{
    CFileHandle file;
    DWORD nError = RetryWhileHeld(Waiting::kWhileShared, [&] {
        file.Reset(WindowsCalls().pfnCreateFile(m_target.strPath.c_str(), GENERIC_READ | GENERIC_WRITE,
                                                FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                                nullptr));
        return file.IsOpen();
    });
    if (!file.IsOpen()) {
        m_strError = FailureText("cannot open", nError);
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(file.Get(), &info)) {
        m_strError = FailureText("cannot open", ::GetLastError());
        return false;
    }
    if (info.dwVolumeSerialNumber != m_target.earlier.dwVolumeSerialNumber
        || info.nFileIndexHigh != m_target.earlier.nFileIndexHigh
        || info.nFileIndexLow != m_target.earlier.nFileIndexLow) {
        m_strError = "the file was replaced while it was opened";
        return false;
    }
    CHandleContent content(file.Get());
    CEarlierContent earlier(MakeEarlierContentAside);
    if (!earlier.Keep(content, (static_cast<ULONGLONG>(info.nFileSizeHigh) << 32) | info.nFileSizeLow)) {
        m_strError = FailureText(earlier.What(), earlier.Error());
        return false;
    }
    if (!SeekTo(file.Get(), 0)) {
        m_strError = FailureText("cannot read the earlier content", ::GetLastError());
        return false;
    }

    // From here until the earlier content is back or the new one complete,
    // console events wait.
    std::lock_guard<std::mutex> lock(CInterruptions::Lock());
    ULONGLONG nWritten = 0;
    nError = WritePieces(file.Get(), m_pieces, nWritten);
    if (nError == 0 && !WindowsCalls().pfnSetEndOfFile(file.Get()))
        nError = ::GetLastError();
    if (nError == 0 && !WindowsCalls().pfnFlushFileBuffers(file.Get()))
        nError = ::GetLastError();
    if (nError != 0) {
        m_strError = FailureText("cannot write", nError);
        if (!earlier.Restore(content, nWritten))
            m_strError += "; " + FailureText(earlier.What(), earlier.Error());
        return false;
    }
    if (const DWORD nClose = file.Close()) {
        m_strError = FailureText("the new file is in place, but it could not be closed", nClose);
        return false;
    }
    return true;
}

bool CPutInPlace::WriteDirectly()
{
    CFileHandle device(WindowsCalls().pfnCreateFile(m_target.strPath.c_str(), GENERIC_WRITE,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                                    nullptr));
    if (!device.IsOpen()) {
        m_strError = FailureText("cannot open", ::GetLastError());
        return false;
    }
    ULONGLONG nWritten = 0;
    DWORD nError = WritePieces(device.Get(), m_pieces, nWritten);
    const DWORD nClose = device.Close();
    if (nError == 0)
        nError = nClose;
    if (nError != 0) {
        m_strError = FailureText("cannot write", nError);
        return false;
    }
    return true;
}
