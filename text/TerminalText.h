#pragma once

#include <string>
#include <string_view>

#include "text/QuoteText.h"

// A path or a reason as printed on a terminal: the bytes of text as they are,
// except what EscapeText escapes (control bytes such as ESC and
// BEL, bytes that are not UTF-8, C1 and bidi controls, zero-width characters),
// escaped the same way, so that no file name can move the cursor, retitle the
// window, clear the screen or hide text. Text escaped before stays as it is.
//   evil<ESC>]0;PWNED<BEL>.fms  ->  evil\x1B]0;PWNED\x07.fms
inline std::string TerminalText(std::string_view text)
{
    return EscapeText(text, text.size());
}
