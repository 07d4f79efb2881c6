/*
 * Turns an output path into the file it leads to, and answers what the save must know before
 * choosing how to write. FindOutputTarget() runs first and fills the COutputTarget; the write
 * probe and the owner comparison then work from its resolved path. Looking changes nothing on
 * disk.
 */
#include "savefile/win32/OutputTarget.h"

#include <aclapi.h>

#include "savefile/win32/WindowsCalls.h"
#include "text/WideText.h"
#include "text/WindowsErrorText.h"
#include "text/WindowsFileName.h"

namespace {

// The path Windows itself uses for the file or folder a handle names, links
// and junctions followed; without the "\\?\" prefix where the path has a
// drive letter.
bool FinalPathOf(HANDLE handle, std::wstring& path)
{
    // On success the call returns the length without the final null, otherwise the size needed
    // with it. A path of 300 characters first gives 301, the buffer grows to 302, and the second
    // call returns 300, which fits.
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
    // "\\?\UNC\server\share" becomes "\\server\share" and "\\?\C:\out" becomes "C:\out". Other
    // forms, such as a volume without a drive letter, keep the prefix, as they mean nothing
    // without it.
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
    // A folder can only be opened with FILE_FLAG_BACKUP_SEMANTICS. Asking for attributes alone
    // avoids a sharing conflict with programs that have the file open.
    return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool Fail(std::string& strError, DWORD nError)
{
    strError = WindowsErrorText(nError);
    return false;
}

}  // namespace

std::wstring COutputTarget::Folder() const
{
    const std::size_t slash = strPath.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : strPath.substr(0, slash);
}

bool FindOutputTarget(const std::string& path, COutputTarget& target, std::string& strError)
{
    target = COutputTarget();
    if (path.empty()) {
        strError = "no output file given";
        return false;
    }
    const std::wstring wide = Widen(path, CP_ACP);
    // Windows would send the content to a device, or write it under a
    // shorter name than the one given.
    if (const std::string strDevice = WindowsDeviceName(wide); !strDevice.empty()) {
        strError = "names the Windows device " + strDevice + ", not a file: not written";
        return false;
    }
    if (EndsInDotOrSpace(wide)) {
        strError = "the name ends in a dot or a space, which Windows would drop: not written";
        return false;
    }
    // The first call returns the size with the final null, the second the length without it. The
    // name checks must come before this, since GetFullPathNameW itself drops final dots and
    // spaces.
    DWORD nLength = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    std::wstring full(nLength, L'\0');
    nLength = nLength ? ::GetFullPathNameW(wide.c_str(), nLength, full.data(), nullptr) : 0;
    if (nLength == 0)
        return Fail(strError, ::GetLastError());
    full.resize(nLength);

    CFileHandle handle(OpenToLookAt(full));
    if (handle.IsOpen()) {
        target.bExists = true;
        // A device leaves the earlier information zeroed, so IsFolder() and IsReadOnly() are false
        // and the caller gets as far as writing directly.
        if (::GetFileType(handle.Get()) != FILE_TYPE_DISK) {
            target.bDevice = true;
            target.strPath = full;
            return true;
        }
        if (!::GetFileInformationByHandle(handle.Get(), &target.earlier))
            return Fail(strError, ::GetLastError());
        if (!FinalPathOf(handle.Get(), target.strPath))
            target.strPath = full;
        return true;
    }
    const DWORD nError = ::GetLastError();
    // Only a missing last name means a new file. A missing folder gives a different error and ends
    // here.
    if (nError != ERROR_FILE_NOT_FOUND)
        return Fail(strError, nError);

    // A new file: its folder must exist.
    const std::size_t slash = full.find_last_of(L"\\/");
    const std::wstring name = full.substr(slash + 1);
    if (name.empty())
        return Fail(strError, ERROR_PATH_NOT_FOUND);
    // The final backslash stays for the look: "C:\" is the root, while "C:" would be the current
    // folder of that drive.
    handle.Reset(OpenToLookAt(full.substr(0, slash + 1)));
    if (!handle.IsOpen())
        return Fail(strError, ::GetLastError());
    std::wstring folder;
    if (!FinalPathOf(handle.Get(), folder))
        folder = full.substr(0, slash);
    // A root comes back as "C:\"; without this the joined path would have two backslashes.
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/'))
        folder.pop_back();
    target.strPath = folder + L"\\" + name;
    return true;
}

DWORD ProbeForWriting(const COutputTarget& target, bool bDelete)
{
    // OPEN_EXISTING leaves the content alone, and sharing everything means that a sharing error
    // comes from the other program's terms, not from this probe's.
    const HANDLE probe = WindowsCalls().pfnCreateFile(target.strPath.c_str(), GENERIC_WRITE | (bDelete ? DELETE : 0),
                                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                      OPEN_EXISTING, 0, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return ::GetLastError();
    ::CloseHandle(probe);
    return 0;
}

bool HasEarlierOwner(HANDLE newFile, const COutputTarget& target)
{
    PSID pNewOwner = nullptr;
    PSID pEarlierOwner = nullptr;
    PSECURITY_DESCRIPTOR pNew = nullptr;
    PSECURITY_DESCRIPTOR pEarlier = nullptr;
    const DWORD nNew = ::GetSecurityInfo(newFile, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &pNewOwner, nullptr,
                                         nullptr, nullptr, &pNew);
    const DWORD nEarlier = ::GetNamedSecurityInfoW(target.strPath.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                                                   &pEarlierOwner, nullptr, nullptr, nullptr, &pEarlier);
    // If neither owner can be read they count as the same, and the file may be replaced. If just
    // one can be read they count as different, which leads to a rewrite in place. The owners point
    // into the descriptors, so those are freed only after the comparison.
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

bool IsSharingError(DWORD nError)
{
    // RetryWhileHeld() tries again on these every 100 ms until 2000 ms are counted, 21 attempts at
    // most. Access denied is left out because it waits only on request, and for a shorter time.
    return nError == ERROR_SHARING_VIOLATION || nError == ERROR_LOCK_VIOLATION
        || nError == ERROR_UNABLE_TO_REMOVE_REPLACED || nError == ERROR_USER_MAPPED_FILE;
}
