#include "readers/XmlNesting.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "readers/Reason.h"

namespace {

constexpr std::size_t kGivesUp = std::string_view::npos;  // where TinyXML stops

// TinyXML's white space in the C locale, and the bytes its names start with
// (any byte from 127 up counts as a letter).
bool IsWhite(unsigned char ch)
{
    return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

bool IsNameStart(unsigned char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_' || ch >= 127;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view lowerLiteral)
{
    if (text.size() < lowerLiteral.size())
        return false;
    for (std::size_t i = 0; i < lowerLiteral.size(); ++i) {
        const char ch = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (ch != lowerLiteral[i])
            return false;
    }
    return true;
}

// Whether the encoding a declaration names is UTF-8 as TinyXML decides it,
// before it knows an encoding. raw is the value as it stands; in a quoted one
// each reference is one byte (a character reference the low 8 bits of its
// number), and the name ends at a NUL. UTF-8 when it is empty or begins with
// "UTF-8" or "UTF8", in any case.
bool NamesUtf8(std::string_view raw, bool bQuoted)
{
    std::string name;
    for (std::size_t i = 0; i < raw.size() && name.size() < 5;) {
        char ch = raw[i++];
        const bool bReference = bQuoted && ch == '&' && i + 1 < raw.size() && raw[i] == '#';
        const std::size_t semicolon = bReference ? raw.find(';', i) : std::string_view::npos;
        if (semicolon != std::string_view::npos) {
            // Stepped over already: digits before the ';'.
            const bool bHex = raw[i + 1] == 'x';
            const std::size_t digits = raw.rfind(bHex ? 'x' : '#', semicolon) + 1;
            std::uint64_t nValue = 0;
            for (std::size_t q = digits; q < semicolon; ++q) {
                const char digit = raw[q];
                nValue = nValue * (bHex ? 16 : 10) +
                         static_cast<std::uint64_t>(digit <= '9' ? digit - '0' : (digit | 0x20) - 'a' + 10);
            }
            ch = static_cast<char>(nValue & 0xFF);
            i = semicolon + 1;
        } else if (bQuoted && ch == '&') {
            for (const auto& [entity, decoded] : {std::pair<std::string_view, char>{"amp;", '&'}, {"lt;", '<'},
                                                 {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}}) {
                if (raw.substr(i).starts_with(entity)) {
                    ch = decoded;
                    i += entity.size();
                    break;
                }
            }
        }
        if (ch == '\0')
            break;
        name.push_back(ch);
    }
    return name.empty() || StartsWithIgnoringCase(name, "utf-8") || StartsWithIgnoringCase(name, "utf8");
}

// One pass over a document with the steps TinyXML 2.6 takes, counting the
// elements open; see CheckXmlNesting for what it leaves out.
class CNestingCount {
public:
    CNestingCount(std::string_view text, bool bUtf8, std::size_t nMaxDepth)
        : m_text(text), m_bUtf8(bUtf8), m_nMaxDepth(nMaxDepth)
    {
    }

    // Counts from p, at the top level; false when a start tag would go past
    // the limit (at TooDeepAt). bMaySwitch: no byte-order mark and no
    // declaration yet, so that the first declaration at the top settles the
    // encoding.
    bool Count(std::size_t p, bool bMaySwitch);

    std::size_t TooDeepAt() const { return m_nTooDeepAt; }

private:
    bool End(std::size_t p) const { return p >= m_text.size(); }
    unsigned char At(std::size_t p) const { return p < m_text.size() ? static_cast<unsigned char>(m_text[p]) : 0; }

    bool StartsWith(std::size_t p, std::string_view literal) const
    {
        return p <= m_text.size() && m_text.substr(p).starts_with(literal);
    }

    bool StartsWithIgnoringCase(std::size_t p, std::string_view lowerLiteral) const
    {
        return ::StartsWithIgnoringCase(m_text.substr(std::min(p, m_text.size())), lowerLiteral);
    }

    // In UTF-8, byte-order marks and U+FFFE/U+FFFF count as white space.
    std::size_t SkipWhite(std::size_t p) const
    {
        for (;;) {
            while (p < m_text.size() && IsWhite(static_cast<unsigned char>(m_text[p])))
                ++p;
            if (!m_bUtf8 || At(p) != 0xEF ||
                !((At(p + 1) == 0xBB && At(p + 2) == 0xBF) || (At(p + 1) == 0xBF && (At(p + 2) & 0xFE) == 0xBE)))
                return p;
            p += 3;
        }
    }

    // Past literal, byte by byte (comments, CDATA, other markup); the end of
    // the text when it is not there.
    std::size_t SkipPast(std::size_t p, std::string_view literal) const
    {
        const std::size_t found = m_text.find(literal, std::min(p, m_text.size()));
        return found == std::string_view::npos ? m_text.size() : found + literal.size();
    }

    // One character of text or of a quoted value: a UTF-8 lead byte takes its
    // whole sequence, a character reference up to its ';', either of which
    // can step over a '<' or a quote.
    std::size_t StepChar(std::size_t p) const
    {
        const unsigned char lead = At(p);
        if (m_bUtf8 && lead >= 0xC2 && lead <= 0xF4)
            return std::min(m_text.size(), p + (lead <= 0xDF ? 2 : lead <= 0xEF ? 3 : 4));
        if (lead == '&' && At(p + 1) == '#' && !End(p + 2))
            return StepReference(p);
        return p + 1;  // "&amp;" and the like hold no markup
    }

    std::size_t StepReference(std::size_t p) const
    {
        const bool bHex = At(p + 2) == 'x';
        if (bHex && End(p + 3))
            return kGivesUp;
        const std::size_t semicolon = m_text.find(';', p + (bHex ? 3 : 2));
        if (semicolon == std::string_view::npos)
            return kGivesUp;
        // Digits are read backwards from the ';' to the first 'x' or '#'.
        for (std::size_t q = semicolon - 1; At(q) != (bHex ? 'x' : '#'); --q) {
            const unsigned char ch = At(q);
            const bool bDigit = ch >= '0' && ch <= '9';
            const bool bHexLetter = (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
            if (!bDigit && !(bHex && bHexLetter))
                return kGivesUp;
        }
        return semicolon + 1;
    }

    // Text up to the '<' after it.
    std::size_t SkipText(std::size_t p) const
    {
        while (p < m_text.size()) {
            const auto ch = static_cast<unsigned char>(m_text[p]);
            if (ch == '<')
                break;
            p = ch == '&' || ch >= 0xC2 ? StepChar(p) : p + 1;
        }
        return p;
    }

    // From just inside a quoted value to just past its closing quote.
    std::size_t SkipQuoted(std::size_t p, unsigned char quote) const
    {
        while (p != kGivesUp && !End(p) && At(p) != quote)
            p = StepChar(p);
        return p == kGivesUp || End(p) ? kGivesUp : p + 1;
    }

    // A start tag from its name on, to just past its ">" (bOpens) or "/>".
    // Any quote begins a quoted value: where TinyXML would not take it as
    // one, it stops at an attribute error there anyway.
    std::size_t SkipStartTag(std::size_t p, bool& bOpens) const
    {
        while (p < m_text.size()) {
            const auto ch = static_cast<unsigned char>(m_text[p]);
            if (ch == '>' || (ch == '/' && At(p + 1) == '>')) {
                bOpens = ch == '>';
                return p + (bOpens ? 1 : 2);
            }
            p = ch == '\'' || ch == '"' ? SkipQuoted(p + 1, ch) : p + 1;
        }
        return kGivesUp;
    }

    // A declaration's attribute (name = value, quoted or not), as TinyXML
    // reads it there; *pbUtf8 (when given) tells whether the value names
    // UTF-8.
    std::size_t SkipAttribute(std::size_t p, bool* pbUtf8) const
    {
        p = SkipWhite(p);
        while (!End(p) && (IsNameStart(At(p)) || (At(p) >= '0' && At(p) <= '9') || At(p) == '-' || At(p) == '.' ||
                           At(p) == ':'))
            ++p;
        p = SkipWhite(p);
        if (At(p) != '=')
            return kGivesUp;
        p = SkipWhite(p + 1);
        const std::size_t start = p;
        if (At(p) == '\'' || At(p) == '"') {
            p = SkipQuoted(p + 1, At(p));
            if (p != kGivesUp && pbUtf8)
                *pbUtf8 = NamesUtf8(m_text.substr(start + 1, p - 1 - (start + 1)), true);
            return p;
        }
        while (!End(p) && !IsWhite(At(p)) && At(p) != '/' && At(p) != '>') {
            if (At(p) == '\'' || At(p) == '"')
                return kGivesUp;
            ++p;
        }
        if (pbUtf8)
            *pbUtf8 = NamesUtf8(m_text.substr(start, p - start), false);
        return End(p) ? kGivesUp : p;
    }

    // An XML declaration to just past its '>'; version, encoding and
    // standalone are read as attributes, anything else up to a blank or '>'.
    // bUtf8 becomes false when the (last) encoding it names is not UTF-8.
    std::size_t SkipDeclaration(std::size_t p, bool& bUtf8) const
    {
        p += 5;  // <?xml
        while (p != kGivesUp && !End(p)) {
            if (At(p) == '>')
                return p + 1;
            p = SkipWhite(p);
            const bool bEncoding = StartsWithIgnoringCase(p, "encoding");
            if (bEncoding || StartsWithIgnoringCase(p, "version") || StartsWithIgnoringCase(p, "standalone")) {
                p = SkipAttribute(p, bEncoding ? &bUtf8 : nullptr);
            } else {
                while (!End(p) && At(p) != '>' && !IsWhite(At(p)))
                    ++p;
            }
        }
        return kGivesUp;
    }

    std::string_view m_text;
    bool m_bUtf8;
    std::size_t m_nMaxDepth;
    std::size_t m_nTooDeepAt = 0;
};

bool CNestingCount::Count(std::size_t p, bool bMaySwitch)
{
    std::size_t nOpen = 0;
    while (p != kGivesUp) {
        p = SkipWhite(p);
        if (End(p))
            return true;
        if (At(p) != '<') {
            // Outside the root element anything but markup ends the parse.
            if (nOpen == 0)
                return true;
            p = SkipText(p);
        } else if (IsNameStart(At(p + 1))) {
            // A start tag: the parser is one call deeper from here on,
            // whatever follows.
            if (nOpen + 1 > m_nMaxDepth) {
                m_nTooDeepAt = p;
                return false;
            }
            bool bOpens = false;
            p = SkipStartTag(p + 1, bOpens);
            if (bOpens)
                ++nOpen;
        } else if (nOpen > 0 && At(p + 1) == '/') {
            // Closes the innermost element (or stops TinyXML, named otherwise).
            --nOpen;
            p = SkipPast(p + 2, ">");
        } else if (StartsWithIgnoringCase(p, "<?xml")) {
            bool bUtf8 = true;
            p = SkipDeclaration(p, bUtf8);
            if (p == kGivesUp || nOpen > 0 || !bMaySwitch)
                continue;
            // The first declaration at the top settles the encoding of the
            // rest: UTF-8 when it names none or UTF-8, single bytes otherwise.
            bMaySwitch = false;
            m_bUtf8 = bUtf8;
        } else if (StartsWith(p, "<!--")) {
            p = SkipPast(p + 4, "-->");
        } else if (StartsWith(p, "<![CDATA[")) {
            p = SkipPast(p + 9, "]]>");
        } else {
            p = SkipPast(p + 1, ">");  // <!DOCTYPE ...>, <?pi ...>, "</a>" at the top
        }
    }
    return true;
}

}  // namespace

bool CheckXmlNesting(std::string_view text, std::string& strReason, std::size_t nMaxDepth)
{
    text = text.substr(0, text.find('\0'));
    // A UTF-8 byte-order mark fixes the encoding; otherwise the first
    // declaration does.
    const bool bUtf8 = text.starts_with("\xEF\xBB\xBF");
    CNestingCount count(text, bUtf8, nMaxDepth);
    if (count.Count(bUtf8 ? 3 : 0, !bUtf8))
        return true;
    const auto nTooDeepAt = static_cast<std::ptrdiff_t>(std::min(count.TooDeepAt(), text.size()));
    const std::size_t nLine = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + nTooDeepAt, '\n'));
    strReason = LineReason(nLine, "elements nested more than " + std::to_string(nMaxDepth) + " deep; no plan nests that deep");
    return false;
}
