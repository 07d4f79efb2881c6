/*
 * Creates, hands over and clears away the hidden file that new output is written to before it
 * takes its target's name. Create arms CInterruptions with the path under the lock that Remove
 * also takes, so the two sides do not race for the file. The object then either forgets the path
 * in Keep or deletes the file in Remove, which the destructor calls too; an empty m_strPath means
 * nothing is left to delete. RemoveLeftoverTempFiles needs no object and goes by name, age and
 * whether the file can be opened.
 */
#include "savefile/win32/TempFile.h"

#include <mutex>
#include <random>

#include "savefile/win32/Interruptions.h"
#include "savefile/win32/WindowsCalls.h"
#include "text/WideText.h"

namespace {

constexpr wchar_t kTempPrefix[] = L".routemill-";
constexpr std::size_t kSuffixLength = 10;

std::wstring RandomSuffix()
{
    static constexpr wchar_t kAlphabet[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::wstring suffix;
    // std::size counts the final NUL, hence the 1 taken off: the remainder runs from 0 to 61.
    for (std::size_t i = 0; i < kSuffixLength; ++i)
        suffix += kAlphabet[device() % (std::size(kAlphabet) - 1)];
    return suffix;
}

// Whether name is one CTempFile gives: the prefix and ten letters or digits.
bool IsTempFileName(std::wstring_view name)
{
    // The prefix has 11 characters, so with kSuffixLength a matching name is 21 long.
    const std::wstring_view prefix = kTempPrefix;
    if (name.size() != prefix.size() + kSuffixLength || !name.starts_with(prefix))
        return false;
    for (const wchar_t c : name.substr(prefix.size()))
        if (!((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')))
            return false;
    return true;
}

}  // namespace

void RemoveLeftoverTempFiles(const std::wstring& folder)
{
    // Ten seconds, in the 100-nanosecond steps of a FILETIME: longer than a
    // writer takes from closing its file to putting it in place.
    constexpr ULONGLONG kQuietTime = 10ULL * 10'000'000ULL;
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    const ULONGLONG nNow = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;

    WIN32_FIND_DATAW found;
    const HANDLE hFind = ::FindFirstFileExW(LongPathForm(folder + L"\\" + kTempPrefix + L"*").c_str(),
                                            FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (hFind == INVALID_HANDLE_VALUE)
        return;
    do {
        const ULONGLONG nWritten =
            (static_cast<ULONGLONG>(found.ftLastWriteTime.dwHighDateTime) << 32) | found.ftLastWriteTime.dwLowDateTime;
        // The quiet time is added to the file's time, not taken from the present one, so a file
        // dated ahead of the clock is skipped; the unsigned difference would wrap.
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            || !IsTempFileName(found.cFileName) || nWritten + kQuietTime > nNow)
            continue;
        const std::wstring path = LongPathForm(folder + L"\\" + found.cFileName);
        // Closing this handle is what deletes the file. A name that has become a link since the
        // listing is opened as the link, not as its target.
        const HANDLE handle =
            WindowsCalls().pfnCreateFile(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
    } while (::FindNextFileW(hFind, &found));
    ::FindClose(hFind);
}

std::wstring LongPathForm(const std::wstring& path)
{
    if (path.size() < MAX_PATH || path.rfind(L"\\\\?\\", 0) == 0)
        return path;
    // A share such as \\server\share\a becomes \\?\UNC\server\share\a.
    if (path.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

CTempFile::~CTempFile()
{
    std::string strIgnored;
    Remove(strIgnored);
}

bool CTempFile::Create(const std::wstring& folder, DWORD& nError)
{
    for (int nTry = 0; nTry < 100; ++nTry) {
        m_strPath = LongPathForm(folder + L"\\" + kTempPrefix + RandomSuffix());
        // Under the lock until the handler knows the file is ours to remove.
        std::lock_guard<std::mutex> lock(CInterruptions::Lock());
        // FILE_SHARE_DELETE: the console handler may remove it while open.
        m_handle = WindowsCalls().pfnCreateFile(m_strPath.c_str(), GENERIC_WRITE | READ_CONTROL, FILE_SHARE_DELETE,
                                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (m_handle != INVALID_HANDLE_VALUE) {
            CInterruptions::Arm(m_strPath);
            return true;
        }
        // A new random name helps just when the old one was taken; other errors end the loop at
        // once.
        nError = ::GetLastError();
        if (nError != ERROR_FILE_EXISTS && nError != ERROR_ALREADY_EXISTS)
            break;
    }
    m_strPath.clear();
    return false;
}

DWORD CTempFile::Close()
{
    // Forgotten before the close, so that a second Close finds no handle and returns 0.
    const HANDLE handle = m_handle;
    m_handle = INVALID_HANDLE_VALUE;
    return handle != INVALID_HANDLE_VALUE && !::CloseHandle(handle) ? ::GetLastError() : 0;
}

void CTempFile::Keep()
{
    CInterruptions::Disarm();
    m_strPath.clear();
}

bool CTempFile::Remove(std::string& strError)
{
    // std::mutex is not recursive, so the caller must not hold this lock already.
    std::lock_guard<std::mutex> lock(CInterruptions::Lock());
    Close();
    if (m_strPath.empty())
        return true;
    CInterruptions::Disarm();
    // The path is given up before the delete is tried: after a failure a second Remove, as from
    // the destructor, returns true and tries nothing.
    const std::wstring path = std::move(m_strPath);
    m_strPath.clear();
    if (!WindowsCalls().pfnDeleteFile(path.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
        strError = FailureText("could not remove the temporary file " + Narrow(path, CP_ACP), ::GetLastError());
        return false;
    }
    return true;
}
