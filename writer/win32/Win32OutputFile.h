#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// The Windows way of keeping the promise of writer/OutputFile.h, for its
// Windows implementation: Open, Write the new content, then Commit (or
// Abandon). How it is done is told in Win32OutputFile.cpp.
class CWin32OutputFile {
public:
    CWin32OutputFile();
    ~CWin32OutputFile();  // abandons an output that was not committed
    CWin32OutputFile(const CWin32OutputFile&) = delete;
    CWin32OutputFile& operator=(const CWin32OutputFile&) = delete;

    // Looks at path (8-bit, in the process code page) and prepares the new
    // content. Nothing at path changes. False, with Error(), when path
    // cannot be written.
    bool Open(const std::string& path);

    // The next part of the new content. False once writing failed; Commit
    // then fails and says why.
    bool Write(std::string_view data);

    // Puts the new content in place. False, with Error(), when it could not
    // be; the path then holds its earlier content.
    bool Commit();

    // Drops the new content; the path keeps its earlier content.
    void Abandon();

    // Why the last Open or Commit failed, with the system's text.
    const std::string& Error() const { return m_strError; }

private:
    class CConsoleGuard;
    enum class Mode { kNone, kReplace, kInPlace, kDirect };

    bool Fail(std::string strWhat, DWORD nError);
    bool FailErrno(std::string strWhat, int nErrno);
    bool AppendError(const std::string& strWhat, DWORD nError);
    bool Prepare(const std::string& path);
    bool ResolveTarget(const std::wstring& path);
    bool CreateTemp(DWORD& nError);
    bool MayReplace(bool bReplace);
    bool HasEarlierOwner();
    bool RemoveTemp();
    void GiveEarlierAttributes();
    bool PutTempInPlace();
    bool OpenInPlace();
    bool KeepEarlierContent();
    bool RestoreEarlierContent();
    void CloseAll();

    std::string m_strError;
    Mode m_mode = Mode::kNone;
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    DWORD m_nWriteError = 0;
    ULONGLONG m_nWritten = 0;
    std::wstring m_strTarget;  // the path with its links followed
    std::wstring m_strTemp;
    bool m_bExists = false;
    bool m_bDevice = false;
    BY_HANDLE_FILE_INFORMATION m_earlier {};

    std::string m_strBackup;                     // the earlier content, in memory
    HANDLE m_backup = INVALID_HANDLE_VALUE;      // or in a temporary file
    ULONGLONG m_nBackupSize = 0;
    std::unique_lock<std::mutex> m_inPlaceLock;  // held while rewriting in place
    std::unique_ptr<CConsoleGuard> m_pConsole;
};
