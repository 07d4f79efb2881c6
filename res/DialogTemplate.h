#pragma once

#include <span>

#include "res/resource.h"

// Dialog templates: what a window-system host builds a dialog from. Positions
// and sizes are in dialog units: a quarter of the dialog font's average
// character width across, an eighth of its height down.

enum ControlKind {
    CONTROL_DEFPUSHBUTTON,  // push button that Enter presses; tab stop
    CONTROL_PUSHBUTTON,     // push button; tab stop
    CONTROL_LTEXT,          // one line of left-aligned static text; no tab stop
    CONTROL_LNOTE,          // one line of left-aligned secondary text, drawn quieter than
                            // CONTROL_LTEXT (the grey of disabled text); too long for the line,
                            // it loses its end to "..." and the whole text is its tooltip; no
                            // tab stop
    CONTROL_PICTURE,        // a picture the dialog hands over (the route); no tab stop
};

// Style bits of a text line. <windows.h> defines this one as a macro of the
// same value, with the same meaning to its static controls.
#ifndef SS_PATHELLIPSIS
inline constexpr unsigned SS_PATHELLIPSIS = 0x8000;  // a path too long for the line loses folders from
                                                     // its middle, keeping the file name; the whole
                                                     // path is the tooltip
#endif

struct CControlTemplate {
    int nID;
    ControlKind nKind;
    const char* pszText;  // a button's "&" marks its Alt shortcut, the next letter, shown underlined
    int x, y, cx, cy;
    unsigned nStyle = 0;
};

// A fixed-size dialog with a caption and a close box, centred on the screen,
// with an entry of its own in the taskbar. The controls are listed in tab order.
struct CDialogTemplate {
    int nID;
    const char* pszCaption;
    const char* pszFontFace;
    int nPointSize;
    int cx, cy;  // client area
    std::span<const CControlTemplate> controls;
};

inline constexpr CControlTemplate g_routemillControls[] = {
    {IDOK,             CONTROL_DEFPUSHBUTTON, "E&xit",        243, 99, 170, 14},
    {IDC_INPUT_FILE,   CONTROL_PUSHBUTTON,    "&Input File",    7,  7,  50, 14},
    {IDC_OUTPUT_FILE,  CONTROL_PUSHBUTTON,    "&Output File",   7, 55,  50, 14},
    {IDC_INPUT_PATH,   CONTROL_LTEXT,         "",              83, 10, 330,  8, SS_PATHELLIPSIS},
    {IDC_OUTPUT_PATH,  CONTROL_LTEXT,         "",              83, 58, 330,  8, SS_PATHELLIPSIS},
    {IDC_CONVERT,      CONTROL_PUSHBUTTON,    "&Convert",       7, 99, 170, 14},
    {IDC_INPUT_STATUS, CONTROL_LTEXT,         "",               7, 31, 406,  8},
    {IDC_RESULT,       CONTROL_LTEXT,         "",               7, 79, 406,  8},
    // Why the line above says what it says, when it reports a problem.
    {IDC_INPUT_REASON, CONTROL_LNOTE,         "",               7, 41, 406,  8},
    {IDC_RESULT_REASON, CONTROL_LNOTE,        "",               7, 88, 406,  8},
    // The route of the chosen input, its summary line and its warnings.
    {IDC_ROUTE_PICTURE, CONTROL_PICTURE,      "",               7, 120, 406, 108},
    {IDC_ROUTE_SUMMARY, CONTROL_LTEXT,        "",               7, 231, 406,  8},
    {IDC_ROUTE_FINDINGS, CONTROL_LTEXT,       "",               7, 241, 406, 16},
};

inline constexpr CDialogTemplate g_routemillDialog = {
    IDD_ROUTEMILL_DIALOG, "Routemill", "MS Shell Dlg", 8, 420, 262, g_routemillControls,
};

// The template with id nID; nullptr when there is none.
inline const CDialogTemplate* FindDialogTemplate(int nID)
{
    return nID == g_routemillDialog.nID ? &g_routemillDialog : nullptr;
}
