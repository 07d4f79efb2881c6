// An output file on Windows, with the promise of writer/OutputFile.h.
//
// Paths are 8-bit strings in the process code page, which the programs'
// manifests set to UTF-8; every call to the system takes them as UTF-16.
//
// How the new content is put in place:
// - Replace: a temporary file beside the target (".routemill-" and a random
//   suffix), flushed to disk with FlushFileBuffers, then ReplaceFileW over an
//   existing file (which keeps its ACL, attributes, alternate streams and
//   creation time) or MoveFileExW with MOVEFILE_WRITE_THROUGH for a new one.
// - In place: a file with other hard links, another owner, or in a folder
//   where no new file may be made. The earlier content is kept aside, the file rewritten,
//   truncated and flushed; on any failure the earlier content goes back.
// - Directly: a device such as NUL or CON.
//
// A read-only file is refused. A file another program holds open (a virus
// scanner, an editor) is tried again for a short while. Ctrl+C, Ctrl+Break,
// a closed console, logoff and shutdown remove the temporary file before the
// program ends; during a rewrite in place they wait until the earlier content
// is back. Reasons carry the system's text from FormatMessageW.

#include "writer/win32/Win32OutputFile.h"

#include "model/WideText.h"

#include <windows.h>

#include <aclapi.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <random>
#include <string_view>
#include <system_error>

namespace {

// How long a file held open by another program is waited for.
constexpr DWORD kSharingRetryMilliseconds = 2000;
constexpr DWORD kSharingRetryStep = 100;

// The earlier content of a file rewritten in place is kept in memory up to
// this size, beyond it in a temporary file that goes when closed.
constexpr ULONGLONG kMemoryBackupLimit = 32 * 1024 * 1024;

// ---------------------------------------------------------------------------
// Text. Paths and messages are converted in the process code page
// (CP_ACP), the one the C library's fopen uses, so that the readers and this
// module always name the same file.

// The system's text for a Windows error code, without the final period and
// line end: "Access is denied".
std::string WindowsErrorText(DWORD nError)
{
    wchar_t* pszText = nullptr;
    const DWORD nLength = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, nError,
        0, reinterpret_cast<wchar_t*>(&pszText), 0, nullptr);
    std::wstring text = nLength > 0 && pszText ? std::wstring(pszText, nLength) : std::wstring();
    if (pszText)
        ::LocalFree(pszText);
    while (!text.empty() && std::wstring_view(L"\r\n .").find(text.back()) != std::wstring_view::npos)
        text.pop_back();
    if (text.empty())
        return "error " + std::to_string(nError);
    return Narrow(text, CP_ACP);
}

// Errors that mean another program has the file open, and pass.
bool IsSharingError(DWORD nError)
{
    return nError == ERROR_SHARING_VIOLATION || nError == ERROR_LOCK_VIOLATION
        || nError == ERROR_UNABLE_TO_REMOVE_REPLACED || nError == ERROR_USER_MAPPED_FILE;
}

// Calls attempt until it succeeds, fails with something other than a sharing
// error, or the time is up. Returns the last error (0 on success).
template <typename Attempt>
DWORD RetryWhileShared(Attempt attempt)
{
    for (DWORD nWaited = 0;; nWaited += kSharingRetryStep) {
        if (attempt())
            return 0;
        const DWORD nError = ::GetLastError();
        if (!IsSharingError(nError) || nWaited >= kSharingRetryMilliseconds)
            return nError;
        ::Sleep(kSharingRetryStep);
    }
}

std::wstring FolderOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

std::wstring RandomSuffix()
{
    static constexpr wchar_t kAlphabet[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::wstring suffix;
    for (int i = 0; i < 10; ++i)
        suffix += kAlphabet[device() % (std::size(kAlphabet) - 1)];
    return suffix;
}

// The path Windows itself uses for the file or folder a handle names, links
// and junctions followed; without the "\\?\" prefix where the path has a
// drive letter.
bool FinalPathOf(HANDLE handle, std::wstring& path)
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD nLength = ::GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                          FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (nLength == 0)
            return false;
        if (nLength < buffer.size()) {
            buffer.resize(nLength);
            break;
        }
        buffer.resize(nLength + 1);
    }
    if (buffer.rfind(L"\\\\?\\UNC\\", 0) == 0)
        path = L"\\\\" + buffer.substr(8);
    else if (buffer.rfind(L"\\\\?\\", 0) == 0 && buffer.size() >= 6 && buffer[5] == L':')
        path = buffer.substr(4);
    else
        path = buffer;
    return true;
}

