/*
 * Stands between the output module and Windows by way of a table of functions that the fake's
 * constructor installs and its destructor withdraws. Each function in the table describes its call
 * in a CCall and passes it to Decide, which records it and asks the test's hook. A zero answer
 * forwards the unchanged arguments to the real call; any other becomes the last error, with the
 * failure value returned. The functions find the living fake through one global pointer, so two
 * fakes cannot be in use together.
 */
#include "FakeWindowsCalls.h"

#include <mutex>

#include "savefile/win32/WindowsCalls.h"

namespace {

CFakeWindowsCalls* g_pFake = nullptr;
// Held while the hook runs, and not recursive: a hook that came back through this table on the
// same thread would deadlock.
std::mutex g_lock;  // the console handler calls from a thread of its own

std::wstring PathOfHandle(HANDLE handle)
{
    wchar_t szPath[4096];
    const DWORD nLength = ::GetFinalPathNameByHandleW(handle, szPath, 4096, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    // A buffer too small yields the size needed, so 4096 or more means szPath holds no usable
    // path; that and a failure (0) both give an empty string.
    return nLength > 0 && nLength < 4096 ? std::wstring(szPath, nLength) : std::wstring();
}

// 0 to make the call, or the error it fails with.
DWORD Decide(CCall call)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_pFake->calls.push_back(call);
    // The call is already in the list, so its index is size - 1: the first call gets 0, the third
    // 2.
    return g_pFake->before ? g_pFake->before(g_pFake->calls.back(), g_pFake->calls.size() - 1) : 0;
}

template <typename Result>
Result Failed(DWORD nError, Result failure)
{
    ::SetLastError(nError);
    return failure;
}

HANDLE WINAPI FakeCreate(LPCWSTR path, DWORD nAccess, DWORD nShare, LPSECURITY_ATTRIBUTES pSecurity, DWORD nHow,
                         DWORD nFlags, HANDLE hTemplate)
{
    if (const DWORD nError = Decide({CallKind::kCreate, path, L"", nFlags}))
        return Failed(nError, INVALID_HANDLE_VALUE);
    return SystemCalls().pfnCreateFile(path, nAccess, nShare, pSecurity, nHow, nFlags, hTemplate);
}

BOOL WINAPI FakeRead(HANDLE handle, LPVOID data, DWORD nSize, LPDWORD pnRead, LPOVERLAPPED pOverlapped)
{
    if (const DWORD nError = Decide({CallKind::kRead, PathOfHandle(handle), L"", 0}))
        return Failed(nError, FALSE);
    return SystemCalls().pfnReadFile(handle, data, nSize, pnRead, pOverlapped);
}

BOOL WINAPI FakeWrite(HANDLE handle, LPCVOID data, DWORD nSize, LPDWORD pnWritten, LPOVERLAPPED pOverlapped)
{
    if (const DWORD nError = Decide({CallKind::kWrite, PathOfHandle(handle), L"", 0}))
        return Failed(nError, FALSE);
    return SystemCalls().pfnWriteFile(handle, data, nSize, pnWritten, pOverlapped);
}

BOOL WINAPI FakeFlush(HANDLE handle)
{
    if (const DWORD nError = Decide({CallKind::kFlush, PathOfHandle(handle), L"", 0}))
        return Failed(nError, FALSE);
    return SystemCalls().pfnFlushFileBuffers(handle);
}

BOOL WINAPI FakeSetEnd(HANDLE handle)
{
    if (const DWORD nError = Decide({CallKind::kSetEnd, PathOfHandle(handle), L"", 0}))
        return Failed(nError, FALSE);
    return SystemCalls().pfnSetEndOfFile(handle);
}

BOOL WINAPI FakeSetInformation(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS infoClass, LPVOID info, DWORD nSize)
{
    // The information class is not recorded, so a hook cannot tell one kind of change from
    // another.
    if (const DWORD nError = Decide({CallKind::kSetInformation, PathOfHandle(handle), L"", 0}))
        return Failed(nError, FALSE);
    return SystemCalls().pfnSetFileInformationByHandle(handle, infoClass, info, nSize);
}

BOOL WINAPI FakeReplace(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD nFlags, LPVOID p1, LPVOID p2)
{
    if (const DWORD nError = Decide({CallKind::kReplace, replaced, replacement}))
        return Failed(nError, FALSE);
    return SystemCalls().pfnReplaceFile(replaced, replacement, backup, nFlags, p1, p2);
}

BOOL WINAPI FakeMove(LPCWSTR from, LPCWSTR to, DWORD nFlags)
{
    // Swapped so that path is the target, as in FakeReplace: moving a.tmp to plan.FP records path
    // plan.FP, other a.tmp.
    if (const DWORD nError = Decide({CallKind::kMove, to, from, nFlags}))
        return Failed(nError, FALSE);
    return SystemCalls().pfnMoveFileEx(from, to, nFlags);
}

BOOL WINAPI FakeDelete(LPCWSTR path)
{
    if (const DWORD nError = Decide({CallKind::kDelete, path, L"", 0}))
        return Failed(nError, FALSE);
    return SystemCalls().pfnDeleteFile(path);
}

// Filled by position: FakeFlush and FakeSetEnd share a signature, so swapping them would still
// compile.
const CWindowsCalls kFakeCalls = {
    FakeCreate, FakeRead, FakeWrite, FakeFlush, FakeSetEnd, FakeSetInformation, FakeReplace, FakeMove, FakeDelete,
};

}  // namespace

const char* CallName(CallKind kind)
{
    switch (kind) {
    case CallKind::kCreate: return "create";
    case CallKind::kRead: return "read";
    case CallKind::kWrite: return "write";
    case CallKind::kFlush: return "flush";
    case CallKind::kSetEnd: return "set-end";
    case CallKind::kSetInformation: return "set-information";
    case CallKind::kReplace: return "replace";
    case CallKind::kMove: return "move";
    case CallKind::kDelete: return "delete";
    }
    return "?";
}

CFakeWindowsCalls::CFakeWindowsCalls()
{
    // Set before the table is installed, because Decide uses the pointer without a null check.
    g_pFake = this;
    UseWindowsCalls(&kFakeCalls);
}

CFakeWindowsCalls::~CFakeWindowsCalls()
{
    UseWindowsCalls(nullptr);
    // Waits for a Decide still running in another thread, hook included, before the pointer goes.
    std::lock_guard<std::mutex> lock(g_lock);
    g_pFake = nullptr;
}
