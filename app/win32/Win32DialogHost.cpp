// The Win32 host's window: the modal dialog and its messages (buttons,
// dropped files, tooltips, the note lines' colour, a change of DPI), its
// icons, and its place and height on the screen. The template it is built from, the file
// dialogs, the settings and the route picture have files of their own
// (Win32DialogTemplate.cpp, Win32FileDialogs.cpp, Win32Settings.cpp,
// Win32RoutePicture.cpp).

#include "app/win32/Win32DialogHost.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

#include "app/win32/Win32DialogControls.h"

namespace {

// Runs the first task that PostTask queued.
constexpr UINT kRunTaskMessage = WM_APP + 1;

// Dots per inch of the window's screen (per-monitor aware), else of the
// system. GetDpiForWindow is looked up so that the program still starts on
// systems older than Windows 10.
UINT WindowDpi(HWND hWnd)
{
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto pGetDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (pGetDpiForWindow) {
        if (const UINT nDpi = pGetDpiForWindow(hWnd))
            return nDpi;
    }
    HDC hDC = GetDC(hWnd);
    const int nDpi = GetDeviceCaps(hDC, LOGPIXELSY);
    ReleaseDC(hWnd, hDC);
    return nDpi > 0 ? static_cast<UINT>(nDpi) : USER_DEFAULT_SCREEN_DPI;
}

// A Windows 10 (1703) function, looked up so that the program still starts
// on older systems: the dialog manager leaves a change of DPI to this host.
void TakeOverDpiScaling(HWND hWnd)
{
    using SetDialogDpiChangeBehaviorFn = BOOL(WINAPI*)(HWND, int, int);
    constexpr int kDisableAll = 1;  // DDC_DISABLE_ALL
    static const auto pSet = reinterpret_cast<SetDialogDpiChangeBehaviorFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetDialogDpiChangeBehavior")));
    if (pSet)
        pSet(hWnd, kDisableAll, kDisableAll);
}

// The window rectangle around a client area of cx by cy at nDpi.
RECT WindowRectForClient(HWND hWnd, int cx, int cy, UINT nDpi)
{
    using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto pAdjust = reinterpret_cast<AdjustForDpiFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    RECT rect{0, 0, cx, cy};
    const auto nStyle = static_cast<DWORD>(GetWindowLongPtrW(hWnd, GWL_STYLE));
    const auto nExStyle = static_cast<DWORD>(GetWindowLongPtrW(hWnd, GWL_EXSTYLE));
    if (!pAdjust || !pAdjust(&rect, nStyle, FALSE, nExStyle, nDpi))
        AdjustWindowRectEx(&rect, nStyle, FALSE, nExStyle);
    return rect;
}

// The window rectangle around a client area of cx by cy as the window's own
// frame is now (after a change of DPI the system has already scaled it), or
// as its style and nDpi make it where the window cannot tell.
RECT WindowAroundClient(HWND hWnd, int cx, int cy, UINT nDpi)
{
    RECT window{}, client{};
    if (IsIconic(hWnd) || !GetWindowRect(hWnd, &window) || !GetClientRect(hWnd, &client))
        return WindowRectForClient(hWnd, cx, cy, nDpi);
    return {0, 0, cx + (window.right - window.left) - client.right, cy + (window.bottom - window.top) - client.bottom};
}

// The screen the mouse is on: where the user just started the program.
HMONITOR MonitorUnderMouse()
{
    POINT cursor{};
    GetCursorPos(&cursor);
    return MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY);
}

// The lowest the route picture and the waypoint list get to let the dialog
// fit its screen, in dialog units: a strip of the route, the list's headings
// and a row.
int MinShrunkHeight(const CControlTemplate& control)
{
    return control.nKind == CONTROL_PICTURE ? 16 : 20;
}

bool Shrinks(const CControlTemplate& control)
{
    return control.nKind == CONTROL_PICTURE || control.nKind == CONTROL_LISTVIEW;
}

