#include "app/platform/Win32DialogHost.h"

// The Windows build draws no route picture: its template has no picture
// control, so there is nothing to show one in.
bool CWin32DialogHost::GetControlSize(int, int&, int&) const
{
    return false;
}

void CWin32DialogHost::SetRoutePicture(int, const CRoutePicture*)
{
}
