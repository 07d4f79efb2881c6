#include "text/QuoteText.h"

#include "text/Utf8Sequence.h"

namespace {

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

// Appends text to escaped as EscapeText gives it.
void AppendEscapedText(std::string& escaped, std::string_view text, std::size_t nMaxBytes)
{
    std::size_t i = 0;
    while (i < text.size() && i < nMaxBytes) {
        const auto ch = static_cast<unsigned char>(text[i]);
        if (ch >= 0x20 && ch < 0x7F) {
            escaped.push_back(text[i++]);
            continue;
        }
        const std::size_t nSequence = ch >= 0x80 ? Utf8SequenceLength(text.substr(i)) : 0;
        if (nSequence > 0 && i + nSequence <= nMaxBytes) {
            const char32_t codePoint = DecodeUtf8(text.substr(i), nSequence);
            if (IsHiddenOrControl(codePoint)) {
                escaped += "\\u";
                for (int shift = 12; shift >= 0; shift -= 4)
                    escaped.push_back(kHexDigits[(codePoint >> shift) & 0x0F]);
            } else {
                escaped.append(text.substr(i, nSequence));
            }
            i += nSequence;
            continue;
        }
        if (nSequence > 0)
            break;  // a sequence that would be cut in two
        escaped += "\\x";
        escaped.push_back(kHexDigits[ch >> 4]);
        escaped.push_back(kHexDigits[ch & 0x0F]);
        ++i;
    }
    if (i < text.size())
        escaped += "...";
}

}  // namespace

std::string EscapeText(std::string_view text, std::size_t nMaxBytes)
{
    std::string escaped;
    AppendEscapedText(escaped, text, nMaxBytes);
    return escaped;
}

std::string QuoteText(std::string_view text, std::size_t nMaxBytes)
{
    std::string quoted = "\"";
    AppendEscapedText(quoted, text, nMaxBytes);
    quoted.push_back('"');
    return quoted;
}