// How many dialog units to take off the height of the picture (nPictureTrim)
// and of the list (nListTrim) so that the window, nFrameHeight pixels higher
// than its client area, fits a work area nWorkHeight pixels high with dialog
// units nBaseY pixels high; 0 when it fits as the template has it. The two
// give up height in proportion to their own, never below MinShrunkHeight:
// below that the window stays too high rather than showing no route.
void ScreenTrims(const CDialogTemplate& dlgTemplate, int nBaseY, int nFrameHeight, int nWorkHeight,
                 int& nPictureTrim, int& nListTrim)
{
    nPictureTrim = nListTrim = 0;
    if (nBaseY <= 0)
        return;
    const int nNeeded = dlgTemplate.cy - (nWorkHeight - nFrameHeight) * 8 / nBaseY;
    int nPicture = 0, nList = 0, nPictureMax = 0, nListMax = 0;
    for (const CControlTemplate& control : dlgTemplate.controls) {
        if (control.nKind == CONTROL_PICTURE) {
            nPicture = control.cy;
            nPictureMax = std::max(0, control.cy - MinShrunkHeight(control));
        } else if (control.nKind == CONTROL_LISTVIEW) {
            nList = control.cy;
            nListMax = std::max(0, control.cy - MinShrunkHeight(control));
        }
    }
    if (nNeeded <= 0 || nPicture + nList <= 0)
        return;
    nPictureTrim = std::min(nPictureMax, nNeeded * nPicture / (nPicture + nList));
    nListTrim = std::min(nListMax, nNeeded - nPictureTrim);
    nPictureTrim = std::min(nPictureMax, nNeeded - nListTrim);
}

// Where a control goes at the template's size, in dialog units: the
// template's place, with the picture nPictureTrim and the list nListTrim
// shorter and what lies below each that much higher up.
RECT ControlUnits(const CDialogTemplate& dlgTemplate, const CControlTemplate& control, int nPictureTrim, int nListTrim)
{
    RECT rect{control.x, control.y, control.x + control.cx, control.y + control.cy};
    for (const CControlTemplate& shrinking : dlgTemplate.controls) {
        if (!Shrinks(shrinking))
            continue;
        const int nTrim = shrinking.nKind == CONTROL_PICTURE ? nPictureTrim : nListTrim;
        if (&control == &shrinking) {
            rect.bottom -= nTrim;
        } else if (control.y >= shrinking.y + shrinking.cy) {
            rect.top -= nTrim;
            rect.bottom -= nTrim;
        }
    }
    return rect;
}

}  // namespace

CWin32DialogHost::CWin32DialogHost(CDialog& dlg, const CDialogTemplate& dlgTemplate, HINSTANCE hInstance)
    : m_dlg(dlg), m_template(dlgTemplate), m_hInstance(hInstance)
{
}

CWin32DialogHost::~CWin32DialogHost()
{
    if (m_hFont)
        DeleteObject(m_hFont);
    if (m_hRingImages)
        ImageList_Destroy(m_hRingImages);
    if (m_hIconBig)
        DestroyIcon(m_hIconBig);
    if (m_hIconSmall)
        DestroyIcon(m_hIconSmall);
}

int CWin32DialogHost::DoModal(HWND hWndOwner)
{
    m_font = MessageFont(m_template);
    const std::vector<WORD> dialogTemplate = BuildTemplate(m_template, m_font);
    const INT_PTR nResult =
        DialogBoxIndirectParamW(m_hInstance, reinterpret_cast<LPCDLGTEMPLATEW>(dialogTemplate.data()), hWndOwner,
                                &CWin32DialogHost::DialogProc, reinterpret_cast<LPARAM>(this));
    return static_cast<int>(nResult);
}

