#pragma once

// The calls of the Windows output module (savefile/win32/WindowsCalls.h) seen
// and steered by a test: each is recorded, then the test's hook decides
// whether it is made or fails with a chosen error.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

enum class CallKind { kCreate, kRead, kWrite, kFlush, kSetEnd, kSetInformation, kReplace, kMove, kDelete };

// "create", "read", ...: how the sweep lists them.
const char* CallName(CallKind kind);

struct CCall {
    CallKind kind;
    std::wstring path;  // the path given, or the one the handle names; for a move or a replace, the target
    std::wstring other; // for a move or a replace: the file that takes the target's place
    DWORD nFlags = 0;   // CreateFileW's flags and attributes
};

// While it lives, the module's calls go through it. One at a time.
class CFakeWindowsCalls {
public:
    CFakeWindowsCalls();
    ~CFakeWindowsCalls();
    CFakeWindowsCalls(const CFakeWindowsCalls&) = delete;
    CFakeWindowsCalls& operator=(const CFakeWindowsCalls&) = delete;

    // Asked before each call, once it is recorded: 0 makes the call, an
    // error fails it with that error without making it. Unset: every call
    // is made.
    std::function<DWORD(const CCall& call, std::size_t nIndex)> before;

    // Every call so far, in order.
    std::vector<CCall> calls;
};
