#pragma once

#include <cstddef>
#include <string_view>

// The length of the well-formed UTF-8 sequence of two to four bytes at the
// start of text; 0 when there is none: ASCII, a stray continuation byte, a
// sequence cut short, an overlong form, a UTF-16 surrogate, a value past
// U+10FFFF, or empty text.
//   "\xC2\xB0 27'" -> 2     "\xE2\x80\xAE" -> 3     "\xF0\x9F\x9B\xA9" -> 4
//   "A" -> 0     "\xB0" -> 0     "\xE2\x82" -> 0     "\xC0\xAF" -> 0     "\xED\xA0\x80" -> 0
std::size_t Utf8SequenceLength(std::string_view text);