INT_PTR CALLBACK CWin32DialogHost::DialogProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_INITDIALOG) {
        auto* pHost = reinterpret_cast<CWin32DialogHost*>(lParam);
        SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
        pHost->m_hWnd = hWnd;
        pHost->m_nDpi = WindowDpi(hWnd);
        TakeOverDpiScaling(hWnd);
        return pHost->OnInitDialog();
    }
    auto* pHost = reinterpret_cast<CWin32DialogHost*>(GetWindowLongPtrW(hWnd, DWLP_USER));
    if (!pHost)
        return FALSE;
    const INT_PTR nResult = pHost->OnMessage(nMessage, wParam, lParam);
    if (nMessage == WM_NCDESTROY) {
        pHost->m_dlg.AttachHost(nullptr);
        pHost->m_hWnd = nullptr;
        pHost->m_hToolTip = nullptr;
    }
    return nResult;
}

BOOL CWin32DialogHost::OnInitDialog()
{
    // Before the dialog asks how large its picture is: the height that the
    // screen it opens on leaves (a laptop's at 150 %).
    RECT base{0, 0, 4, 8};
    MapDialogRect(m_hWnd, &base);
    FitToScreen(MonitorUnderMouse(), base.right, base.bottom, true);
    MakeRingImages();
    for (const CControlTemplate& control : m_template.controls) {
        if (control.nKind == CONTROL_LNOTE)
            MakeNoteLine(GetDlgItem(m_hWnd, control.nID));
        else if (control.nKind == CONTROL_LISTVIEW)
            SetUpList(GetDlgItem(m_hWnd, control.nID), control);
    }
    CreateToolTips();
    m_dlg.AttachHost(this);
    const bool bDefaultFocus = m_dlg.OnInitDialog();
    CentreOnScreen();
    // The size it opens at is the one to remember, resized or not.
    m_bStarted = true;
    TellSize();
    // TRUE: the dialog manager gives the focus to the first tab stop.
    return bDefaultFocus ? TRUE : FALSE;
}

