#include "model/TextFields.h"

#include <algorithm>

namespace {

// Length of the well-formed UTF-8 sequence of two to four bytes at the start
// of text; 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t nLength = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (nLength == 0 || text.size() < nLength)
        return 0;
    for (std::size_t i = 1; i < nLength; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 0;
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    const auto second = static_cast<unsigned char>(text[1]);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F))
        return 0;
    return nLength;
}

// The code point of a well-formed UTF-8 sequence of nLength bytes.
char32_t DecodeUtf8(std::string_view sequence, std::size_t nLength)
{
    constexpr unsigned char kLeadMasks[] = {0, 0, 0x1F, 0x0F, 0x07};
    char32_t codePoint = static_cast<unsigned char>(sequence[0]) & kLeadMasks[nLength];
    for (std::size_t i = 1; i < nLength; ++i)
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3F);
    return codePoint;
}

// Characters a terminal acts on or that hide or reorder the text around
// them: C1 controls (U+009B starts a terminal command like ESC [), bidi
// marks, embeddings, overrides and isolates, zero-width characters, line and
// paragraph separators, and the byte-order mark.
bool IsHiddenOrControl(char32_t codePoint)
{
    return (codePoint >= 0x80 && codePoint <= 0x9F) || codePoint == 0xAD || codePoint == 0x61C ||
           (codePoint >= 0x200B && codePoint <= 0x200F) || (codePoint >= 0x2028 && codePoint <= 0x202E) ||
           (codePoint >= 0x2060 && codePoint <= 0x206F) || codePoint == 0xFEFF ||
           (codePoint >= 0xFFF9 && codePoint <= 0xFFFB);
}

constexpr const char* kHexDigits = "0123456789ABCDEF";

}  // namespace

std::vector<std::string> SplitFields(std::string_view text, char delimiter)
{
    std::vector<std::string> fields;
    SplitFields(text, delimiter, fields);
    return fields;
}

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
    while (start < text.size()) {
        const std::size_t end = text.find(delimiter, start);
        if (end == std::string_view::npos) {
            add(text.substr(start));
            break;
        }
        add(text.substr(start, end - start));
        start = end + 1;
    }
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

std::string QuoteText(std::string_view text, std::size_t nMaxBytes)
{
    std::string quoted = "\"";
    std::size_t i = 0;
    while (i < text.size() && i < nMaxBytes) {
        const auto ch = static_cast<unsigned char>(text[i]);
        if (ch >= 0x20 && ch < 0x7F) {
            quoted.push_back(text[i++]);
            continue;
        }
        const std::size_t nSequence = ch >= 0x80 ? Utf8SequenceLength(text.substr(i)) : 0;
        if (nSequence > 0 && i + nSequence <= nMaxBytes) {
            const char32_t codePoint = DecodeUtf8(text.substr(i), nSequence);
            if (IsHiddenOrControl(codePoint)) {
                quoted += "\\u";
                for (int shift = 12; shift >= 0; shift -= 4)
                    quoted.push_back(kHexDigits[(codePoint >> shift) & 0x0F]);
            } else {
                quoted.append(text.substr(i, nSequence));
            }
            i += nSequence;
            continue;
        }
        if (nSequence > 0)
            break;  // a sequence that would be cut in two
        quoted += "\\x";
        quoted.push_back(kHexDigits[ch >> 4]);
        quoted.push_back(kHexDigits[ch & 0x0F]);
        ++i;
    }
    if (i < text.size())
        quoted += "...";
    quoted.push_back('"');
    return quoted;
}

std::string ControlCharacterProblem(std::string_view text)
{
    for (const char ch : text) {
        if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') {
            const std::string quoted = QuoteText(std::string_view(&ch, 1));
            return "holds the control character " + quoted.substr(1, quoted.size() - 2) +
                   ", which an FP file cannot hold";
        }
    }
    return {};
}
