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

// The screen the mouse is on: where the user just started the program.
HMONITOR MonitorUnderMouse()
{
    POINT cursor{};
    GetCursorPos(&cursor);
    return MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY);
}

// The lowest the route picture gets to let the dialog fit its screen, in
// dialog units.
constexpr int kMinPictureHeight = 40;

// How many dialog units to take off the picture's height so that the window,
// nFrameHeight pixels higher than its client area, fits a work area
// nWorkHeight pixels high with dialog units nBaseY pixels high; 0 when it fits
// as the template has it. Never more than leaves the picture kMinPictureHeight
// high: below that the window stays too high rather than showing no route.
int PictureTrim(const CDialogTemplate& dlgTemplate, int nBaseY, int nFrameHeight, int nWorkHeight)
{
    const auto picture = std::find_if(dlgTemplate.controls.begin(), dlgTemplate.controls.end(),
                                      [](const CControlTemplate& control) { return control.nKind == CONTROL_PICTURE; });
    if (picture == dlgTemplate.controls.end() || nBaseY <= 0)
        return 0;
    const int nFitting = (nWorkHeight - nFrameHeight) * 8 / nBaseY;
    return std::clamp(dlgTemplate.cy - nFitting, 0, std::max(0, picture->cy - kMinPictureHeight));
}

// Where a control goes, in dialog units: the template's place, with the
// picture nTrim shorter and what lies below it nTrim higher up.
RECT ControlUnits(const CDialogTemplate& dlgTemplate, const CControlTemplate& control, int nTrim)
{
    RECT rect{control.x, control.y, control.x + control.cx, control.y + control.cy};
    if (!nTrim)
        return rect;
    for (const CControlTemplate& picture : dlgTemplate.controls) {
        if (picture.nKind != CONTROL_PICTURE)
            continue;
        if (&control == &picture) {
            rect.bottom -= nTrim;
        } else if (control.y >= picture.y + picture.cy) {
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
    FitToScreen(MonitorUnderMouse(), base.right, base.bottom);
    for (const CControlTemplate& control : m_template.controls) {
        if (control.nKind == CONTROL_LNOTE)
            MakeNoteLine(GetDlgItem(m_hWnd, control.nID));
    }
    CreateToolTips();
    m_dlg.AttachHost(this);
    const bool bDefaultFocus = m_dlg.OnInitDialog();
    CentreOnScreen();
    // TRUE: the dialog manager gives the focus to the first tab stop.
    return bDefaultFocus ? TRUE : FALSE;
}

INT_PTR CWin32DialogHost::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_COMMAND:
        // Button clicks, and IDOK or IDCANCEL from Enter, Escape and the close box.
        if (HIWORD(wParam) == BN_CLICKED && m_dlg.OnCommand(LOWORD(wParam)))
            return TRUE;
        return FALSE;

    case WM_DROPFILES: {
        const auto hDrop = reinterpret_cast<HDROP>(wParam);
        std::wstring path(DragQueryFileW(hDrop, 0, nullptr, 0), L'\0');
        if (!path.empty())
            DragQueryFileW(hDrop, 0, path.data(), static_cast<UINT>(path.size() + 1));
        DragFinish(hDrop);
        // The first dropped item, when it is a file.
        const DWORD nAttributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
        if (nAttributes != INVALID_FILE_ATTRIBUTES && !(nAttributes & FILE_ATTRIBUTE_DIRECTORY))
            m_dlg.OnDropFiles(Narrow(path));
        return TRUE;
    }

    case WM_NOTIFY: {
        auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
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
        // Note lines in a quieter colour than the text, still easy to read.
        const int nID = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
        for (const CControlTemplate& control : m_template.controls) {
            if (control.nID != nID || control.nKind != CONTROL_LNOTE)
                continue;
            const auto hDC = reinterpret_cast<HDC>(wParam);
            SetTextColor(hDC, QuietTextColour());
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
    m_nDpi = nDpi;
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

    // Every control in the new font, where the template puts it, and the
    // window where the system suggests, around the template's client area:
    // with a picture as high as the new screen leaves.
    for (const CControlTemplate& control : m_template.controls)
        SendMessageW(GetDlgItem(m_hWnd, control.nID), WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
    if (m_hFont)
        DeleteObject(m_hFont);
    m_hFont = hFont;
    SetWindowPos(m_hWnd, nullptr, suggested.left, suggested.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    FitToScreen(MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST), nBaseX, nBaseY, true);

    // Tooltips as wide as the new screen allows; the path lines drawn again,
    // which elides each path anew to its line's new width.
    SetToolTipWidth(MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST));
    InvalidateRect(m_hWnd, nullptr, TRUE);
    LoadIcons();
    // The dialog draws its picture anew for the control's new size; until
    // then the one it has is scaled to cover the control.
    RECT client{};
    GetClientRect(m_hWnd, &client);
    m_dlg.OnSize(client.right, client.bottom);
}

void CWin32DialogHost::FitToScreen(HMONITOR hMonitor, int nBaseX, int nBaseY, bool bPlaceAll)
{
    MONITORINFO monitorInfo{};
    monitorInfo.cbSize = sizeof monitorInfo;
    int nTrim = m_nPictureTrim;
    if (GetMonitorInfoW(hMonitor, &monitorInfo)) {
        const RECT frame = WindowRectForClient(m_hWnd, 0, 0, m_nDpi);
        nTrim = PictureTrim(m_template, nBaseY, frame.bottom - frame.top,
                            monitorInfo.rcWork.bottom - monitorInfo.rcWork.top);
    }
    if (nTrim == m_nPictureTrim && !bPlaceAll)
        return;
    m_nPictureTrim = nTrim;

    for (const CControlTemplate& control : m_template.controls) {
        const RECT units = ControlUnits(m_template, control, m_nPictureTrim);
        SetWindowPos(GetDlgItem(m_hWnd, control.nID), nullptr, MulDiv(units.left, nBaseX, 4),
                     MulDiv(units.top, nBaseY, 8), MulDiv(units.right - units.left, nBaseX, 4),
                     MulDiv(units.bottom - units.top, nBaseY, 8), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    const RECT window = WindowRectForClient(m_hWnd, MulDiv(m_template.cx, nBaseX, 4),
                                            MulDiv(m_template.cy - m_nPictureTrim, nBaseY, 8), m_nDpi);
    SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left, window.bottom - window.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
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

// The waypoint list, its mark on the picture and the remembered size are not
// shown on Windows yet: the list-view control follows.
void CWin32DialogHost::SetWaypointRows(int, const std::vector<CWaypointRow>&)
{
}

void CWin32DialogHost::SetRouteMark(int, int)
{
}

void CWin32DialogHost::SetClientSize(int, int)
{
}
