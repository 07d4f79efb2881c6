#include "convert/FileIdentity.h"

#ifdef _WIN32
#include <windows.h>

#include "text/WideText.h"

std::optional<CFileIdentity> GetFileIdentity(const std::string& path)
{
    // No access asked: the identity can be read while another program holds
    // the file open for writing, and a folder opens with backup semantics.
    HANDLE hFile = CreateFileW(Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL bRead = GetFileInformationByHandle(hFile, &info);
    CloseHandle(hFile);
    if (!bRead)
        return std::nullopt;
    return CFileIdentity{info.dwVolumeSerialNumber,
                         (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

#else
#include <sys/stat.h>

std::optional<CFileIdentity> GetFileIdentity(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return CFileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}
#endif