INT_PTR CWin32DialogHost::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_TIMER:
        return OnBatchMessage(nMessage, wParam) ? TRUE : FALSE;

    case WM_COMMAND:
        if (OnBatchMessage(nMessage, wParam))
            return TRUE;
        // Button clicks, and IDOK or IDCANCEL from Enter, Escape and the close box.
        if (HIWORD(wParam) == BN_CLICKED && m_dlg.OnCommand(LOWORD(wParam)))
            return TRUE;
        return FALSE;

    case WM_DROPFILES: {
        const auto hDrop = reinterpret_cast<HDROP>(wParam);
        // Every dropped file and folder, in order.
        std::vector<std::string> paths;
        const UINT nCount = DragQueryFileW(hDrop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < nCount; ++i) {
            std::wstring path(DragQueryFileW(hDrop, i, nullptr, 0), L'\0');
            if (path.empty())
                continue;
            DragQueryFileW(hDrop, i, path.data(), static_cast<UINT>(path.size() + 1));
            if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
                paths.push_back(Narrow(path));
        }
        DragFinish(hDrop);
        if (!paths.empty())
            m_dlg.OnDropPaths(paths);
        return TRUE;
    }

    case WM_NOTIFY: {
        auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
        for (const CControlTemplate& control : m_template.controls) {
            if (control.nKind == CONTROL_LISTVIEW && pHeader->idFrom == static_cast<UINT_PTR>(control.nID))
                return OnListNotify(control, *pHeader);
        }
        if (pHeader->hwndFrom == m_hToolTip && pHeader->code == TTN_GETDISPINFOW) {
            // The whole text of the line under the mouse.
            auto* pInfo = reinterpret_cast<NMTTDISPINFOW*>(lParam);
            const auto hLine = reinterpret_cast<HWND>(pInfo->hdr.idFrom);
            m_toolTipText.assign(static_cast<size_t>(GetWindowTextLengthW(hLine)), L'\0');
            GetWindowTextW(hLine, m_toolTipText.data(), static_cast<int>(m_toolTipText.size() + 1));
            pInfo->lpszText = m_toolTipText.data();
            pInfo->hinst = nullptr;
            return TRUE;
        }
        return FALSE;
    }

    case WM_CTLCOLORSTATIC: {
        // Note lines in a quieter colour than the text, still easy to read;
        // warnings (the route's findings, a reader's) in the warning colour.
        const auto hLine = reinterpret_cast<HWND>(lParam);
        const int nID = GetDlgCtrlID(hLine);
        for (const CControlTemplate& control : m_template.controls) {
            if (control.nID != nID || (control.nKind != CONTROL_LNOTE && control.nKind != CONTROL_LTEXT))
                continue;
            const bool bWarning = ShowsWarning(hLine);
            if (control.nKind != CONTROL_LNOTE && !bWarning)
                return FALSE;
            const auto hDC = reinterpret_cast<HDC>(wParam);
            SetTextColor(hDC, bWarning ? WarningTextColour() : QuietTextColour(IsHighContrast()));
            SetBkColor(hDC, GetSysColor(COLOR_BTNFACE));
            return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
        }
        return FALSE;
    }

    case WM_DRAWITEM:
        return OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));

    case WM_DPICHANGED:
        OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return TRUE;

    case WM_GETMINMAXINFO: {
        // Never smaller than the template (or what of it fits the screen).
        if (!m_nBaseX)
            return FALSE;
        const SIZE base = BaseClientSize();
        const RECT window = WindowAroundClient(m_hWnd, base.cx, base.cy, m_nDpi);
        auto* pInfo = reinterpret_cast<MINMAXINFO*>(lParam);
        pInfo->ptMinTrackSize = {window.right - window.left, window.bottom - window.top};
        return TRUE;
    }

    case WM_ENTERSIZEMOVE:
        m_bInSizeMove = true;
        m_bSizeChanged = false;
        return FALSE;

    case WM_EXITSIZEMOVE:
        // The dialog draws its picture anew once, when the user lets go.
        m_bInSizeMove = false;
        if (m_bSizeChanged)
            TellSize();
        m_bSizeChanged = false;
        return FALSE;

    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED || !m_nBaseX)
            return FALSE;
        PlaceControls(LOWORD(lParam), HIWORD(lParam));
        if (m_bInSizeMove)
            m_bSizeChanged = true;
        else
            TellSize();  // maximized, restored, snapped: no dragging to wait for
        return TRUE;

    case kRunTaskMessage: {
        std::function<void()> fnTask;
        {
            const std::lock_guard<std::mutex> lock(m_taskMutex);
            if (m_tasks.empty())
                return TRUE;
            fnTask = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        fnTask();
        return TRUE;
    }

    default:
        return FALSE;
    }
}

void CWin32DialogHost::CreateToolTips()
{
    m_hToolTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr,
                                 m_hInstance, nullptr);
    if (!m_hToolTip)
        return;
    SetToolTipWidth(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST));

    for (const CControlTemplate& control : m_template.controls) {
        if (!IsTooltipLine(control))
            continue;
        TTTOOLINFOW toolInfo{};
        toolInfo.cbSize = sizeof toolInfo;
        toolInfo.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        toolInfo.hwnd = m_hWnd;
        toolInfo.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(m_hWnd, control.nID));
        toolInfo.lpszText = LPSTR_TEXTCALLBACKW;
        SendMessageW(m_hToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&toolInfo));
    }
}

void CWin32DialogHost::SetToolTipWidth(HMONITOR hMonitor)
{
    // A long text wraps at a space rather than leaving the screen.
    MONITORINFO monitorInfo{};
    monitorInfo.cbSize = sizeof monitorInfo;
    if (m_hToolTip && GetMonitorInfoW(hMonitor, &monitorInfo))
        SendMessageW(m_hToolTip, TTM_SETMAXTIPWIDTH, 0, (monitorInfo.rcWork.right - monitorInfo.rcWork.left) * 2 / 3);
}

