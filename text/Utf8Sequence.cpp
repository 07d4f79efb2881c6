/*
 * Takes the length from the lead byte, then checks the bytes after it, which may be indexed only
 * once text is known to hold them.
 */
#include "text/Utf8Sequence.h"

std::size_t Utf8SequenceLength(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    // C0, C1 and F5 upwards start no well-formed sequence, so they get 0 as ASCII does.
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
    // E0 9F BF would decode to U+07FF, which fits in two bytes.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F))
        return 0;
    return nLength;
}
