#include "cli/RunningMark.h"

#include <windows.h>

void MarkRoutemillRunning()
{
    // Never closed: the system closes it when the process ends, however it ends.
    CreateMutexW(nullptr, FALSE, L"Global\\Routemill-Running");
}
