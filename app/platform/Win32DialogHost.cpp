#include "app/platform/Win32DialogHost.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Runs the first task that PostTask queued.
constexpr UINT kRunTaskMessage = WM_APP + 1;

// Where the settings are kept: a key for each section under this one.
constexpr wchar_t kSettingsKey[] = L"Software\\Routemill";

std::wstring SettingsKey(const std::string& strSection)
{
    return std::wstring(kSettingsKey) + L"\\" + Widen(strSection);
}

bool IsTooltipLine(const CControlTemplate& control)
{
    return control.nKind == CONTROL_LNOTE || (control.nKind == CONTROL_LTEXT && (control.nStyle & SS_PATHELLIPSIS));
}

double Luminance(COLORREF colour)
{
    const auto linear = [](BYTE n) {
        const double d = n / 255.0;
        return d <= 0.04045 ? d / 12.92 : std::pow((d + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(GetRValue(colour)) + 0.7152 * linear(GetGValue(colour)) + 0.0722 * linear(GetBValue(colour));
}

double Contrast(COLORREF a, COLORREF b)
{
    const double dA = Luminance(a), dB = Luminance(b);
    return (std::max(dA, dB) + 0.05) / (std::min(dA, dB) + 0.05);
}

// The grey of disabled text, taken towards the text colour as far as it must
// be to read at 4.5:1 on the dialog's face (high-contrast themes included).
COLORREF QuietTextColour()
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    for (int nStep = 0; nStep <= 20; ++nStep) {
        const auto mix = [&](BYTE a, BYTE b) { return static_cast<BYTE>(a + (b - a) * nStep / 20); };
        const COLORREF colour = RGB(mix(GetRValue(grey), GetRValue(text)), mix(GetGValue(grey), GetGValue(text)),
                                    mix(GetBValue(grey), GetBValue(text)));
        if (Contrast(colour, face) >= 4.5)
            return colour;
    }
    return text;
}

bool IsFolder(const std::wstring& path)
{
    const DWORD nAttributes = GetFileAttributesW(path.c_str());
    return nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Owns one reference to a COM object.
template <class T>
class CComRef {
public:
    CComRef() = default;
    ~CComRef()
    {
        if (m_p)
            m_p->Release();
    }
    CComRef(const CComRef&) = delete;
    CComRef& operator=(const CComRef&) = delete;

    T* operator->() const { return m_p; }
    T* Get() const { return m_p; }
    T** operator&() { return &m_p; }

private:
    T* m_p = nullptr;
};

// Lets the file dialog open in folder, when it is one.
void SetDialogFolder(IFileDialog& dialog, const std::wstring& folder)
{
    if (folder.empty() || !IsFolder(folder))
        return;
    CComRef<IShellItem> item;
    if (SUCCEEDED(SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(&item))))
        dialog.SetFolder(item.Get());
}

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

// The words of an extended dialog template, as the dialog manager reads them.
class CTemplateWriter {
public:
    void Word(unsigned nValue) { m_words.push_back(static_cast<WORD>(nValue)); }
    void Dword(DWORD nValue)
    {
        Word(nValue & 0xFFFF);
        Word(nValue >> 16);
    }
    void Short(int nValue) { Word(static_cast<WORD>(static_cast<short>(nValue))); }
    void String(const std::wstring& text)
    {
        m_words.insert(m_words.end(), text.begin(), text.end());
        Word(0);
    }
    // Each control starts on a DWORD boundary.
    void AlignDword()
    {
        if (m_words.size() % 2)
            Word(0);
    }
    std::vector<WORD> Take() { return std::move(m_words); }

private:
    std::vector<WORD> m_words;
};

constexpr WORD kButtonClass = 0x0080;
constexpr WORD kStaticClass = 0x0082;

// Dots per inch of the system (of the primary screen when the process started).
int SystemDpi()
{
    HDC hDC = GetDC(nullptr);
    const int nDpi = GetDeviceCaps(hDC, LOGPIXELSY);
    ReleaseDC(nullptr, hDC);
    return nDpi > 0 ? nDpi : USER_DEFAULT_SCREEN_DPI;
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

DWORD CWin32DialogHost::ControlStyle(const CControlTemplate& control)
{
    switch (control.nKind) {
    case CONTROL_DEFPUSHBUTTON:
        return WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
    case CONTROL_PUSHBUTTON:
        return WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    case CONTROL_PICTURE:
        return WS_CHILD | WS_VISIBLE | SS_OWNERDRAW;
    case CONTROL_LTEXT:
    case CONTROL_LNOTE:
        break;
    }
    // A text line shows its text as it is: "&" in a file name is no mnemonic.
    DWORD nStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX;
    if (control.nKind == CONTROL_LNOTE)
        nStyle |= SS_ENDELLIPSIS;
    else if (control.nStyle & SS_PATHELLIPSIS)
        nStyle |= SS_PATHELLIPSIS;
    // A line with a tooltip takes the mouse.
    if (IsTooltipLine(control))
        nStyle |= SS_NOTIFY;
    return nStyle;
}

CWin32DialogHost::CFont CWin32DialogHost::MessageFont(const CDialogTemplate& dlgTemplate)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)
        || !metrics.lfMessageFont.lfFaceName[0] || !metrics.lfMessageFont.lfHeight)
        return {Widen(dlgTemplate.pszFontFace), dlgTemplate.nPointSize};
    const LOGFONTW& logFont = metrics.lfMessageFont;
    // A height below 0 is the character height, above 0 the cell's: points
    // are the character height.
    const int nPointSize = MulDiv(logFont.lfHeight < 0 ? -logFont.lfHeight : logFont.lfHeight, 72, SystemDpi());
    return {logFont.lfFaceName, nPointSize > 0 ? nPointSize : dlgTemplate.nPointSize,
            logFont.lfWeight ? static_cast<int>(logFont.lfWeight) : FW_NORMAL, logFont.lfItalic != 0, logFont.lfCharSet};
}

