// The note lines of the Win32 host (CONTROL_LNOTE): read-only edit controls
// without a frame, which look like the text lines around them but let their
// text be selected and copied (mouse, Ctrl+C, the context menu). They are no
// tab stop. Read-only edits ask their dialog for colours as static lines do
// (WM_CTLCOLORSTATIC), and the dialog answers with QuietTextColour. While a
// line does not have the focus it is drawn here, so that a text too long for
// it ends in "..." as a static line's would; with the focus the edit draws
// itself, and the caret scrolls the whole text through.

#include "app/win32/Win32DialogControls.h"

#include <commctrl.h>

#include <string>
#include <string_view>

#include "app/Contrast.h"

namespace {

double Contrast(COLORREF a, COLORREF b)
{
    return ContrastRatio(RgbColourOfBytes(GetRValue(a), GetGValue(a), GetBValue(a)),
                         RgbColourOfBytes(GetRValue(b), GetGValue(b), GetBValue(b)));
}

// The line's text with its end left out where it does not fit, at the place
// where the edit itself puts its first letter.
void PaintElided(HWND hLine, HDC hDC)
{
    RECT client{};
    GetClientRect(hLine, &client);
    auto hBrush = reinterpret_cast<HBRUSH>(
        SendMessageW(GetParent(hLine), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hDC), reinterpret_cast<LPARAM>(hLine)));
    FillRect(hDC, &client, hBrush ? hBrush : GetSysColorBrush(COLOR_BTNFACE));

    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hLine)), L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(hLine, text.data(), static_cast<int>(text.size() + 1))));
    if (text.empty())
        return;
    const LRESULT nFirst = SendMessageW(hLine, EM_POSFROMCHAR, 0, 0);
    const LRESULT nMargins = SendMessageW(hLine, EM_GETMARGINS, 0, 0);
    RECT area = client;
    if (nFirst != -1) {
        area.left = static_cast<short>(LOWORD(nFirst));
        area.top = static_cast<short>(HIWORD(nFirst));
    }
    area.right -= HIWORD(nMargins);
    HGDIOBJ hOldFont = SelectObject(hDC, reinterpret_cast<HFONT>(SendMessageW(hLine, WM_GETFONT, 0, 0)));
    SetBkMode(hDC, TRANSPARENT);
    DrawTextW(hDC, text.c_str(), static_cast<int>(text.size()), &area,
              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(hDC, hOldFont);
}

LRESULT CALLBACK NoteLineProc(HWND hLine, UINT nMessage, WPARAM wParam, LPARAM lParam, UINT_PTR nID, DWORD_PTR)
{
    switch (nMessage) {
    case WM_PAINT: {
        if (GetFocus() == hLine)
            break;
        PAINTSTRUCT paint{};
        HDC hDC = BeginPaint(hLine, &paint);
        PaintElided(hLine, hDC);
        EndPaint(hLine, &paint);
        return 0;
    }

    case WM_PRINTCLIENT:
        if (GetFocus() == hLine)
            break;
        PaintElided(hLine, reinterpret_cast<HDC>(wParam));
        return 0;

    case WM_SETFONT: {
        // The text starts where a static line's does, whatever margins the
        // edit takes from its new font.
        const LRESULT nResult = DefSubclassProc(hLine, nMessage, wParam, lParam);
        SendMessageW(hLine, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(0, 0));
        return nResult;
    }

    case WM_SETFOCUS:
        InvalidateRect(hLine, nullptr, TRUE);
        break;

    case WM_KILLFOCUS: {
        // Back to the start of the text, drawn elided.
        const LRESULT nResult = DefSubclassProc(hLine, nMessage, wParam, lParam);
        SendMessageW(hLine, EM_SETSEL, 0, 0);
        SendMessageW(hLine, EM_SCROLLCARET, 0, 0);
        InvalidateRect(hLine, nullptr, TRUE);
        return nResult;
    }

    case WM_NCDESTROY:
        RemoveWindowSubclass(hLine, NoteLineProc, nID);
        break;

    default:
        break;
    }
    return DefSubclassProc(hLine, nMessage, wParam, lParam);
}

}  // namespace

bool IsHighContrast()
{
    HIGHCONTRASTW highContrast{};
    highContrast.cbSize = sizeof highContrast;
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof highContrast, &highContrast, 0)
        && (highContrast.dwFlags & HCF_HIGHCONTRASTON);
}

COLORREF QuietTextColour(bool bHighContrast)
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    // A reason is no disabled text: a high-contrast theme gives it the text colour.
    if (bHighContrast)
        return text;
    for (int nStep = 0; nStep <= 20; ++nStep) {
        const auto mix = [&](BYTE a, BYTE b) { return static_cast<BYTE>(a + (b - a) * nStep / 20); };
        const COLORREF colour = RGB(mix(GetRValue(grey), GetRValue(text)), mix(GetGValue(grey), GetGValue(text)),
                                    mix(GetBValue(grey), GetBValue(text)));
        if (Contrast(colour, face) >= kMinTextContrast)
            return colour;
    }
    return text;
}

COLORREF WarningTextColour()
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    const CRgbColour colour = WarningColour(RgbColourOfBytes(GetRValue(face), GetGValue(face), GetBValue(face)),
                                            RgbColourOfBytes(GetRValue(text), GetGValue(text), GetBValue(text)));
    const auto byte = [](double d) { return static_cast<BYTE>(d * 255 + 0.5); };
    return RGB(byte(colour.dRed), byte(colour.dGreen), byte(colour.dBlue));
}

bool ShowsWarning(HWND hLine)
{
    wchar_t start[9] = {};
    GetWindowTextW(hLine, start, 9);
    std::string ascii;
    for (const wchar_t ch : std::wstring_view(start))
        ascii += ch < 0x80 ? static_cast<char>(ch) : '?';
    return IsWarningLine(ascii);
}

void MakeNoteLine(HWND hLine)
{
    if (!hLine)
        return;
    SetWindowSubclass(hLine, NoteLineProc, 0, 0);
    SendMessageW(hLine, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(0, 0));
}
