#pragma once

#include <string>
#include <string_view>

// Why text cannot stand in an FP file, or empty when it can. XML 1.0 holds
// no C0 control character other than tab, LF and CR, not even as a
// reference, and an identifier holds no line break either; nor does it hold
// U+FFFE, U+FFFF, a UTF-16 surrogate written as UTF-8, or a code point past
// U+10FFFF. Other bytes above 0x7F, well-formed UTF-8 or not, can stand.
//   "K\x01SEA"      -> holds the control character \x01, which an FP file cannot hold
//   "A\nB"          -> holds the control character \x0A, which an FP file cannot hold
//   "A\xEF\xBF\xBE" -> holds U+FFFE, which an FP file cannot hold
//   "A\xED\xA0\x80" -> holds the surrogate U+D800 written as UTF-8, which an FP file cannot hold
//   "\xF4\x90\x80\x80" -> holds U+110000, past the last code point U+10FFFF, which an FP file cannot hold
std::string ControlCharacterProblem(std::string_view text);