std::string CWin32DialogHost::FilterLabel(const CFileFilter& filter)
{
    const size_t nOpen = filter.strName.find('(');
    if (nOpen == std::string::npos)
        return filter.strName;
    std::string strPatterns = filter.strPatterns;
    for (char& c : strPatterns) {
        if (c == ';')
            c = ' ';
    }
    return filter.strName.substr(0, nOpen + 1) + strPatterns + ")";
}

std::vector<WORD> CWin32DialogHost::BuildTemplate(const CDialogTemplate& dlgTemplate, const CFont& font)
{
    CTemplateWriter writer;
    // DLGTEMPLATEEX: at (0, 0), centred once the window exists.
    writer.Word(1);       // dlgVer
    writer.Word(0xFFFF);  // signature
    writer.Dword(0);      // helpID
    writer.Dword(WS_EX_APPWINDOW);
    writer.Dword(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
    writer.Word(static_cast<unsigned>(dlgTemplate.controls.size()));
    writer.Short(0);
    writer.Short(0);
    writer.Short(dlgTemplate.cx);
    writer.Short(dlgTemplate.cy);
    writer.Word(0);  // no menu
    writer.Word(0);  // the dialog window class
    writer.String(Widen(dlgTemplate.pszCaption));
    writer.Word(static_cast<unsigned>(font.nPointSize));
    writer.Word(static_cast<unsigned>(font.nWeight));
    writer.Word((font.nCharSet << 8) | (font.bItalic ? 1 : 0));  // italic; character set
    writer.String(font.face);

    // DLGITEMTEMPLATEEX, in tab order.
    for (const CControlTemplate& control : dlgTemplate.controls) {
        writer.AlignDword();
        writer.Dword(0);  // helpID
        writer.Dword(0);  // exStyle
        writer.Dword(ControlStyle(control));
        writer.Short(control.x);
        writer.Short(control.y);
        writer.Short(control.cx);
        writer.Short(control.cy);
        writer.Dword(static_cast<DWORD>(control.nID));
        writer.Word(0xFFFF);
        const bool bText = control.nKind != CONTROL_PUSHBUTTON && control.nKind != CONTROL_DEFPUSHBUTTON;
        writer.Word(bText ? kStaticClass : kButtonClass);
        writer.String(Widen(control.pszText));
        writer.Word(0);  // no creation data
    }
    return writer.Take();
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

bool CWin32DialogHost::ChooseFile(const CFileChoice& choice, std::string& strPath)
{
    CComRef<IFileDialog> dialog;
    if (FAILED(CoCreateInstance(choice.bOpenFileDialog ? CLSID_FileOpenDialog : CLSID_FileSaveDialog, nullptr,
                                CLSCTX_INPROC_SERVER, IID_IFileDialog, reinterpret_cast<void**>(&dialog))))
        return false;

    FILEOPENDIALOGOPTIONS nOptions = 0;
    dialog->GetOptions(&nOptions);
    nOptions |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR;
    if (choice.bOpenFileDialog)
        nOptions |= FOS_FILEMUSTEXIST;
    else if (choice.bOverwritePrompt)
        nOptions |= FOS_OVERWRITEPROMPT;
    else
        nOptions &= ~static_cast<FILEOPENDIALOGOPTIONS>(FOS_OVERWRITEPROMPT);
    dialog->SetOptions(nOptions);

    dialog->SetTitle(Widen(choice.strTitle).c_str());
    // Windows takes ";" between patterns, matches them without regard to
    // case, and "*.*" takes every file, also one without an extension.
    std::vector<std::wstring> filterTexts;
    for (const CFileFilter& filter : choice.filters) {
        filterTexts.push_back(Widen(FilterLabel(filter)));
        filterTexts.push_back(Widen(filter.strPatterns));
    }
    std::vector<COMDLG_FILTERSPEC> filters;
    for (size_t i = 0; i + 1 < filterTexts.size(); i += 2)
        filters.push_back({filterTexts[i].c_str(), filterTexts[i + 1].c_str()});
    if (!filters.empty()) {
        dialog->SetFileTypes(static_cast<UINT>(filters.size()), filters.data());
        dialog->SetFileTypeIndex(1);
    }
    std::wstring defaultExt = Widen(choice.strDefaultExt);
    if (!defaultExt.empty() && defaultExt.front() == L'.')
        defaultExt.erase(0, 1);
    if (!defaultExt.empty())
        dialog->SetDefaultExtension(defaultExt.c_str());
    SetDialogFolder(*dialog.Get(), Widen(choice.strInitialFolder));
    if (!choice.strFileName.empty())
        dialog->SetFileName(Widen(choice.strFileName).c_str());

    const HRESULT hShown = dialog->Show(m_hWnd);
    SetForegroundWindow(m_hWnd);  // the dialog keeps the focus, whatever the shell did
    if (FAILED(hShown))
        return false;  // cancelled
    CComRef<IShellItem> result;
    if (FAILED(dialog->GetResult(&result)))
        return false;
    PWSTR pszPath = nullptr;
    if (FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &pszPath)) || !pszPath)
        return false;
    const std::wstring path = pszPath;
    CoTaskMemFree(pszPath);
    if (path.empty())
        return false;
    strPath = Narrow(path);
    return true;
}

