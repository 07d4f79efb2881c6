// What the dialog's template and its window agree on about the controls of
// the Win32 host.

#pragma once

#include "res/DialogTemplate.h"

// A line that shows its whole text as a tooltip: a note line, or a path line
// that leaves folders out of the middle of a long path.
inline bool IsTooltipLine(const CControlTemplate& control)
{
    return control.nKind == CONTROL_LNOTE || (control.nKind == CONTROL_LTEXT && (control.nStyle & SS_PATHELLIPSIS));
}
