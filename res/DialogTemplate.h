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
    CONTROL_PICTURE,        // a picture the dialog hands over (the route), read by screen readers
                            // as an image; pszText is said in it while it has none; no tab stop
    CONTROL_LISTVIEW,       // a table of rows under column headings (the waypoints), read by
                            // screen readers as a table named by pszText; one row may be
                            // selected; tab stop
};

// Style bits of a text line. <windows.h> defines this one as a macro of the
// same value, with the same meaning to its static controls.
#ifndef SS_PATHELLIPSIS
inline constexpr unsigned SS_PATHELLIPSIS = 0x8000;  // a path too long for the line loses folders from
                                                     // its middle, keeping the file name; the whole
                                                     // path is the tooltip
#endif

// How a control follows a window made larger than its template: the shares,
// in percent of the extra width and height, by which it moves right and
// down and grows wider and taller. All 0: it keeps its place and its size.
struct CControlResize {
    int nMoveX = 0, nMoveY = 0, nGrowX = 0, nGrowY = 0;
};

struct CControlTemplate {
    int nID;
    ControlKind nKind;
    const char* pszText;  // a button's "&" marks its Alt shortcut, the next letter, shown underlined;
                          // a list's accessible name
    int x, y, cx, cy;
    unsigned nStyle = 0;
    CControlResize resize = {};
};

// A rectangle in pixels.
struct CControlRect {
    int x, y, cx, cy;
};

// Where control lies in a window nExtraWidth x nExtraHeight pixels larger than
// its template, at being its place at the template's size: each share of the
// extra rounded down, so that two controls that split the room (50 and 50)
// never overlap. Negative extras count as 0: the window is never smaller.
inline CControlRect ResizeControl(const CControlTemplate& control, CControlRect at, int nExtraWidth, int nExtraHeight)
{
    const int nWidth = nExtraWidth > 0 ? nExtraWidth : 0;
    const int nHeight = nExtraHeight > 0 ? nExtraHeight : 0;
    const CControlResize& share = control.resize;
    return {at.x + nWidth * share.nMoveX / 100, at.y + nHeight * share.nMoveY / 100,
            at.cx + nWidth * share.nGrowX / 100, at.cy + nHeight * share.nGrowY / 100};
}

// A dialog with a caption and a close box, centred on the screen, with an
// entry of its own in the taskbar: of fixed size, unless a control has a
// resize rule; then the window may be made larger (never smaller) than its
// template and the controls follow their rules. The controls are listed in
// tab order.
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
    // The file just written, shown in the desktop's file manager.
    {IDC_SHOW_FOLDER,  CONTROL_PUSHBUTTON,    "Show in &Folder", 180, 99, 60, 14},
    {IDC_INPUT_STATUS, CONTROL_LTEXT,         "",               7, 31, 406,  8},
    {IDC_RESULT,       CONTROL_LTEXT,         "",               7, 79, 406,  8},
    // Why the line above says what it says, when it reports a problem.
    {IDC_INPUT_REASON, CONTROL_LNOTE,         "",               7, 41, 406,  8},
    {IDC_RESULT_REASON, CONTROL_LNOTE,        "",               7, 88, 406,  8},
    // The route of the chosen input, its summary line and its warnings.
    // The picture and the list share the room a larger window gives.
    {IDC_ROUTE_PICTURE, CONTROL_PICTURE,      "Choose or drop a flight plan",          7, 120, 406, 108, 0, {0, 0, 100, 50}},
    {IDC_ROUTE_SUMMARY, CONTROL_LTEXT,        "",               7, 231, 406,  8, 0, {0, 50, 100, 0}},
    {IDC_ROUTE_FINDINGS, CONTROL_LTEXT,       "",               7, 241, 406, 16, 0, {0, 50, 100, 0}},
    // The waypoints read, one row each.
    {IDC_WAYPOINT_LIST, CONTROL_LISTVIEW,     "Waypoints",      7, 260, 406, 80, 0, {0, 50, 100, 50}},
    // Which navigation data places the points of a plan without coordinates.
    {IDC_NAVDATA_TEXT,  CONTROL_LNOTE,        "",               7, 348, 328,  8, 0, {0, 100, 100, 0}},
    {IDC_NAVDATA,       CONTROL_PUSHBUTTON,   "&Navigation Data...", 339, 345, 74, 14, 0, {100, 100, 0, 0}},
};

inline constexpr CDialogTemplate g_routemillDialog = {
    IDD_ROUTEMILL_DIALOG, "Routemill", "MS Shell Dlg", 8, 420, 366, g_routemillControls,
};

// True when a window on dlgTemplate may be resized.
inline bool IsResizable(const CDialogTemplate& dlgTemplate)
{
    for (const CControlTemplate& control : dlgTemplate.controls) {
        const CControlResize& share = control.resize;
        if (share.nMoveX || share.nMoveY || share.nGrowX || share.nGrowY)
            return true;
    }
    return false;
}

// The template with id nID; nullptr when there is none.
inline const CDialogTemplate* FindDialogTemplate(int nID)
{
    return nID == g_routemillDialog.nID ? &g_routemillDialog : nullptr;
}