bool CWin32DialogHost::ConfirmOverwrite(const std::string& strTitle, const std::string& strPath)
{
    // The words of the save dialog's own question; No is the default.
    const std::wstring name = std::filesystem::path(Widen(strPath)).filename().native();
    const std::wstring text = name + L" already exists.\nDo you want to replace it?";
    const bool bYes =
        MessageBoxW(m_hWnd, text.c_str(), Widen(strTitle).c_str(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
    SetForegroundWindow(m_hWnd);
    return bYes;
}

std::string CWin32DialogHost::GetProfileString(const std::string& strSection, const std::string& strEntry) const
{
    const std::wstring key = SettingsKey(strSection);
    const std::wstring entry = Widen(strEntry);
    DWORD cbSize = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), entry.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &cbSize)
            != ERROR_SUCCESS
        || cbSize < sizeof(wchar_t))
        return {};
    std::wstring value(cbSize / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), entry.c_str(), RRF_RT_REG_SZ, nullptr, value.data(), &cbSize)
        != ERROR_SUCCESS)
        return {};
    value.resize(wcsnlen(value.c_str(), value.size()));
    return Narrow(value);
}

void CWin32DialogHost::WriteProfileString(const std::string& strSection, const std::string& strEntry,
                                          const std::string& strValue)
{
    HKEY hKey = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SettingsKey(strSection).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &hKey, nullptr)
        != ERROR_SUCCESS)
        return;
    const std::wstring value = Widen(strValue);
    RegSetValueExW(hKey, Widen(strEntry).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(hKey);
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
