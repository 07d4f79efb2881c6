#include "readers/ControlCharacterProblem.h"

#include <cstdint>
#include <cstdio>

#include "text/QuoteText.h"
#include "text/Utf8Sequence.h"

namespace {

constexpr char kCannotHold[] = ", which an FP file cannot hold";

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// "U+D800", "U+110000".
std::string CodePointText(std::uint32_t nCodePoint)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(nCodePoint));
    return text;
}

// The code point of a sequence at the start of text that UTF-8 forbids but
// that decodes all the same: a surrogate (ED A0 80 to ED BF BF) or a value
// past U+10FFFF (F4 90 80 80 and up, and the old five- and six-byte forms);
// 0 when text starts with none of these. *pnLength is its length.
std::uint32_t ForbiddenSequence(std::string_view text, std::size_t* pnLength)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t nLength = 0;
    std::uint32_t nCodePoint = 0;
    if (lead == 0xED)
        nLength = 3, nCodePoint = lead & 0x0F;
    else if (lead >= 0xF4 && lead <= 0xF7)
        nLength = 4, nCodePoint = lead & 0x07;
    else if (lead >= 0xF8 && lead <= 0xFB)
        nLength = 5, nCodePoint = lead & 0x03;
    else if (lead == 0xFC || lead == 0xFD)
        nLength = 6, nCodePoint = lead & 0x01;
    if (nLength == 0 || text.size() < nLength)
        return 0;
    for (std::size_t i = 1; i < nLength; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!IsContinuation(byte))
            return 0;
        nCodePoint = (nCodePoint << 6) | (byte & 0x3F);
    }
    const bool bSurrogate = nCodePoint >= 0xD800 && nCodePoint <= 0xDFFF;
    if (!bSurrogate && nCodePoint <= 0x10FFFF)
        return 0;  // a well-formed or an overlong sequence: neither is decoded as a character here
    *pnLength = nLength;
    return nCodePoint;
}

}  // namespace

std::string ControlCharacterProblem(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const char ch = text[i];
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 && ch != '\t')
            return "holds the control character " + EscapeText(std::string_view(&ch, 1)) + kCannotHold;
        if (byte < 0x80) {
            ++i;
            continue;
        }
        const std::string_view rest = text.substr(i);
        if (const std::size_t nLength = Utf8SequenceLength(rest); nLength != 0) {
            // EF BF BE and EF BF BF: U+FFFE and U+FFFF, which XML excludes.
            if (nLength == 3 && rest[0] == '\xEF' && rest[1] == '\xBF' && (rest[2] == '\xBE' || rest[2] == '\xBF'))
                return std::string("holds ") + (rest[2] == '\xBE' ? "U+FFFE" : "U+FFFF") + kCannotHold;
            i += nLength;
            continue;
        }
        std::size_t nLength = 0;
        if (const std::uint32_t nCodePoint = ForbiddenSequence(rest, &nLength); nLength != 0) {
            if (nCodePoint <= 0xDFFF)
                return "holds the surrogate " + CodePointText(nCodePoint) + " written as UTF-8" + kCannotHold;
            return "holds " + CodePointText(nCodePoint) + ", past the last code point U+10FFFF" + kCannotHold;
        }
        ++i;  // a byte that is no UTF-8 stays as it is
    }
    return {};
}