void CWin32DialogHost::OnDpiChanged(UINT nDpi, const RECT& suggested)
{
    if (!nDpi)
        return;
    // The dialog's font at the new DPI, made as the dialog manager makes it
    // from the template.
    LOGFONTW logFont{};
    logFont.lfHeight = -MulDiv(m_font.nPointSize, static_cast<int>(nDpi), 72);
    logFont.lfWeight = m_font.nWeight;
    logFont.lfItalic = m_font.bItalic;
    logFont.lfCharSet = m_font.nCharSet;
    m_font.face.copy(logFont.lfFaceName, LF_FACESIZE - 1);
    HFONT hFont = CreateFontIndirectW(&logFont);
    if (!hFont)
        return;

    // Its dialog units, measured as the dialog manager measures them: a
    // quarter of the letters' average width, an eighth of the height.
    HDC hDC = GetDC(m_hWnd);
    HGDIOBJ hOldFont = SelectObject(hDC, hFont);
    TEXTMETRICW metrics{};
    GetTextMetricsW(hDC, &metrics);
    SIZE letters{};
    GetTextExtentPoint32W(hDC, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
    SelectObject(hDC, hOldFont);
    ReleaseDC(m_hWnd, hDC);
    const int nBaseX = (letters.cx / 26 + 1) / 2;
    const int nBaseY = metrics.tmHeight;

    // Every control in the new font, where its rule puts it, and the window
    // where the system suggests, around a client area grown from the
    // template's as much as before, scaled: with a picture and a list as
    // high as the new screen leaves.
    ++m_nQuiet;
    const SIZE oldBase = BaseClientSize();
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const UINT nOldDpi = m_nDpi;
    const int nExtraWidth = MulDiv(std::max<int>(0, client.right - oldBase.cx), static_cast<int>(nDpi), static_cast<int>(nOldDpi));
    const int nExtraHeight = MulDiv(std::max<int>(0, client.bottom - oldBase.cy), static_cast<int>(nDpi), static_cast<int>(nOldDpi));
    m_nDpi = nDpi;
    for (const CControlTemplate& control : m_template.controls)
        SendMessageW(GetDlgItem(m_hWnd, control.nID), WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
    if (m_hFont)
        DeleteObject(m_hFont);
    m_hFont = hFont;
    SetWindowPos(m_hWnd, nullptr, suggested.left, suggested.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    FitToScreen(MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST), nBaseX, nBaseY, true);
    const SIZE base = BaseClientSize();
    SizeClientArea(base.cx + nExtraWidth, base.cy + nExtraHeight);
    MakeRingImages();
    for (const CControlTemplate& control : m_template.controls) {
        if (control.nKind == CONTROL_LISTVIEW) {
            HWND hList = GetDlgItem(m_hWnd, control.nID);
            SendMessageW(hList, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_hRingImages));
            SetColumnWidths(hList);
        }
    }
    --m_nQuiet;

    // Tooltips as wide as the new screen allows; the path lines drawn again,
    // which elides each path anew to its line's new width.
    SetToolTipWidth(MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST));
    InvalidateRect(m_hWnd, nullptr, TRUE);
    LoadIcons();
    // The dialog draws its picture anew for the control's new size; until
    // then the one it has is scaled to cover the control.
    TellSize();
}

void CWin32DialogHost::FitToScreen(HMONITOR hMonitor, int nBaseX, int nBaseY, bool bPlaceAll)
{
    MONITORINFO monitorInfo{};
    monitorInfo.cbSize = sizeof monitorInfo;
    int nPictureTrim = m_nPictureTrim, nListTrim = m_nListTrim;
    if (GetMonitorInfoW(hMonitor, &monitorInfo)) {
        const RECT frame = WindowAroundClient(m_hWnd, 0, 0, m_nDpi);
        ScreenTrims(m_template, nBaseY, frame.bottom - frame.top, monitorInfo.rcWork.bottom - monitorInfo.rcWork.top,
                    nPictureTrim, nListTrim);
    }
    if (nPictureTrim == m_nPictureTrim && nListTrim == m_nListTrim && nBaseX == m_nBaseX && nBaseY == m_nBaseY
        && !bPlaceAll)
        return;
    m_nPictureTrim = nPictureTrim;
    m_nListTrim = nListTrim;
    m_nBaseX = nBaseX;
    m_nBaseY = nBaseY;
    const SIZE base = BaseClientSize();
    SizeClientArea(base.cx, base.cy);
}

