#include "savefile/win32/WindowsCalls.h"

#include <atomic>

#include "savefile/OutputFile.h"
#include "text/WindowsErrorText.h"

namespace {

const CWindowsCalls kSystemCalls = {
    ::CreateFileW,   ::ReadFile,     ::WriteFile,  ::FlushFileBuffers, ::SetEndOfFile, ::SetFileInformationByHandle,
    ::ReplaceFileW,  ::MoveFileExW,  ::DeleteFileW,
};

std::atomic<const CWindowsCalls*> g_pCalls{&kSystemCalls};

}  // namespace

const CWindowsCalls& SystemCalls()
{
    return kSystemCalls;
}

const CWindowsCalls& WindowsCalls()
{
    return *g_pCalls.load();
}

void UseWindowsCalls(const CWindowsCalls* pCalls)
{
    g_pCalls.store(pCalls ? pCalls : &kSystemCalls);
}

DWORD CFileHandle::Close()
{
    const HANDLE handle = m_handle;
    m_handle = INVALID_HANDLE_VALUE;
    return handle != INVALID_HANDLE_VALUE && !::CloseHandle(handle) ? ::GetLastError() : 0;
}

bool WriteAll(HANDLE handle, const char* data, std::size_t size)
{
    while (size > 0) {
        const DWORD nChunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD nWritten = 0;
        if (!WindowsCalls().pfnWriteFile(handle, data, nChunk, &nWritten, nullptr))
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

std::string FailureText(const std::string& strWhat, DWORD nError)
{
    // Memory that ran out says so alone, as on every platform: what was
    // being done when it ran out does not help the user.
    if (nError == ERROR_NOT_ENOUGH_MEMORY || nError == ERROR_OUTOFMEMORY)
        return "out of memory";
    if (nError == 0)
        return strWhat;
    // The cause first, as on every platform, so that a line cut short keeps
    // it; a late failure keeps its own start, which says the file is in place.
    if (std::string_view(strWhat).starts_with(kLateFailure))
        return strWhat + ": " + WindowsErrorText(nError);
    return WindowsErrorText(nError) + ": " + strWhat;
}
