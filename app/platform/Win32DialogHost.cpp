// The Win32 host's window: the modal dialog and its messages (buttons,
// dropped files, tooltips, the note lines' colour, a change of DPI), its
// icons and its place on the screen. The template it is built from, the file
// dialogs, the settings and the route picture have files of their own
// (Win32DialogTemplate.cpp, Win32FileDialogs.cpp, Win32Settings.cpp,
// Win32RoutePicture.cpp).

#include "app/platform/Win32DialogHost.h"

#include <commctrl.h>
#include <shellapi.h>

#include "app/platform/Win32DialogControls.h"

namespace {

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
        // Note lines in a quieter colour than the text, still easy to read;
        // read-only edits ask here too.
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

    // Every control where the template puts it, in the new font.
    for (const CControlTemplate& control : m_template.controls) {
        HWND hControl = GetDlgItem(m_hWnd, control.nID);
        SetWindowPos(hControl, nullptr, MulDiv(control.x, nBaseX, 4), MulDiv(control.y, nBaseY, 8),
                     MulDiv(control.cx, nBaseX, 4), MulDiv(control.cy, nBaseY, 8), SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(hControl, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
    }
    if (m_hFont)
        DeleteObject(m_hFont);
    m_hFont = hFont;

    // The window where the system suggests, around the template's client area.
    const RECT window = WindowRectForClient(m_hWnd, MulDiv(m_template.cx, nBaseX, 4), MulDiv(m_template.cy, nBaseY, 8), nDpi);
    SetWindowPos(m_hWnd, nullptr, suggested.left, suggested.top, window.right - window.left, window.bottom - window.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);

    // Tooltips as wide as the new screen allows; the path lines drawn again,
    // which elides each path anew to its line's new width.
    SetToolTipWidth(MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST));
    InvalidateRect(m_hWnd, nullptr, TRUE);
    LoadIcons();
}

void CWin32DialogHost::CentreOnScreen()
{
    // The screen the mouse is on: where the user just started the program.
    POINT cursor{};
    GetCursorPos(&cursor);
    MONITORINFO monitorInfo{};
    monitorInfo.cbSize = sizeof monitorInfo;
    if (!GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY), &monitorInfo))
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

int CDialog::DoModal()
{
    const CDialogTemplate* pTemplate = FindDialogTemplate(GetTemplateID());
    if (!pTemplate)
        return -1;
    CWin32DialogHost host(*this, *pTemplate, GetModuleHandleW(nullptr));
    return host.DoModal();
}
