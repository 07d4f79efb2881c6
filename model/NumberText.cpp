#include "model/NumberText.h"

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
    if (ec == std::errc::result_out_of_range) {
        // As strtod: overflow gives infinity, underflow gives zero. The sign of
        // the exponent tells which.
        std::string_view rest(first, static_cast<std::size_t>(ptr - first));
        std::size_t e = rest.find_first_of("eE");
        const bool bTiny = e != std::string_view::npos && e + 1 < rest.size() && rest[e + 1] == '-';
        dValue = bTiny ? 0.0 : HUGE_VAL;
    }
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
