#pragma once

// The calls through which the Windows output module changes files: it makes
// them through WindowsCalls(), never directly, so that a test can put a table
// of its own in place and make any of them fail with a chosen error, or end
// the process as one of them is entered.

#include <windows.h>

#include <string>

struct CWindowsCalls {
    HANDLE(WINAPI* pfnCreateFile)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
    BOOL(WINAPI* pfnReadFile)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
    BOOL(WINAPI* pfnWriteFile)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
    BOOL(WINAPI* pfnFlushFileBuffers)(HANDLE);
    BOOL(WINAPI* pfnSetEndOfFile)(HANDLE);
    BOOL(WINAPI* pfnSetFileInformationByHandle)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);
    BOOL(WINAPI* pfnReplaceFile)(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID);
    BOOL(WINAPI* pfnMoveFileEx)(LPCWSTR, LPCWSTR, DWORD);
    BOOL(WINAPI* pfnDeleteFile)(LPCWSTR);
};

// The system's own calls.
const CWindowsCalls& SystemCalls();

// The calls in use: the system's own unless a test put others in place.
const CWindowsCalls& WindowsCalls();

// Puts pCalls in use (nullptr: the system's own again). pCalls must outlive
// its use; not while an output is being written.
void UseWindowsCalls(const CWindowsCalls* pCalls);

// A handle that is closed when it goes.
class CFileHandle {
public:
    explicit CFileHandle(HANDLE handle = INVALID_HANDLE_VALUE) : m_handle(handle) {}
    ~CFileHandle() { Close(); }
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;

    HANDLE Get() const { return m_handle; }
    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    void Reset(HANDLE handle)
    {
        Close();
        m_handle = handle;
    }
    // 0, or the error of a failed close.
    DWORD Close();

private:
    HANDLE m_handle;
};

// Writes all of data; false with the error in GetLastError.
bool WriteAll(HANDLE handle, const char* data, std::size_t size);

// Moves the file pointer to nOffset; false with the error in GetLastError.
bool SeekTo(HANDLE handle, ULONGLONG nOffset);

// "Access is denied: what": the system's text for nError, once, then what
// was being done ("the new file is in place, …: cause" for a late failure);
// what alone when nError is 0, "out of memory" alone when memory ran out.
std::string FailureText(const std::string& strWhat, DWORD nError);
