#pragma once

#include <string_view>

// Number conversions shared by the readers. They read a number at the start
// of text the way the C library's strtod/strtol do in the "C" locale, but
// independently of the process locale: "." is always the decimal point and a
// comma ends a number. Leading white space is skipped; text that holds no
// number gives 0. "inf", "nan" and hexadecimal forms are not numbers here.

// Optional sign, digits with an optional "." and fraction, optional exponent:
// "47.449889" -> 47.449889, " -1e2x" -> -100, "47,5" -> 47, "abc" -> 0.
// Beyond a double's range as strtod: "1e400" -> infinity, while a number too
// small, such as "1e-400" or "0." with 400 zeros and a 1, gives 0 (or the
// nearest subnormal), keeping its sign.
double ParseDecimal(std::string_view text);

// Optional sign and decimal digits: "01" -> 1, "+1" -> 1, "1.5" -> 1, "A" -> 0.
// Values beyond the range of long saturate.
long ParseInteger(std::string_view text);

// Whether text is a plain decimal, as the planners and X-Plane 11/12 write
// coordinates: an optional sign, then digits with an optional point and
// fraction, or a point and digits. No exponent, no comma, no blanks:
// "-122.311778" and ".5" are, "1e2", "47,5" and "" are not.
bool IsPlainDecimal(std::string_view text);

