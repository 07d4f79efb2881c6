/*
 * Runs tables of texts through ParseDecimal and ParseInteger and compares the results exactly,
 * with no tolerance. Ordinary texts are checked against literals, texts at or beyond a double's
 * range against the C library's own conversion in the C locale, and two texts are read again under
 * a comma-decimal locale. A text without a number is expected to give 0, so a caller cannot tell
 * "abc" from "0" by the value.
 */
#include <gtest/gtest.h>

#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <string>

#include "TestFiles.h"
#include "model/NumberText.h"

namespace {

// The longest start of the text that forms a number counts, and whatever follows it is ignored. An
// exponent belongs to the number only when it has digits: "1.5e2x" reads as 150, but "2e" stops
// before the e and reads as 2.
TEST(ParseDecimal, ReadsTheNumberAtTheStart)
{
    struct Row {
        const char* name;
        const char* text;
        double expected;
    };
    const Row rows[] = {
        {"plain", "47.449889", 47.449889},
        {"negative", "-122.311778", -122.311778},
        {"plus sign", "+000083.00", 83.0},
        {"leading white space", " \t\n26.99'", 26.99},
        {"stops at a marker", "47* 26.99'", 47.0},
        {"stops at the UTF-8 degree sign", "47\xC2\xB0", 47.0},
        {"comma ends the number", "47,5", 47.0},
        {"exponent", "1.5e2x", 150.0},
        {"exponent without digits is not read", "2e", 2.0},
        {"fraction without integer part", ".5", 0.5},
        {"trailing point", "5.", 5.0},
        {"no number", "abc", 0.0},
        {"empty", "", 0.0},
        {"lone point", ".", 0.0},
        {"lone sign", "-", 0.0},
        {"two signs", "+-5", 0.0},
        {"inf is not a number", "inf", 0.0},
        {"nan is not a number", "nan", 0.0},
        {"hexadecimal stops after the 0", "0x1A", 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An exact comparison, so a result one bit away from the literal fails the row.
        EXPECT_EQ(ParseDecimal(row.text), row.expected);
    }
}

// -0.0 == 0.0 holds, so a comparison of values would miss a lost sign; only signbit shows it.
TEST(ParseDecimal, NegativeZeroKeepsItsSign)
{
    EXPECT_TRUE(std::signbit(ParseDecimal("-0.0")));
}

// Numbers beyond a double's range: infinity above it; below it 0, or the
// subnormal that the C library's conversion gives. Whether a number is huge or
// tiny shows in its digits, not only in the sign of its exponent.
TEST(ParseDecimal, OutOfRangeReadsAsTheCLibraryReadsIt)
{
    // With these zeros, "0." + zeros400 + "1" is 1e-401, too small for a double. The same text
    // with e300 is 1e-101 and with e+400 is 0.1, both in range, so a reader may not settle on 0
    // from the fraction alone, nor on infinity from the exponent alone.
    const std::string zeros400(400, '0');
    // About 1.78e399 as an integer. With e-5 it is still about 1.78e394, so a negative exponent
    // does not make it finite, while the same digits after a point are just 0.178.
    const std::string digits400 = "1" + std::string(399, '7');
    struct Row {
        const char* name;
        std::string text;
    };
    const Row rows[] = {
        {"long fraction of zeros", "0." + zeros400 + "1"},
        {"negative long fraction of zeros", "-0." + zeros400 + "1"},
        {"long fraction of zeros brought into range by the exponent", "0." + zeros400 + "1e300"},
        {"long fraction of zeros with a larger exponent", "0." + zeros400 + "1e+400"},
        {"tiny by its exponent", "1e-400"},
        {"negative tiny by its exponent", "-1e-400"},
        {"huge by its exponent", "1e400"},
        {"negative huge by its exponent", "-1e400"},
        {"400-digit integer", digits400},
        {"negative 400-digit integer", "-" + digits400},
        {"400-digit integer with a negative exponent", digits400 + "e-5"},
        {"400-digit fraction", "." + digits400},
        {"long integer part with an exponent below it", "1" + zeros400 + ".5e-700"},
        {"exponent beyond any integer", "1e99999999999999999999999"},
        {"negative exponent beyond any integer", "1e-99999999999999999999999"},
        {"long fraction of zeros with an exponent beyond any integer", "0." + zeros400 + "1e99999999999999999999999"},
        {"below half the smallest subnormal", "2e-324"},
        {"rounds to the smallest subnormal", "3e-324"},
        {"the smallest subnormal", "4.9406564584124654e-324"},
        {"just above the largest double, rounding to it", "1.7976931348623158e308"},
        {"rounding beyond the largest double", "1.7976931348623159e308"},
    };
#ifdef _WIN32
    // mingw-w64's own strtod, which rounds correctly (msvcrt's does not), in
    // the C locale the tests run in.
    const auto strtodClassic = [](const char* text) { return std::strtod(text, nullptr); };
#else
    // A locale object of its own keeps the expected values independent of the process's locale. It
    // is used by every row, so it may be freed only after the loop.
    const locale_t classic = ::newlocale(LC_ALL_MASK, "C", nullptr);
    ASSERT_NE(classic, nullptr);
    const auto strtodClassic = [classic](const char* text) { return ::strtod_l(text, nullptr, classic); };
#endif
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const double expected = strtodClassic(row.text.c_str());
        const double value = ParseDecimal(row.text);
        EXPECT_EQ(value, expected);
        // Needed beside the comparison above: "-1e-400" may come out as -0.0, which equals 0.0
        // even when the sign is lost.
        EXPECT_EQ(std::signbit(value), std::signbit(expected));
    }
#ifndef _WIN32
    ::freelocale(classic);
#endif
}

TEST(ParseDecimal, IgnoresACommaDecimalLocale)
{
    CCommaDecimalLocale locale;
    if (!locale.Active())
        GTEST_SKIP() << "de_DE.UTF-8 locale not installed (scripts/install-deps generates it)";
    EXPECT_EQ(ParseDecimal("47.5"), 47.5);
    // The comma ends the number even where the locale uses it as the decimal point: 47, not 47.5.
    EXPECT_EQ(ParseDecimal("47,5"), 47.0);
}

// Reading stops at the first character that is not a digit, so "1.5" gives 1 without rounding.
// Values beyond a long stop at LONG_MAX or LONG_MIN instead of wrapping; the two texts for this
// exceed even a 64-bit long.
TEST(ParseInteger, ReadsSignAndDigits)
{
    struct Row {
        const char* name;
        const char* text;
        long expected;
    };
    const Row rows[] = {
        {"plain", "1", 1},
        {"leading zero", "01", 1},
        {"plus sign", "+1", 1},
        {"fraction ignored", "1.5", 1},
        {"negative", "-28", -28},
        {"leading blanks", "  11", 11},
        {"letter", "A", 0},
        {"empty", "", 0},
        {"overflow saturates", "99999999999999999999999", LONG_MAX},
        {"underflow saturates", "-99999999999999999999999", LONG_MIN},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ParseInteger(row.text), row.expected);
    }
}

}  // namespace
