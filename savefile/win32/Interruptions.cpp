#include "savefile/win32/Interruptions.h"

#include <atomic>

#include "savefile/win32/WindowsCalls.h"

namespace {

std::mutex g_lock;
std::wstring g_strTempPath;                // the temporary file to remove (under g_lock)
bool g_bTempArmed = false;                 // g_strTempPath names our temporary file (under g_lock)
std::atomic<bool> g_bEventPending{false};  // an event waits for a rewrite in place to end

// Runs on a thread of its own.
BOOL WINAPI OnConsoleEvent(DWORD nEvent)
{
    switch (nEvent) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        break;
    default:
        return FALSE;
    }
    g_bEventPending.store(true);
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_bTempArmed) {
        WindowsCalls().pfnDeleteFile(g_strTempPath.c_str());
        g_bTempArmed = false;
    }
    // Then what these events do by default: end the program. The lock stays
    // taken so that nothing more is written meanwhile.
    ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

CInterruptions::CInterruptions()
{
    g_bEventPending.store(false);
    m_bInstalled = ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
}

CInterruptions::~CInterruptions()
{
    if (m_bInstalled)
        ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
}

bool CInterruptions::Pending()
{
    return g_bEventPending.load();
}

std::mutex& CInterruptions::Lock()
{
    return g_lock;
}

void CInterruptions::Arm(const std::wstring& path)
{
    g_strTempPath = path;
    g_bTempArmed = true;
}

void CInterruptions::Disarm()
{
    g_bTempArmed = false;
}
