#pragma once

// What an output path names on Windows, looked at before anything changes:
// the file its links and junctions lead to (which need not exist yet; its
// folder must), whether it is a device, whose it is, and whether another
// program holds it.

#include <windows.h>

#include <string>

struct COutputTarget {
    std::wstring strPath;    // full, links and junctions followed
    bool bExists = false;
    bool bDevice = false;    // NUL, CON, a pipe: written directly
    BY_HANDLE_FILE_INFORMATION earlier {};  // of the existing file

    // The folder the file is in, without a final backslash.
    std::wstring Folder() const;
    bool IsFolder() const { return bExists && (earlier.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY); }
    bool IsReadOnly() const { return bExists && (earlier.dwFileAttributes & FILE_ATTRIBUTE_READONLY); }
    bool HasOtherNames() const { return bExists && earlier.nNumberOfLinks > 1; }
};

// Looks at path (8-bit, in the process code page). False, with the reason in
// strError, when it names nothing that could be written: an empty path, a
// missing folder, a name that cannot be looked at. The reason is the
// system's text alone ("The system cannot find the path specified"); the
// caller names the path. A name Windows takes for a device ("aux.FP", "NUL",
// "com1.svg": "names the Windows device AUX, not a file: not written") or
// would shorten ("dot.FP.", "plan.FP ") is refused; "\\.\NUL" and other
// paths in the "\\.\" and "\\?\" forms are taken as they are written.
bool FindOutputTarget(const std::string& path, COutputTarget& target, std::string& strError);

// Whether the existing target can be opened for writing and, with bDelete,
// for deletion, as ReplaceFileW opens it: 0, or the error.
DWORD ProbeForWriting(const COutputTarget& target, bool bDelete);

// Whether newFile has the owner of the existing target. ReplaceFileW gives
// the new file the earlier one's access list but not its owner. Where the
// volume keeps no owners (FAT), there is none to lose.
bool HasEarlierOwner(HANDLE newFile, const COutputTarget& target);

// Errors that mean another program has the file open, and will let it go.
bool IsSharingError(DWORD nError);

// How another program holding a file is waited for.
enum class Waiting {
    kWhileShared,          // sharing errors
    kWhileSharedOrDenied,  // and access denied: a virus scanner opens a file just closed
};

// Calls attempt until it succeeds, fails with an error that is not waited
// for, or the time is up. Returns the last error (0 on success).
template <typename Attempt>
DWORD RetryWhileHeld(Waiting waiting, Attempt attempt)
{
    constexpr DWORD kSharingRetryMilliseconds = 2000;
    constexpr DWORD kDeniedRetryMilliseconds = 1000;
    constexpr DWORD kRetryStep = 100;
    for (DWORD nWaited = 0;; nWaited += kRetryStep) {
        if (attempt())
            return 0;
        const DWORD nError = ::GetLastError();
        const bool bDenied = waiting == Waiting::kWhileSharedOrDenied && nError == ERROR_ACCESS_DENIED;
        if (!(IsSharingError(nError) || bDenied)
            || nWaited >= (bDenied ? kDeniedRetryMilliseconds : kSharingRetryMilliseconds))
            return nError;
        ::Sleep(kRetryStep);
    }
}
