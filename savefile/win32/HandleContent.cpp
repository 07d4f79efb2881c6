/*
 * Reads, writes, cuts and flushes a file through its handle, and makes the temporary file that
 * holds an earlier content aside. Reads, writes and cuts first move the handle's one file pointer,
 * so they depend on no earlier position but leave it changed for whoever shares the handle.
 */
#include "savefile/win32/HandleContent.h"

#include "savefile/win32/WindowsCalls.h"
#include "text/WideText.h"

namespace {

bool Failed(unsigned long& nError)
{
    nError = ::GetLastError();
    return false;
}

}  // namespace

CHandleContent::~CHandleContent()
{
    // RewriteInPlace() lends a handle that its CFileHandle closes; closing it here too would close
    // it twice.
    if (m_bOwned)
        ::CloseHandle(m_handle);
}

bool CHandleContent::ReadAt(std::uint64_t nOffset, char* p, std::size_t nSize, std::size_t& nRead,
                            unsigned long& nError)
{
    DWORD nGot = 0;
    // ReadFile takes a 32-bit count, so a request for 3 GiB gets at most 1 GiB; the caller must go
    // by nRead.
    const DWORD nWant = nSize > (1u << 30) ? (1u << 30) : static_cast<DWORD>(nSize);
    if (!SeekTo(m_handle, nOffset) || !WindowsCalls().pfnReadFile(m_handle, p, nWant, &nGot, nullptr))
        return Failed(nError);
    nRead = nGot;
    return true;
}

bool CHandleContent::WriteAt(std::uint64_t nOffset, std::string_view data, unsigned long& nError)
{
    // Failed() returns false, so it stores the error without changing the result; it must run
    // before another call replaces the last error.
    return (SeekTo(m_handle, nOffset) && WriteAll(m_handle, data.data(), data.size())) || Failed(nError);
}

bool CHandleContent::GetSize(std::uint64_t& nSize, unsigned long& nError)
{
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(m_handle, &size))
        return Failed(nError);
    nSize = static_cast<std::uint64_t>(size.QuadPart);
    return true;
}

bool CHandleContent::Truncate(std::uint64_t nSize, unsigned long& nError)
{
    return (SeekTo(m_handle, nSize) && WindowsCalls().pfnSetEndOfFile(m_handle)) || Failed(nError);
}

bool CHandleContent::Sync(unsigned long& nError)
{
    return WindowsCalls().pfnFlushFileBuffers(m_handle) || Failed(nError);
}

std::unique_ptr<IFileContent> MakeEarlierContentAside(std::string& strWhere, unsigned long& nError)
{
    wchar_t szFolder[MAX_PATH + 1];
    wchar_t szName[MAX_PATH + 1];
    if (!::GetTempPathW(MAX_PATH + 1, szFolder) || !::GetTempFileNameW(szFolder, L"rtm", 0, szName)) {
        nError = ::GetLastError();
        return nullptr;
    }
    strWhere = Narrow(szFolder, CP_ACP);
    // GetTempFileNameW has already created the empty file, hence CREATE_ALWAYS, and the removal
    // below if it cannot be opened.
    const HANDLE handle = WindowsCalls().pfnCreateFile(szName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                       FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        nError = ::GetLastError();
        ::DeleteFileW(szName);
        return nullptr;
    }
    return std::make_unique<CHandleContent>(handle, true);
}

