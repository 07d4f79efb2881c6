/*
 * Turns UTF-16 into UTF-8, either whole in memory or block by block behind a stream buffer. Both
 * ways share one unit decoder, which reports how many bytes it used, so the streaming side can
 * carry an unfinished unit or surrogate pair into its next block. A fault ends the text: the
 * in-memory call returns false, while the stream delivers what it decoded and then reports end of
 * file, so its reader must ask for the fault separately.
 */
#include "readers/Utf16Text.h"

#include <ios>
#include <utility>

#include "readers/InputFile.h"
#include "readers/Reason.h"

namespace {

void AppendUtf8(std::string& text, char32_t codePoint)
{
    // The lead byte tells the length and each later byte carries six bits: U+20AC becomes E2 82
    // AC.
    if (codePoint < 0x80) {
        text.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        text.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

std::string OddLengthReason(std::size_t nBytes)
{
    return "UTF-16 text that does not decode: an odd number of bytes (" + std::to_string(nBytes) + ")";
}

std::string UnpairedSurrogateReason(std::size_t nOffset)
{
    return "UTF-16 text that does not decode: an unpaired surrogate at byte " + std::to_string(nOffset);
}

// Decodes the UTF-16 units of bytes (without a mark) into utf8, up to the
// first fault or a unit cut off at the end. nConsumed is how many bytes were
// decoded; on a fault strReason says why, nOffset being the file offset of
// bytes[0].
bool DecodeUtf16Units(std::string_view bytes, bool bLittleEndian, bool bFinal, std::size_t nOffset, std::string& utf8,
                      std::size_t& nConsumed, std::string& strReason)
{
    auto unit = [&](std::size_t i) -> char32_t {
        // Through unsigned char, since a negative char would spread its sign bits over the other
        // byte.
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        return bLittleEndian ? b0 | (b1 << 8) : (b0 << 8) | b1;
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        char32_t codePoint = unit(i);
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
            // A high surrogate whose partner is in the next block waits for it.
            if (codePoint <= 0xDBFF && i + 3 >= bytes.size() && !bFinal)
                break;
            // A missing partner reads as 0, which fails the range check below like any wrong unit.
            const char32_t low = i + 3 < bytes.size() ? unit(i + 2) : 0;
            if (codePoint > 0xDBFF || low < 0xDC00 || low > 0xDFFF) {
                nConsumed = i;
                strReason = UnpairedSurrogateReason(nOffset + i);
                return false;
            }
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        AppendUtf8(utf8, codePoint);
    }
    nConsumed = i;
    return true;
}

}  // namespace

// The source must already stand just past its two-byte mark. The UTF-8 mark is the first get area,
// so nothing is read until it is used up.
CUtf16Decoder::CUtf16Decoder(std::istream& source, bool bLittleEndian)
    : m_source(source), m_bLittleEndian(bLittleEndian), m_text("\xEF\xBB\xBF")
{
    setg(m_text.data(), m_text.data(), m_text.data() + m_text.size());
}

CUtf16Decoder::int_type CUtf16Decoder::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    m_text.clear();
    // A block can yield no text, for instance when it holds just a high surrogate, and an empty
    // result would wrongly mean end of file.
    while (m_text.empty() && !m_bEnd)
        DecodeBlock();
    if (m_text.empty())
        return traits_type::eof();
    setg(m_text.data(), m_text.data(), m_text.data() + m_text.size());
    return traits_type::to_int_type(*gptr());
}

void CUtf16Decoder::DecodeBlock()
{
    const std::size_t nCarried = m_bytes.size();
    m_bytes.resize(nCarried + kReadBlock);
    m_source.read(m_bytes.data() + nCarried, static_cast<std::streamsize>(kReadBlock));
    // A short read at the end sets failbit too, so only badbit counts as an error.
    if (m_source.bad())
        throw std::ios_base::failure("read error");  // errno is the system's
    m_bytes.resize(nCarried + static_cast<std::size_t>(m_source.gcount()));
    const bool bFinal = m_source.eof();
    // The offset includes the mark, so this tests the length of the whole file. The last block is
    // then left undecoded.
    if (bFinal && (m_nOffset + m_bytes.size()) % 2 != 0)
        return Stop(OddLengthReason(m_nOffset + m_bytes.size()));

    std::size_t nConsumed = 0;
    std::string strReason;
    const bool bDecoded =
        DecodeUtf16Units(m_bytes, m_bLittleEndian, bFinal, m_nOffset, m_text, nConsumed, strReason);
    // Erasing and advancing together keep m_nOffset the file offset of m_bytes[0], on which
    // reported fault positions rest.
    m_bytes.erase(0, nConsumed);
    m_nOffset += nConsumed;
    if (!bDecoded)
        return Stop(strReason);
    m_bEnd = bFinal;
}

void CUtf16Decoder::Stop(std::string strReason)
{
    m_strFault = std::move(strReason);
    m_bEnd = true;
}

bool StartsWithUtf16Mark(std::string_view bytes)
{
    return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

bool DecodeUtf16(std::string_view bytes, std::string& utf8, std::string* pstrReason)
{
    if (!StartsWithUtf16Mark(bytes))
        return FailWithReason(pstrReason, "not UTF-16 text with a byte-order mark");
    // Tested first because the decoder leaves a trailing odd byte unconsumed without calling it a
    // fault.
    if (bytes.size() % 2 != 0)
        return FailWithReason(pstrReason, OddLengthReason(bytes.size()));
    utf8.assign("\xEF\xBB\xBF");
    // Enough for the worst case: a single unit needs at most three bytes, a surrogate pair four
    // for its two units.
    utf8.reserve(bytes.size() / 2 * 3 + 3);
    std::size_t nConsumed = 0;
    std::string strReason;
    return DecodeUtf16Units(bytes.substr(2), bytes[0] == '\xFF', true, 2, utf8, nConsumed, strReason) ||
           FailWithReason(pstrReason, std::move(strReason));
}
