/*
 * Turns UTF-8 text into UTF-16 bytes, decoding one character at a time and writing it as one or
 * two 16-bit units.
 */
#pragma once

#include <string>
#include <string_view>

// utf8 (well-formed) saved as UTF-16: little-endian unless bBigEndian, with
// its byte-order mark unless !bMark. Characters past U+FFFF become surrogate
// pairs.
inline std::string Utf16(std::string_view utf8, bool bBigEndian = false, bool bMark = true)
{
    std::string bytes;
    // Shifts pick the bytes, so the machine's own byte order does not matter.
    auto unit = [&](char32_t value) {
        const char high = static_cast<char>(value >> 8);
        const char low = static_cast<char>(value & 0xFF);
        bytes += bBigEndian ? std::string{high, low} : std::string{low, high};
    };
    if (bMark)
        unit(0xFEFF);
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t nLength = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // Keeps the lead byte's payload bits: for C3 A9 the mask is 0x1F, leaving 3, and the next
        // byte makes it 0xE9.
        char32_t codePoint = nLength == 1 ? lead : lead & (0xFF >> (nLength + 1));
        for (std::size_t k = 1; k < nLength; ++k)
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += nLength;
        if (codePoint >= 0x10000) {
            // U+1F600 leaves 0xF600 after the subtraction, giving the units D83D and DE00.
            unit(0xD800 + ((codePoint - 0x10000) >> 10));
            unit(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        } else {
            unit(codePoint);
        }
    }
    return bytes;
}
