// What the dialog's template and its window agree on about the controls of
// the Win32 host.

#pragma once

#include <windows.h>

#include "res/DialogTemplate.h"

// A line that shows its whole text as a tooltip: a note line, or a path line
// that leaves folders out of the middle of a long path.
inline bool IsTooltipLine(const CControlTemplate& control)
{
    return control.nKind == CONTROL_LNOTE || (control.nKind == CONTROL_LTEXT && (control.nStyle & SS_PATHELLIPSIS));
}

// Note lines: Win32NoteLine.cpp.

// The grey of disabled text, taken towards the text colour as far as it must
// be to read at 4.5:1 on the dialog's face. In a high-contrast theme, which
// keeps GrayText for what is disabled, the dialog's text colour itself
// (ButtonText, the colour that goes with the face the lines stand on).
COLORREF QuietTextColour(bool bHighContrast);

// The colour warnings are drawn in on the dialog's face (WarningColour,
// app/Contrast.h, beside ButtonText): a red that reads at 4.5:1.
COLORREF WarningTextColour();

// Whether hLine's text starts with a warning line ("Warning: ..."), which
// the dialog draws in WarningTextColour.
bool ShowsWarning(HWND hLine);

// Whether a high-contrast theme is on (SPI_GETHIGHCONTRAST).
bool IsHighContrast();

// Makes the read-only edit hLine of a note line look and behave as one: its
// text where a static line's would be, ending in "..." when too long while
// the line does not have the focus.
void MakeNoteLine(HWND hLine);