SIZE CWin32DialogHost::BaseClientSize() const
{
    return {MulDiv(m_template.cx, m_nBaseX, 4), MulDiv(m_template.cy - m_nPictureTrim - m_nListTrim, m_nBaseY, 8)};
}

void CWin32DialogHost::SizeClientArea(int cx, int cy)
{
    const SIZE base = BaseClientSize();
    const RECT window = WindowAroundClient(m_hWnd, std::max<int>(cx, base.cx), std::max<int>(cy, base.cy), m_nDpi);
    SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left, window.bottom - window.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // No WM_SIZE when the size stays: the controls are placed all the same
    // (the dialog units may have changed).
    RECT client{};
    GetClientRect(m_hWnd, &client);
    PlaceControls(client.right, client.bottom);
}

void CWin32DialogHost::PlaceControls(int cx, int cy)
{
    const SIZE base = BaseClientSize();
    HDWP hPlaces = BeginDeferWindowPos(static_cast<int>(m_template.controls.size()));
    std::vector<HWND> resized;
    for (const CControlTemplate& control : m_template.controls) {
        HWND hControl = GetDlgItem(m_hWnd, control.nID);
        if (!hControl)
            continue;
        // As the dialog manager places a control: position and size each
        // in pixels of their own.
        const RECT units = ControlUnits(m_template, control, m_nPictureTrim, m_nListTrim);
        const CControlRect at{MulDiv(units.left, m_nBaseX, 4), MulDiv(units.top, m_nBaseY, 8),
                              MulDiv(units.right - units.left, m_nBaseX, 4),
                              MulDiv(units.bottom - units.top, m_nBaseY, 8)};
        const CControlRect place = ResizeControl(control, at, cx - base.cx, cy - base.cy);
        RECT now{};
        GetWindowRect(hControl, &now);
        if (now.right - now.left != place.cx || now.bottom - now.top != place.cy)
            resized.push_back(hControl);
        const UINT nFlags = SWP_NOZORDER | SWP_NOACTIVATE;
        if (hPlaces)
            hPlaces = DeferWindowPos(hPlaces, hControl, nullptr, place.x, place.y, place.cx, place.cy, nFlags);
        else
            SetWindowPos(hControl, nullptr, place.x, place.y, place.cx, place.cy, nFlags);
    }
    if (hPlaces)
        EndDeferWindowPos(hPlaces);
    // What draws itself to its width (the picture, elided lines, the list's
    // last column) is drawn anew.
    for (HWND hControl : resized) {
        const int nID = GetDlgCtrlID(hControl);
        for (const CControlTemplate& control : m_template.controls) {
            if (control.nID == nID && control.nKind == CONTROL_LISTVIEW)
                SendMessageW(hControl, LVM_SETCOLUMNWIDTH, std::size(kWaypointColumns) - 1, LVSCW_AUTOSIZE_USEHEADER);
        }
        InvalidateRect(hControl, nullptr, TRUE);
    }
    PlaceBatchViews();
}

void CWin32DialogHost::TellSize()
{
    if (!m_bStarted || m_nQuiet > 0 || !m_hWnd)
        return;
    RECT client{};
    GetClientRect(m_hWnd, &client);
    m_dlg.OnSize(client.right, client.bottom);
}

