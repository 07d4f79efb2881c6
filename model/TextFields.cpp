#include "model/TextFields.h"

std::vector<std::string> SplitFields(std::string_view text, char delimiter)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(delimiter, start);
        if (end == std::string_view::npos) {
            fields.emplace_back(text.substr(start));
            break;
        }
        fields.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

std::string& TrimWhitespace(std::string& text)
{
    constexpr const char* kBlanks = " \t\n\r";
    std::size_t last = text.find_last_not_of(kBlanks);
    if (last == std::string::npos) {
        text.clear();
        return text;
    }
    text.erase(last + 1);
    text.erase(0, text.find_first_not_of(kBlanks));
    return text;
}
