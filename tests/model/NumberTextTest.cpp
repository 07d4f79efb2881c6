#include <gtest/gtest.h>

#include <cmath>

#include "TestFiles.h"
#include "model/NumberText.h"

namespace {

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
        EXPECT_EQ(ParseDecimal(row.text), row.expected);
    }
}

TEST(ParseDecimal, NegativeZeroKeepsItsSign)
{
    EXPECT_TRUE(std::signbit(ParseDecimal("-0.0")));
}

TEST(ParseDecimal, OutOfRangeGivesInfinityOrZero)
{
    EXPECT_EQ(ParseDecimal("1e999"), HUGE_VAL);
    EXPECT_EQ(ParseDecimal("-1e999"), -HUGE_VAL);
    EXPECT_EQ(ParseDecimal("1e-999"), 0.0);
}

TEST(ParseDecimal, IgnoresACommaDecimalLocale)
{
    CCommaDecimalLocale locale;
    if (!locale.Active())
        GTEST_SKIP() << "de_DE.UTF-8 locale not installed (scripts/install-deps generates it)";
    EXPECT_EQ(ParseDecimal("47.5"), 47.5);
    EXPECT_EQ(ParseDecimal("47,5"), 47.0);
}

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
