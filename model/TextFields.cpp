/*
 * Splits text into fields at a delimiter and trims blanks in place. The splitter that returns a
 * vector passes a new one to the overload that refills the caller's.
 */
#include "model/TextFields.h"

#include <algorithm>

std::vector<std::string> SplitFields(std::string_view text, char delimiter)
{
    std::vector<std::string> fields;
    SplitFields(text, delimiter, fields);
    return fields;
}

// text must not view into fields, whose strings are overwritten while it is read.
void SplitFields(std::string_view text, char delimiter, std::vector<std::string>& fields)
{
    // Assigning over the fields of the last call keeps their storage.
    std::size_t nFields = 0;
    auto add = [&](std::string_view field) {
        if (nFields < fields.size())
            fields[nFields].assign(field);
        else
            fields.emplace_back(field);
        ++nFields;
    };
    std::size_t start = 0;
    // A delimiter at the very end adds no field, inner ones can: "a,,b," gives "a", "" and "b".
    while (start < text.size()) {
        const std::size_t end = text.find(delimiter, start);
        if (end == std::string_view::npos) {
            add(text.substr(start));
            break;
        }
        add(text.substr(start, end - start));
        start = end + 1;
    }
    // Drops what a longer earlier call left behind.
    fields.resize(nFields);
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