void CWin32DialogHost::CentreOnScreen()
{
    MONITORINFO monitorInfo{};
    monitorInfo.cbSize = sizeof monitorInfo;
    if (!GetMonitorInfoW(MonitorUnderMouse(), &monitorInfo))
        return;
    const RECT& work = monitorInfo.rcWork;
    RECT window{};
    GetWindowRect(m_hWnd, &window);
    const int cx = window.right - window.left;
    const int cy = window.bottom - window.top;
    const int x = work.left + (work.right - work.left - cx) / 2;
    const int y = work.top + (work.bottom - work.top - cy) / 2;
    SetWindowPos(m_hWnd, nullptr, x < work.left ? work.left : x, y < work.top ? work.top : y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWin32DialogHost::LoadIcons()
{
    if (!m_hWnd || !m_nIconID)
        return;
    const UINT nDpi = m_nDpi;
    const int nBig = MulDiv(32, static_cast<int>(nDpi), USER_DEFAULT_SCREEN_DPI);
    const int nSmall = MulDiv(16, static_cast<int>(nDpi), USER_DEFAULT_SCREEN_DPI);
    HICON hBig = static_cast<HICON>(
        LoadImageW(m_hInstance, MAKEINTRESOURCEW(m_nIconID), IMAGE_ICON, nBig, nBig, LR_DEFAULTCOLOR));
    HICON hSmall = static_cast<HICON>(
        LoadImageW(m_hInstance, MAKEINTRESOURCEW(m_nIconID), IMAGE_ICON, nSmall, nSmall, LR_DEFAULTCOLOR));
    SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(hBig));
    SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(hSmall));
    if (m_hIconBig)
        DestroyIcon(m_hIconBig);
    if (m_hIconSmall)
        DestroyIcon(m_hIconSmall);
    m_hIconBig = hBig;
    m_hIconSmall = hSmall;
}

void CWin32DialogHost::SetControlText(int nID, const std::string& strText)
{
    SetDlgItemTextW(m_hWnd, nID, Widen(strText).c_str());
}

std::string CWin32DialogHost::GetControlText(int nID) const
{
    HWND hControl = GetDlgItem(m_hWnd, nID);
    if (!hControl)
        return {};
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hControl)), L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(hControl, text.data(), static_cast<int>(text.size() + 1))));
    return Narrow(text);
}

void CWin32DialogHost::SetIcon(int nIconID)
{
    m_nIconID = nIconID;
    LoadIcons();
}

void CWin32DialogHost::EnableControl(int nID, bool bEnable)
{
    if (const HWND hControl = GetDlgItem(m_hWnd, nID))
        EnableWindow(hControl, bEnable);
}

void CWin32DialogHost::DragAcceptFiles()
{
    ::DragAcceptFiles(m_hWnd, TRUE);
}

void CWin32DialogHost::EndDialog(int nResult)
{
    ::EndDialog(m_hWnd, nResult);
}

void CWin32DialogHost::PostTask(std::function<void()> fnTask)
{
    const std::lock_guard<std::mutex> lock(m_taskMutex);
    m_tasks.push_back(std::move(fnTask));
    PostMessageW(m_hWnd, kRunTaskMessage, 0, 0);
}

int CDialog::DoModal()
{
    const CDialogTemplate* pTemplate = FindDialogTemplate(GetTemplateID());
    if (!pTemplate)
        return -1;
    CWin32DialogHost host(*this, *pTemplate, GetModuleHandleW(nullptr));
    return host.DoModal();
}

void CWin32DialogHost::SetClientSize(int nWidth, int nHeight)
{
    if (!m_hWnd || !IsResizable(m_template) || !m_nBaseX)
        return;
    // Never larger than the work area of the screen it opens on.
    MONITORINFO monitorInfo{};
    monitorInfo.cbSize = sizeof monitorInfo;
    if (GetMonitorInfoW(MonitorUnderMouse(), &monitorInfo)) {
        const RECT frame = WindowAroundClient(m_hWnd, 0, 0, m_nDpi);
        nWidth = std::min<int>(nWidth, monitorInfo.rcWork.right - monitorInfo.rcWork.left - (frame.right - frame.left));
        nHeight = std::min<int>(nHeight, monitorInfo.rcWork.bottom - monitorInfo.rcWork.top - (frame.bottom - frame.top));
    }
    SizeClientArea(nWidth, nHeight);
}
