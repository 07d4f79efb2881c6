// The Win32 host's dialog template: the dialog's controls written as the
// in-memory extended template (DLGTEMPLATEEX) that the dialog manager builds
// the window from, in the system's message font.

#include "app/win32/Win32DialogHost.h"

#include <commctrl.h>

#include "app/win32/Win32DialogControls.h"

namespace {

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
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;

// The predefined window class of a control, as the template names it.
WORD ControlClass(const CControlTemplate& control)
{
    switch (control.nKind) {
    case CONTROL_DEFPUSHBUTTON:
    case CONTROL_PUSHBUTTON:
        return kButtonClass;
    case CONTROL_LNOTE:
        return kEditClass;
    case CONTROL_LTEXT:
    case CONTROL_PICTURE:
    case CONTROL_LISTVIEW:  // named by its class name, not by an atom
        break;
    }
    return kStaticClass;
}

// Dots per inch of the system (of the primary screen when the process started).
int SystemDpi()
{
    HDC hDC = GetDC(nullptr);
    const int nDpi = GetDeviceCaps(hDC, LOGPIXELSY);
    ReleaseDC(nullptr, hDC);
    return nDpi > 0 ? nDpi : USER_DEFAULT_SCREEN_DPI;
}

}  // namespace

DWORD CWin32DialogHost::ControlStyle(const CControlTemplate& control)
{
    switch (control.nKind) {
    case CONTROL_DEFPUSHBUTTON:
        return WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
    case CONTROL_PUSHBUTTON:
        return WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    case CONTROL_PICTURE:
        return WS_CHILD | WS_VISIBLE | SS_OWNERDRAW;
    case CONTROL_LNOTE:
        // Its text can be selected and copied; no frame, no tab stop.
        return WS_CHILD | WS_VISIBLE | WS_GROUP | ES_LEFT | ES_READONLY | ES_AUTOHSCROLL;
    case CONTROL_LISTVIEW:
        // A table under its column headings, one row at a time selected, the
        // rows asked for as they show (a plan may have 100,000 waypoints).
        return WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS
               | LVS_OWNERDATA;
    case CONTROL_LTEXT:
        break;
    }
    // A text line shows its text as it is: "&" in a file name is no mnemonic.
    DWORD nStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX;
    if (control.nStyle & SS_PATHELLIPSIS)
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

std::vector<WORD> CWin32DialogHost::BuildTemplate(const CDialogTemplate& dlgTemplate, const CFont& font)
{
    CTemplateWriter writer;
    // DLGTEMPLATEEX: at (0, 0), centred once the window exists.
    writer.Word(1);       // dlgVer
    writer.Word(0xFFFF);  // signature
    writer.Dword(0);      // helpID
    writer.Dword(WS_EX_APPWINDOW);
    // A window that may grow has a sizing border and a maximize box.
    writer.Dword(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT
                 | (IsResizable(dlgTemplate) ? WS_THICKFRAME | WS_MAXIMIZEBOX : 0));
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
        writer.Dword(control.nKind == CONTROL_LISTVIEW ? WS_EX_CLIENTEDGE : 0);
        writer.Dword(ControlStyle(control));
        writer.Short(control.x);
        writer.Short(control.y);
        writer.Short(control.cx);
        writer.Short(control.cy);
        writer.Dword(static_cast<DWORD>(control.nID));
        if (control.nKind == CONTROL_LISTVIEW) {
            writer.String(WC_LISTVIEWW);
        } else {
            writer.Word(0xFFFF);
            writer.Word(ControlClass(control));
        }
        // A list's text is its accessible name, never shown.
        writer.String(Widen(control.pszText));
        writer.Word(0);  // no creation data
    }
    return writer.Take();
}
