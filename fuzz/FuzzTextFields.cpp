// SplitFields and TrimWhitespace on arbitrary text. The fields joined with
// the delimiter give the text back (less one delimiter at the very end), and
// trimming removes blanks at the ends only.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/TextFields.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char chDelimiter = static_cast<char>(data[0]);
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::string joined;
    const auto fields = SplitFields(text, chDelimiter);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            joined.push_back(chDelimiter);
        joined += fields[i];
    }
    std::string_view expected = text;
    if (!expected.empty() && expected.back() == chDelimiter)
        expected.remove_suffix(1);
    if (joined != expected)
        std::abort();

    std::string trimmed(text);
    TrimWhitespace(trimmed);
    if (!trimmed.empty() && (IsBlank(trimmed.front()) || IsBlank(trimmed.back())))
        std::abort();
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos ? !trimmed.empty() : text.substr(start, trimmed.size()) != trimmed)
        std::abort();
    for (std::size_t i = start == std::string_view::npos ? 0 : start + trimmed.size(); i < text.size(); ++i) {
        if (!IsBlank(text[i]))
            std::abort();
    }
    return 0;
}