// Opens path to look at it, whatever it is (a folder too) and whoever has it open.
HANDLE OpenToLookAt(const std::wstring& path)
{
    return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool WriteAll(HANDLE handle, const char* data, std::size_t size)
{
    while (size > 0) {
        const DWORD nChunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD nWritten = 0;
        if (!::WriteFile(handle, data, nChunk, &nWritten, nullptr))
            return false;
        if (nWritten == 0) {
            ::SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        data += nWritten;
        size -= nWritten;
    }
    return true;
}

bool SeekTo(HANDLE handle, ULONGLONG nOffset)
{
    LARGE_INTEGER offset;
    offset.QuadPart = static_cast<LONGLONG>(nOffset);
    return ::SetFilePointerEx(handle, offset, nullptr, FILE_BEGIN) != 0;
}

// ---------------------------------------------------------------------------
// Console events. The handler runs on a thread of its own; g_lock keeps it
// out while the temporary file is made, put in place or removed, and while a
// file is rewritten in place.

std::mutex g_lock;
std::wstring g_strTempPath;             // the temporary file to remove (under g_lock)
bool g_bTempArmed = false;              // g_strTempPath names our temporary file (under g_lock)
std::atomic<bool> g_bEventPending{false};  // an event waits for a rewrite in place to end

BOOL WINAPI OnConsoleEvent(DWORD nEvent)
{
    switch (nEvent) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        break;
    default:
        return FALSE;
    }
    // A rewrite in place sees this, stops, and puts the earlier content back
    // before it lets go of the lock.
    g_bEventPending.store(true);
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_bTempArmed) {
        ::DeleteFileW(g_strTempPath.c_str());
        g_bTempArmed = false;
    }
    // Then what these events do by default: end the program. The lock stays
    // taken so that nothing more is written meanwhile.
    ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

// Installs the handler for one output file and takes it away again.
class CWin32OutputFile::CConsoleGuard {
public:
    CConsoleGuard()
    {
        g_bEventPending.store(false);
        m_bInstalled = ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
    }
    ~CConsoleGuard()
    {
        if (m_bInstalled)
            ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    }
    CConsoleGuard(const CConsoleGuard&) = delete;
    CConsoleGuard& operator=(const CConsoleGuard&) = delete;

private:
    bool m_bInstalled = false;
};

bool CWin32OutputFile::Fail(std::string strWhat, DWORD nError)
{
    m_strError = nError ? strWhat + ": " + WindowsErrorText(nError) : std::move(strWhat);
    return false;
}

// For the errors that are C library ones on every system: "Is a directory".
bool CWin32OutputFile::FailErrno(std::string strWhat, int nErrno)
{
    m_strError = strWhat + ": " + std::generic_category().message(nErrno);
    return false;
}

// A second failure, said after the first one.
bool CWin32OutputFile::AppendError(const std::string& strWhat, DWORD nError)
{
    const std::string strFirst = m_strError;
    Fail(strWhat, nError);
    if (!strFirst.empty())
        m_strError = strFirst + "; " + m_strError;
    return false;
}

bool CWin32OutputFile::Open(const std::string& path)
{
    Abandon();
    m_strError.clear();
    m_nWriteError = 0;
    m_nWritten = 0;
    if (Prepare(path))
        return true;
    CloseAll();
    m_pConsole.reset();
    return false;
}

// Follows links and junctions to the file the path names, which need not
// exist yet; its folder must.
bool CWin32OutputFile::ResolveTarget(const std::wstring& path)
{
    DWORD nLength = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    std::wstring full(nLength, L'\0');
    nLength = nLength ? ::GetFullPathNameW(path.c_str(), nLength, full.data(), nullptr) : 0;
    if (nLength == 0)
        return Fail("cannot follow the path", ::GetLastError());
    full.resize(nLength);

    m_bDevice = false;
    HANDLE handle = OpenToLookAt(full);
    if (handle != INVALID_HANDLE_VALUE) {
        m_bExists = true;
        m_earlier = {};
        if (::GetFileType(handle) != FILE_TYPE_DISK) {
            ::CloseHandle(handle);
            m_bDevice = true;  // NUL, CON, a pipe
            m_strTarget = full;
            return true;
        }
        const bool bOk = ::GetFileInformationByHandle(handle, &m_earlier) != 0;
        const DWORD nError = ::GetLastError();
        if (!bOk || !FinalPathOf(handle, m_strTarget))
            m_strTarget = full;
        ::CloseHandle(handle);
        return bOk || Fail("cannot look at the file", nError);
    }
    const DWORD nError = ::GetLastError();
    if (nError != ERROR_FILE_NOT_FOUND)
        return Fail(nError == ERROR_PATH_NOT_FOUND ? "cannot follow the path" : "cannot look at the file", nError);

    // A new file: its folder must exist.
    m_bExists = false;
    const std::size_t slash = full.find_last_of(L"\\/");
    const std::wstring name = full.substr(slash + 1);
    if (name.empty())
        return Fail("cannot follow the path", ERROR_PATH_NOT_FOUND);
    handle = OpenToLookAt(full.substr(0, slash + 1));
    if (handle == INVALID_HANDLE_VALUE)
        return Fail("cannot follow the path", ::GetLastError());
    std::wstring folder;
    if (!FinalPathOf(handle, folder))
        folder = full.substr(0, slash);
    ::CloseHandle(handle);
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/'))
        folder.pop_back();
    m_strTarget = folder + L"\\" + name;
    return true;
}

// Chooses how the new content is put in place and opens what it is written to.
bool CWin32OutputFile::Prepare(const std::string& path)
{
    if (path.empty())
        return Fail("no output file given", 0);
    if (!ResolveTarget(Widen(path, CP_ACP)))
        return false;

    if (m_bExists && (m_earlier.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return FailErrno("cannot write", EISDIR);
    // A read-only file is the user's word that it stays as it is.
    if (m_bExists && (m_earlier.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
        return Fail("cannot write: the file is read-only", 0);

    m_pConsole = std::make_unique<CConsoleGuard>();

    // A device has nothing to keep: write to it directly.
    if (m_bDevice) {
        m_handle = ::CreateFileW(m_strTarget.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
        if (m_handle == INVALID_HANDLE_VALUE)
            return Fail("cannot open", ::GetLastError());
        m_mode = Mode::kDirect;
        return true;
    }

    // Replace, unless another name links to the file: ReplaceFileW would
    // leave that name with the earlier content.
    bool bReplace = !m_bExists || m_earlier.nNumberOfLinks <= 1;

    // A file we may not write is not replaced behind its back (its ACL says
    // so, or another program holds it and does not let go). One we may write
    // but not delete is rewritten in place.
    if (m_bExists) {
        DWORD nError = RetryWhileShared([&] { return MayReplace(bReplace); });
        if (bReplace && nError == ERROR_ACCESS_DENIED && MayReplace(false)) {
            bReplace = false;
            nError = 0;
        }
        if (nError != 0)
            return Fail(IsSharingError(nError) ? "cannot write: another program holds the file open" : "cannot write",
                        nError);
    }

    if (bReplace) {
        DWORD nError = 0;
        if (CreateTemp(nError)) {
            if (!m_bExists || HasEarlierOwner()) {
                m_mode = Mode::kReplace;
                return true;
            }
            if (!RemoveTemp())
                return false;
        } else if (!m_bExists || nError != ERROR_ACCESS_DENIED) {
            return Fail("cannot create a temporary file in " + Narrow(FolderOf(m_strTarget), CP_ACP), nError);
        }
    }

    if (!OpenInPlace())
        return false;
    m_mode = Mode::kInPlace;
    return true;
}

// A new file beside the target, with the folder's inherited ACL.
bool CWin32OutputFile::CreateTemp(DWORD& nError)
{
    const std::wstring folder = FolderOf(m_strTarget);
    for (int nTry = 0; nTry < 100; ++nTry) {
        m_strTemp = folder + L"\\.routemill-" + RandomSuffix();
        // Under the lock until the handler knows the file is ours to remove.
        std::lock_guard<std::mutex> lock(g_lock);
        // FILE_SHARE_DELETE: the console handler may remove it while open.
        m_handle = ::CreateFileW(m_strTemp.c_str(), GENERIC_WRITE | READ_CONTROL, FILE_SHARE_DELETE, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (m_handle != INVALID_HANDLE_VALUE) {
            g_strTempPath = m_strTemp;
            g_bTempArmed = true;
            return true;
        }
        nError = ::GetLastError();
        if (nError != ERROR_FILE_EXISTS && nError != ERROR_ALREADY_EXISTS)
            return false;
    }
    return false;
}

// Whether the new file has the earlier one's owner. ReplaceFileW gives it
// the earlier file's access list but not its owner: a file of someone else
// (converted by an administrator, say) is rewritten in place instead. Where
// the volume keeps no owners (FAT), there is none to lose.
bool CWin32OutputFile::HasEarlierOwner()
{
    PSID pNewOwner = nullptr;
    PSID pEarlierOwner = nullptr;
    PSECURITY_DESCRIPTOR pNew = nullptr;
    PSECURITY_DESCRIPTOR pEarlier = nullptr;
    const DWORD nNew = ::GetSecurityInfo(m_handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &pNewOwner, nullptr,
                                         nullptr, nullptr, &pNew);
    const DWORD nEarlier = ::GetNamedSecurityInfoW(m_strTarget.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                                                   &pEarlierOwner, nullptr, nullptr, nullptr, &pEarlier);
    bool bSame;
    if (nNew == ERROR_SUCCESS && nEarlier == ERROR_SUCCESS && pNewOwner && pEarlierOwner)
        bSame = ::EqualSid(pNewOwner, pEarlierOwner) != 0;
    else
        bSame = (nNew != ERROR_SUCCESS || !pNewOwner) && (nEarlier != ERROR_SUCCESS || !pEarlierOwner);
    if (pNew)
        ::LocalFree(pNew);
    if (pEarlier)
        ::LocalFree(pEarlier);
    return bSame;
}

// Closes and removes the temporary file; false, with the reason, when it
// could not be removed.
bool CWin32OutputFile::RemoveTemp()
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (m_handle != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
    if (!g_bTempArmed)
        return true;
    g_bTempArmed = false;
    if (!::DeleteFileW(m_strTemp.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND)
        return AppendError("could not remove the temporary file " + Narrow(m_strTemp, CP_ACP), ::GetLastError());
    return true;
}

// The earlier file's attributes (hidden, archive, not indexed, ...) for the
// new one. ReplaceFileW keeps them by itself on Windows; wine's does not.
void CWin32OutputFile::GiveEarlierAttributes()
{
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE
        | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    FILE_BASIC_INFO basic {};  // times left 0 stay as they are
    basic.FileAttributes = (m_earlier.dwFileAttributes & kKept) ? (m_earlier.dwFileAttributes & kKept)
                                                                 : FILE_ATTRIBUTE_NORMAL;
    basic.CreationTime.LowPart = m_earlier.ftCreationTime.dwLowDateTime;
    basic.CreationTime.HighPart = static_cast<LONG>(m_earlier.ftCreationTime.dwHighDateTime);
    ::SetFileInformationByHandle(m_handle, FileBasicInfo, &basic, sizeof basic);
}

// The flushed and closed temporary file takes the target's place.
bool CWin32OutputFile::PutTempInPlace()
{
    std::lock_guard<std::mutex> lock(g_lock);
    DWORD nError = 0;
    if (!m_bExists) {
        if (::MoveFileExW(m_strTemp.c_str(), m_strTarget.c_str(), MOVEFILE_WRITE_THROUGH))
            nError = 0;
        else
            nError = ::GetLastError();
        // A file made there meanwhile is replaced like one that was there.
        m_bExists = nError == ERROR_ALREADY_EXISTS || nError == ERROR_FILE_EXISTS;
    }
    if (m_bExists) {
        // Tried only once nothing holds the file without sharing its deletion:
        // a failed ReplaceFileW may leave files of its own behind (wine's does).
        nError = RetryWhileShared([&] {
            return MayReplace(true)
                && ::ReplaceFileW(m_strTarget.c_str(), m_strTemp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                  nullptr, nullptr) != 0;
        });
    }
    // ReplaceFileW says it removed the earlier file but could not move the
    // new one in: the new one goes in by name, so that the path is not left
    // empty.
    if (nError == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2
        && ::MoveFileExW(m_strTemp.c_str(), m_strTarget.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        nError = 0;
    if (nError == 0) {
        g_bTempArmed = false;
        return true;
    }
    if (IsSharingError(nError))
        return Fail("cannot replace " + Narrow(m_strTarget, CP_ACP) + ": another program holds the file open", nError);
    return Fail("cannot rename the temporary file to " + Narrow(m_strTarget, CP_ACP), nError);
}

// Whether the file can be opened for writing and, for a replacement, for
// deletion, as ReplaceFileW opens it; false with the error in GetLastError.
bool CWin32OutputFile::MayReplace(bool bReplace)
{
    const HANDLE probe = ::CreateFileW(m_strTarget.c_str(), GENERIC_WRITE | (bReplace ? DELETE : 0),
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       0, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(probe);
    return true;
}

bool CWin32OutputFile::OpenInPlace()
{
    const DWORD nError = RetryWhileShared([&] {
        m_handle = ::CreateFileW(m_strTarget.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        return m_handle != INVALID_HANDLE_VALUE;
    });
    if (m_handle == INVALID_HANDLE_VALUE)
        return Fail(IsSharingError(nError) ? "cannot open: another program holds the file open" : "cannot open",
                    nError);
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(m_handle, &info))
        return Fail("cannot look at the file", ::GetLastError());
    if (info.dwVolumeSerialNumber != m_earlier.dwVolumeSerialNumber || info.nFileIndexHigh != m_earlier.nFileIndexHigh
        || info.nFileIndexLow != m_earlier.nFileIndexLow)
        return Fail("the file was replaced while it was opened", 0);
    m_earlier = info;
    if (!KeepEarlierContent())
        return false;
    // From here until the earlier content is back or the new one complete,
    // console events wait.
    m_inPlaceLock = std::unique_lock<std::mutex>(g_lock);
    return true;
}

bool CWin32OutputFile::KeepEarlierContent()
{
    const ULONGLONG nSize = (static_cast<ULONGLONG>(m_earlier.nFileSizeHigh) << 32) | m_earlier.nFileSizeLow;
    if (nSize > kMemoryBackupLimit) {
        wchar_t szFolder[MAX_PATH + 1];
        wchar_t szName[MAX_PATH + 1];
        if (!::GetTempPathW(MAX_PATH + 1, szFolder) || !::GetTempFileNameW(szFolder, L"rtm", 0, szName))
            return Fail("cannot keep the earlier content aside", ::GetLastError());
        m_backup = ::CreateFileW(szName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (m_backup == INVALID_HANDLE_VALUE) {
            const DWORD nError = ::GetLastError();
            ::DeleteFileW(szName);
            return Fail("cannot keep the earlier content in " + Narrow(szFolder, CP_ACP), nError);
        }
    } else {
        m_strBackup.reserve(static_cast<std::size_t>(nSize));
    }
    char chunk[64 * 1024];
    m_nBackupSize = 0;
    for (;;) {
        DWORD nRead = 0;
        if (!::ReadFile(m_handle, chunk, sizeof chunk, &nRead, nullptr))
            return Fail("cannot read the earlier content", ::GetLastError());
        if (nRead == 0)
            break;
        if (m_backup != INVALID_HANDLE_VALUE) {
            if (!WriteAll(m_backup, chunk, nRead))
                return Fail("cannot keep the earlier content", ::GetLastError());
        } else {
            m_strBackup.append(chunk, nRead);
        }
        m_nBackupSize += nRead;
    }
    if (!SeekTo(m_handle, 0))
        return Fail("cannot open", ::GetLastError());
    return true;
}

// Writes the earlier content back over a file rewritten in place.
bool CWin32OutputFile::RestoreEarlierContent()
{
    DWORD nError = 0;
    if (!SeekTo(m_handle, 0)) {
        nError = ::GetLastError();
    } else if (m_backup == INVALID_HANDLE_VALUE) {
        if (!WriteAll(m_handle, m_strBackup.data(), m_strBackup.size()))
            nError = ::GetLastError();
    } else if (!SeekTo(m_backup, 0)) {
        nError = ::GetLastError();
    } else {
        char chunk[64 * 1024];
        for (ULONGLONG nDone = 0; nDone < m_nBackupSize && nError == 0;) {
            DWORD nRead = 0;
            if (!::ReadFile(m_backup, chunk, sizeof chunk, &nRead, nullptr) || nRead == 0)
                nError = nRead == 0 && ::GetLastError() == 0 ? ERROR_HANDLE_EOF : ::GetLastError();
            else if (!WriteAll(m_handle, chunk, nRead))
                nError = ::GetLastError();
            else
                nDone += nRead;
        }
    }
    if (nError == 0 && !::SetEndOfFile(m_handle))
        nError = ::GetLastError();
    if (nError == 0 && !::FlushFileBuffers(m_handle))
        nError = ::GetLastError();
    return nError == 0 || AppendError("the earlier content could not be written back", nError);
}

void CWin32OutputFile::CloseAll()
{
    if (m_handle != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_handle);
    if (m_backup != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_backup);
    m_handle = m_backup = INVALID_HANDLE_VALUE;
    m_strBackup.clear();
    m_strBackup.shrink_to_fit();
    m_mode = Mode::kNone;
    if (m_inPlaceLock.owns_lock())
        m_inPlaceLock.unlock();
}

bool CWin32OutputFile::Commit()
{
    if (m_mode == Mode::kNone)
        return m_strError.empty() ? Fail("no output file open", 0) : false;

    bool bOk = m_nWriteError == 0;
    if (!bOk)
        Fail("cannot write", m_nWriteError);

    switch (m_mode) {
    case Mode::kDirect:
        if (!::CloseHandle(m_handle) && bOk)
            bOk = Fail("cannot write", ::GetLastError());
        m_handle = INVALID_HANDLE_VALUE;
        break;

    case Mode::kReplace:
        if (bOk && !::FlushFileBuffers(m_handle))
            bOk = Fail("cannot write", ::GetLastError());
        if (bOk && m_bExists)
            GiveEarlierAttributes();
        if (!::CloseHandle(m_handle) && bOk)
            bOk = Fail("cannot write", ::GetLastError());
        m_handle = INVALID_HANDLE_VALUE;
        if (bOk)
            bOk = PutTempInPlace();
        if (!bOk)
            RemoveTemp();
        break;

    case Mode::kInPlace:
        if (bOk && !::SetEndOfFile(m_handle))
            bOk = Fail("cannot write", ::GetLastError());
        if (bOk && !::FlushFileBuffers(m_handle))
            bOk = Fail("cannot write", ::GetLastError());
        if (!bOk)
            RestoreEarlierContent();
        if (!::CloseHandle(m_handle) && bOk)
            bOk = Fail("the new file is in place, but it could not be closed", ::GetLastError());
        m_handle = INVALID_HANDLE_VALUE;
        break;

    case Mode::kNone:
        break;
    }
    CloseAll();
    m_pConsole.reset();
    return bOk;
}

void CWin32OutputFile::Abandon()
{
    if (m_mode != Mode::kNone && m_nWriteError != 0)
        Fail("cannot write", m_nWriteError);
    switch (m_mode) {
    case Mode::kReplace:
        RemoveTemp();
        break;
    case Mode::kInPlace:
        if (m_nWritten > 0 || m_nWriteError != 0)
            RestoreEarlierContent();
        break;
    case Mode::kDirect:
    case Mode::kNone:
        break;
    }
    CloseAll();
    m_pConsole.reset();
}

// Fails once a console event waits, so that a rewrite in place stops early
// and puts the earlier content back.
bool CWin32OutputFile::Write(std::string_view data)
{
    if (m_nWriteError == 0 && g_bEventPending.load())
        m_nWriteError = ERROR_OPERATION_ABORTED;
    if (m_nWriteError == 0 && m_mode == Mode::kNone)
        m_nWriteError = ERROR_INVALID_HANDLE;
    if (m_nWriteError == 0 && !data.empty()) {
        if (WriteAll(m_handle, data.data(), data.size()))
            m_nWritten += data.size();
        else
            m_nWriteError = ::GetLastError();
    }
    return m_nWriteError == 0;
}

CWin32OutputFile::CWin32OutputFile() = default;

CWin32OutputFile::~CWin32OutputFile()
{
    Abandon();
}
