/*
 * Sets attributes on a new file through its open handle: those worth keeping from the file it
 * replaces, with its creation time, or the archive bit alone. Neither function reports a failure.
 */
#include "savefile/win32/Attributes.h"

#include "savefile/win32/WindowsCalls.h"

void GiveEarlierAttributes(HANDLE newFile, const BY_HANDLE_FILE_INFORMATION& earlier)
{
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE
        | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    FILE_BASIC_INFO basic {};  // times left 0 stay as they are
    // Zero would mean "leave unchanged", so NORMAL stands for none kept: read-only with archive
    // gives archive, read-only alone gives NORMAL.
    basic.FileAttributes = (earlier.dwFileAttributes & kKept) ? (earlier.dwFileAttributes & kKept)
                                                               : FILE_ATTRIBUTE_NORMAL;
    basic.CreationTime.LowPart = earlier.ftCreationTime.dwLowDateTime;
    basic.CreationTime.HighPart = static_cast<LONG>(earlier.ftCreationTime.dwHighDateTime);
    WindowsCalls().pfnSetFileInformationByHandle(newFile, FileBasicInfo, &basic, sizeof basic);
}

void GiveNewFileAttributes(HANDLE newFile)
{
    FILE_BASIC_INFO basic {};  // times left 0 stay as they are
    basic.FileAttributes = FILE_ATTRIBUTE_ARCHIVE;
    WindowsCalls().pfnSetFileInformationByHandle(newFile, FileBasicInfo, &basic, sizeof basic);
}
