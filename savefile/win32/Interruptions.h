#pragma once

// What interrupts an output being saved on Windows: Ctrl+C, Ctrl+Break, a
// closed console, logoff and shutdown remove the temporary file (TempFile)
// before the program ends; during a rewrite in place they wait until the
// earlier content is back.

#include <windows.h>

#include <mutex>
#include <string>

// While an object of this class lives, console events are handled as above.
// One at a time per process.
class CInterruptions {
public:
    CInterruptions();
    ~CInterruptions();
    CInterruptions(const CInterruptions&) = delete;
    CInterruptions& operator=(const CInterruptions&) = delete;

    // True once an event came; a rewrite in place then stops and puts the
    // earlier content back before it lets go of Lock().
    static bool Pending();

    // Held while the temporary file is made, put in place or removed, and
    // while a file is rewritten in place: the handler waits for it.
    static std::mutex& Lock();

    // The temporary file at path is removed by the handler, until Disarm().
    // Call under Lock(), just after the file was created.
    static void Arm(const std::wstring& path);
    // The file is gone or has the target's name: the handler leaves it alone.
    // Call under Lock().
    static void Disarm();

private:
    bool m_bInstalled = false;
};
