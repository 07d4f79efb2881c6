#pragma once

#include <string>
#include <string_view>

// Text fit for a one-line message on a terminal, without quotes around it:
// printable ASCII and well-formed UTF-8 as they are, control bytes (ESC too)
// and other bytes as \xNN, characters that a terminal acts on or that hide or
// reorder text (C1 controls, bidi controls, zero-width characters, the
// byte-order mark) as \uNNNN, and text beyond nMaxBytes cut off with "..."
// (a UTF-8 sequence is never cut in two):
//   N47\xB0 26'  -> N47\xB0 26'     KSEA\tX -> KSEA\x09X
//   \x1B[31mX   -> \x1B[31mX       U+202E X -> \u202EX
std::string EscapeText(std::string_view text, std::size_t nMaxBytes = 60);

// The same in double quotes, as a reason shows a value:
//   N47\xB0 26'  -> "N47\xB0 26'"     ABCDEFGH (nMaxBytes 5) -> "ABCDE..."
std::string QuoteText(std::string_view text, std::size_t nMaxBytes = 60);
