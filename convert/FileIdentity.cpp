/*
 * Decides whether two paths lead to one file by asking the system for a device and file number
 * pair, with one implementation for Windows and one for POSIX. NameTheSameFile compares those
 * pairs first, and falls back on the file name plus the parent folder's identity when neither path
 * yields one. Nothing is cached, so an answer describes the moment of the call.
 */
#include "convert/FileIdentity.h"

#include <filesystem>

#include "text/PathText.h"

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
    // Closed before the result is tested, so neither return below leaks the handle.
    CloseHandle(hFile);
    if (!bRead)
        return std::nullopt;
    // High half 1 and low half 5 give 0x100000005; the cast must come before the shift, as
    // shifting a 32-bit value by 32 is undefined.
    return CFileIdentity{info.dwVolumeSerialNumber,
                         (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool IsDeviceOrPipe(const std::string& path)
{
    const DWORD nAttributes = GetFileAttributesW(Widen(path).c_str());
    return nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_DEVICE);
}

namespace {

// File names differ only in case on Windows' file systems.
bool SameName(const std::string& a, const std::string& b)
{
    return CompareStringOrdinal(Widen(a).c_str(), -1, Widen(b).c_str(), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

#else
#include <sys/stat.h>

std::optional<CFileIdentity> GetFileIdentity(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return CFileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

bool IsDeviceOrPipe(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

namespace {

bool SameName(const std::string& a, const std::string& b)
{
    return a == b;
}

}  // namespace
#endif

bool NameTheSameFile(const std::string& a, const std::string& b)
{
    const std::optional<CFileIdentity> first = GetFileIdentity(a);
    const std::optional<CFileIdentity> second = GetFileIdentity(b);
    // With just one identity found the answer is false, and the names are not compared.
    if (first || second)
        return first && second && *first == *second && !IsDeviceOrPipe(a);
    // Two new names: the same one in the same folder.
    const std::filesystem::path pathA = PathOf(a);
    const std::filesystem::path pathB = PathOf(b);
    if (!SameName(TextOf(pathA.filename()), TextOf(pathB.filename())) || TextOf(pathA.filename()).empty())
        return false;
    auto folderOf = [](const std::filesystem::path& path) {
        const std::filesystem::path folder = path.parent_path();
        // "out.FP" has no parent path and "./out.FP" has ".", so both look up ".".
        return GetFileIdentity(folder.empty() ? std::string(".") : TextOf(folder));
    };
    const std::optional<CFileIdentity> folderA = folderOf(pathA);
    // Two failed lookups compare equal as empty optionals, hence the test of folderA first.
    return folderA && folderA == folderOf(pathB);
}
