#include "model/NumberText.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The C library's isspace in the "C" locale.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Skips leading white space and an optional sign; returns true for a minus.
bool SkipSpaceAndSign(std::string_view& text)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        bNegative = text[i] == '-';
        ++i;
    }
    text.remove_prefix(i);
    return bNegative;
}

// For the digits, fraction and exponent of a number that is not zero: true
// when its magnitude is below 1. Out of a double's range, that is the
// underflow side; from 1 up, the overflow side. The power of ten of the first
// significant digit decides, so "0.000...01" is tiny without any exponent and
// "1" with 400 zeros and "e-5" is huge despite a negative one.
bool IsBelowOne(std::string_view number)
{
    const std::size_t exponentStart = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, exponentStart);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t firstSignificant = mantissa.find_first_of("123456789");
    if (firstSignificant == std::string_view::npos)
        return true;  // all zeros: not out of range at all

    // Powers as they stand, before the exponent: 10^(point - 1) for the first
    // integer digit, 10^-1 for the first fraction digit.
    const long long nPower = firstSignificant < point ? static_cast<long long>(point - firstSignificant) - 1
                                                      : -static_cast<long long>(firstSignificant - point);

    // A written exponent too large for long long still decides by its sign.
    long long nExponent = 0;
    if (exponentStart != std::string_view::npos) {
        std::string_view exponent = number.substr(exponentStart + 1);
        const bool bNegativeExponent = !exponent.empty() && exponent[0] == '-';
        if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+'))
            exponent.remove_prefix(1);
        auto [ptr, ec] = std::from_chars(exponent.data(), exponent.data() + exponent.size(), nExponent);
        (void)ptr;
        if (ec == std::errc::result_out_of_range)
            return bNegativeExponent;
        if (bNegativeExponent)
            nExponent = -nExponent;
    }
    // The sum could leave long long only with an exponent near its limits.
    if (nExponent > 0 && nPower > 0 && nExponent > LLONG_MAX - nPower)
        return false;
    if (nExponent < 0 && nPower < 0 && nExponent < LLONG_MIN - nPower)
        return true;
    return nPower + nExponent < 0;
}

}  // namespace

double ParseDecimal(std::string_view text)
{
    const bool bNegative = SkipSpaceAndSign(text);

    // A number starts with a digit, or with "." and a digit.
    const bool bStartsNumber = !text.empty() &&
        (IsDigit(text[0]) || (text[0] == '.' && text.size() > 1 && IsDigit(text[1])));
    if (!bStartsNumber)
        return 0.0;

    double dValue = 0.0;
    const char* first = text.data();
    const char* last = first + text.size();
    auto [ptr, ec] = std::from_chars(first, last, dValue, std::chars_format::general);
    if (ec == std::errc::result_out_of_range)
        dValue = IsBelowOne(std::string_view(first, static_cast<std::size_t>(ptr - first))) ? 0.0 : HUGE_VAL;
    return bNegative ? -dValue : dValue;
}

long ParseInteger(std::string_view text)
{
    const bool bNegative = SkipSpaceAndSign(text);
    std::size_t digits = 0;
    while (digits < text.size() && IsDigit(text[digits]))
        ++digits;
    if (digits == 0)
        return 0;

    // Out-of-range values saturate, as strtol's do.
    unsigned long long uValue = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + digits, uValue);
    (void)ptr;
    if (ec == std::errc::result_out_of_range || uValue > static_cast<unsigned long long>(LONG_MAX) + 1)
        return bNegative ? LONG_MIN : LONG_MAX;
    if (bNegative)
        return uValue == static_cast<unsigned long long>(LONG_MAX) + 1 ? LONG_MIN : -static_cast<long>(uValue);
    return uValue > static_cast<unsigned long long>(LONG_MAX) ? LONG_MAX : static_cast<long>(uValue);
}

bool IsPlainDecimal(std::string_view text)
{
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        text.remove_prefix(1);
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() && fraction.empty())
        return false;
    return std::all_of(whole.begin(), whole.end(), IsDigit) && std::all_of(fraction.begin(), fraction.end(), IsDigit);
}

