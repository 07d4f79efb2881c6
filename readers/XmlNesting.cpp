#include "readers/XmlNesting.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <unordered_set>
#include <vector>

namespace {

using Pos = std::optional<std::size_t>;  // empty where the parser gives up

// Steps through a document the way TinyXML 2.6 does: the same tests for each
// kind of node, the same character steps in text and attribute values (a
// UTF-8 lead byte takes its whole sequence, an entity up to its ';', either
// of which can step over a '<' or a quote), the same white space. Where
// TinyXML stops with an error the walk stops too: nothing after that point
// is parsed.
class CNestingWalk {
public:
    CNestingWalk(std::string_view text, bool bUtf8, std::size_t nMaxDepth)
        : m_text(text), m_bUtf8(bUtf8), m_nMaxDepth(nMaxDepth)
    {
    }

    // Walks from p; false when the nesting goes past the limit (at
    // TooDeepAt). bMaySwitch: the encoding is still open, and a declaration
    // at the top level settles it; the rest is then walked both ways.
    bool Walk(std::size_t p, bool bMaySwitch);

    std::size_t TooDeepAt() const { return m_nTooDeepAt; }

private:
    char At(std::size_t p) const { return p < m_text.size() ? m_text[p] : '\0'; }
    bool End(std::size_t p) const { return At(p) == '\0'; }

    bool StartsWith(std::size_t p, std::string_view literal) const
    {
        return m_text.substr(std::min(p, m_text.size())).starts_with(literal);
    }

    bool StartsWithIgnoringCase(std::size_t p, std::string_view lowerLiteral) const
    {
        for (std::size_t i = 0; i < lowerLiteral.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(At(p + i))) != lowerLiteral[i])
                return false;
        }
        return true;
    }

    static bool StartsWithIgnoringCase(std::string_view text, std::string_view lowerLiteral)
    {
        if (text.size() < lowerLiteral.size())
            return false;
        for (std::size_t i = 0; i < lowerLiteral.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(text[i])) != lowerLiteral[i])
                return false;
        }
        return true;
    }

    static bool IsWhite(char ch)
    {
        return std::isspace(static_cast<unsigned char>(ch)) || ch == '\n' || ch == '\r';
    }
    static bool IsAlpha(char ch)
    {
        const auto byte = static_cast<unsigned char>(ch);
        return byte < 127 ? std::isalpha(byte) != 0 : true;
    }
    static bool IsAlphaNum(char ch)
    {
        const auto byte = static_cast<unsigned char>(ch);
        return byte < 127 ? std::isalnum(byte) != 0 : true;
    }

    std::size_t SkipWhite(std::size_t p) const
    {
        for (;;) {
            // In UTF-8, byte-order marks and U+FFFE/U+FFFF count as white space.
            if (m_bUtf8 && (StartsWith(p, "\xEF\xBB\xBF") || StartsWith(p, "\xEF\xBF\xBE") ||
                            StartsWith(p, "\xEF\xBF\xBF"))) {
                p += 3;
            } else if (!End(p) && IsWhite(At(p))) {
                ++p;
            } else {
                return p;
            }
        }
    }

    // A name starts with a letter (any byte above 126 counts as one) or '_'.
    Pos ReadName(std::size_t p) const
    {
        if (!IsAlpha(At(p)) && At(p) != '_')
            return std::nullopt;
        while (!End(p) && (IsAlphaNum(At(p)) || At(p) == '_' || At(p) == '-' || At(p) == '.' || At(p) == ':'))
            ++p;
        return p;
    }

    // One character of text or of an attribute value.
    Pos StepChar(std::size_t p) const
    {
        const auto lead = static_cast<unsigned char>(At(p));
        if (m_bUtf8 && lead >= 0xC2 && lead <= 0xF4)
            return p + (lead <= 0xDF ? 2 : lead <= 0xEF ? 3 : 4);
        if (At(p) == '&')
            return StepEntity(p);
        return p + 1;
    }

    Pos StepEntity(std::size_t p) const
    {
        if (At(p + 1) == '#' && !End(p + 2)) {
            const bool bHex = At(p + 2) == 'x';
            const char stop = bHex ? 'x' : '#';
            if (bHex && End(p + 3))
                return std::nullopt;
            const std::size_t semicolon = m_text.find(';', p + (bHex ? 3 : 2));
            if (semicolon == std::string_view::npos)
                return std::nullopt;
            // Digits are read backwards from the ';' to the first 'x' or '#'.
            for (std::size_t q = semicolon - 1; At(q) != stop; --q) {
                const char ch = At(q);
                const bool bDigit = ch >= '0' && ch <= '9';
                const bool bHexLetter = (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
                if (!bDigit && !(bHex && bHexLetter))
                    return std::nullopt;
            }
            return semicolon + 1;
        }
        for (std::string_view entity : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
            if (StartsWith(p, entity))
                return p + entity.size();
        }
        return p + 1;
    }

    // Text up to endText, which is stepped over; empty when the document
    // ends there.
    Pos ReadTextTo(std::size_t p, std::string_view endText) const
    {
        while (!End(p) && !StartsWith(p, endText)) {
            const Pos next = StepChar(p);
            if (!next)
                return std::nullopt;
            p = *next;
        }
        if (!End(p))
            p += endText.size();
        return End(p) ? Pos() : Pos(p);
    }

    // Character data of an element, up to the '<' after it.
    Pos Text(std::size_t p) const
    {
        while (!End(p) && At(p) != '<') {
            if (IsWhite(At(p))) {
                ++p;
                continue;
            }
            const Pos next = StepChar(p);
            if (!next)
                return std::nullopt;
            p = *next;
        }
        return End(p) || End(p + 1) ? Pos() : Pos(p);
    }

    // An attribute: name="value", name='value' or name=value. *pValue (when
    // given) becomes the value as it stands, references not decoded.
    Pos Attribute(std::size_t p, std::string_view* pValue = nullptr, std::string_view* pName = nullptr) const
    {
        const std::size_t nName = SkipWhite(p);
        const Pos name = ReadName(nName);
        if (!name || End(*name))
            return std::nullopt;
        if (pName)
            *pName = m_text.substr(nName, *name - nName);
        p = SkipWhite(*name);
        if (At(p) != '=')
            return std::nullopt;
        p = SkipWhite(p + 1);
        if (End(p))
            return std::nullopt;
        if (At(p) == '\'' || At(p) == '"') {
            const Pos end = ReadTextTo(p + 1, std::string_view(&m_text[p], 1));
            if (end && pValue)
                *pValue = m_text.substr(p + 1, *end - 1 - (p + 1));
            return end;
        }
        const std::size_t start = p;
        while (!End(p) && !IsWhite(At(p)) && At(p) != '/' && At(p) != '>') {
            if (At(p) == '\'' || At(p) == '"')
                return std::nullopt;
            ++p;
        }
        if (pValue)
            *pValue = m_text.substr(start, p - start);
        return p;
    }

    // An XML declaration; *pEncoding becomes its encoding as it stands.
    Pos Declaration(std::size_t p, std::string_view* pEncoding) const
    {
        p += 5;  // <?xml
        while (!End(p)) {
            if (At(p) == '>')
                return p + 1;
            p = SkipWhite(p);
            if (End(p))
                break;
            if (StartsWithIgnoringCase(p, "version") || StartsWithIgnoringCase(p, "encoding") ||
                StartsWithIgnoringCase(p, "standalone")) {
                const Pos next = Attribute(p, StartsWithIgnoringCase(p, "encoding") ? pEncoding : nullptr);
                if (!next)
                    return std::nullopt;
                p = *next;
            } else {
                while (!End(p) && At(p) != '>' && !IsWhite(At(p)))
                    ++p;
            }
        }
        return std::nullopt;
    }

    std::size_t SkipPast(std::size_t p, std::string_view endText) const
    {
        while (!End(p) && !StartsWith(p, endText))
            ++p;
        return End(p) ? p : p + endText.size();
    }

    std::string_view m_text;
    bool m_bUtf8;
    std::size_t m_nMaxDepth;
    std::size_t m_nTooDeepAt = 0;
    std::unordered_set<std::string_view> m_attributes;  // of the start tag in hand
};

bool CNestingWalk::Walk(std::size_t p, bool bMaySwitch)
{
    struct COpen {
        std::size_t nName;
        std::size_t nLength;
    };
    std::vector<COpen> open;
    for (;;) {
        p = SkipWhite(p);
        if (End(p))
            return true;
        if (At(p) != '<') {
            // Outside the root element anything but markup ends the parse.
            if (open.empty())
                return true;
            const Pos next = Text(p);
            if (!next)
                return true;
            p = *next;
            continue;
        }

        // The end tag of the innermost element, and nothing else, closes it.
        if (!open.empty() && StartsWith(p, "</")) {
            const std::string_view name = m_text.substr(open.back().nName, open.back().nLength);
            if (!StartsWith(p + 2, name))
                return true;
            p = SkipWhite(p + 2 + name.size());
            if (At(p) != '>')
                return true;
            open.pop_back();
            ++p;
            continue;
        }

        if (StartsWithIgnoringCase(p, "<?xml")) {
            std::string_view encoding;
            const Pos next = Declaration(p, &encoding);
            if (!next)
                return true;
            p = *next;
            // A declaration at the top settles the encoding the rest is read
            // in: UTF-8 when it names none or UTF-8, single bytes otherwise.
            // An encoding written with references is walked both ways.
            if (open.empty() && bMaySwitch) {
                const bool bUtf8 = encoding.empty() || StartsWithIgnoringCase(encoding, "utf-8") ||
                                   StartsWithIgnoringCase(encoding, "utf8");
                const bool bBoth = encoding.find('&') != std::string_view::npos;
                CNestingWalk utf8(m_text, true, m_nMaxDepth);
                CNestingWalk bytes(m_text, false, m_nMaxDepth);
                const bool bUtf8Fits = !(bUtf8 || bBoth) || utf8.Walk(p, false);
                const bool bBytesFit = !(!bUtf8 || bBoth) || bytes.Walk(p, false);
                m_nTooDeepAt = !bUtf8Fits ? utf8.TooDeepAt() : bytes.TooDeepAt();
                return bUtf8Fits && bBytesFit;
            }
        } else if (StartsWith(p, "<!--")) {
            p = SkipPast(p + 4, "-->");
        } else if (StartsWith(p, "<![CDATA[")) {
            p = SkipPast(p + 9, "]]>");
            if (End(p))
                return true;
        } else if (StartsWith(p, "<!") || !(IsAlpha(At(p + 1)) || At(p + 1) == '_')) {
            p = SkipPast(p + 1, ">");
        } else {
            // A start tag: its name, its attributes, then "/>" or ">". The
            // parser is one call deeper from here on, whatever follows.
            if (open.size() + 1 > m_nMaxDepth) {
                m_nTooDeepAt = p;
                return false;
            }
            const std::size_t nName = SkipWhite(p + 1);
            const Pos name = ReadName(nName);
            if (!name || End(*name))
                return true;
            p = *name;
            const std::size_t nLength = p - nName;
            m_attributes.clear();
            for (;;) {
                p = SkipWhite(p);
                if (End(p))
                    return true;
                if (At(p) == '/') {
                    if (At(p + 1) != '>')
                        return true;
                    p += 2;
                    break;
                }
                if (At(p) == '>') {
                    open.push_back({nName, nLength});
                    ++p;
                    break;
                }
                // The parser gives up at an attribute named twice.
                std::string_view attribute;
                const Pos next = Attribute(p, nullptr, &attribute);
                if (!next || End(*next) || !m_attributes.insert(attribute).second)
                    return true;
                p = *next;
            }
        }
    }
}

}  // namespace

bool CheckXmlNesting(std::string_view text, std::string& strReason, std::size_t nMaxDepth)
{
    text = text.substr(0, text.find('\0'));
    // A UTF-8 byte-order mark fixes the encoding; otherwise the first
    // declaration does.
    const bool bUtf8 = text.starts_with("\xEF\xBB\xBF");
    CNestingWalk walk(text, bUtf8, nMaxDepth);
    if (walk.Walk(0, !bUtf8))
        return true;
    const std::size_t nLine = 1 + static_cast<std::size_t>(std::count(text.begin(),
                                                                       text.begin() + static_cast<std::ptrdiff_t>(
                                                                           std::min(walk.TooDeepAt(), text.size())),
                                                                       '\n'));
    strReason = "line " + std::to_string(nLine) + ": elements nested more than " + std::to_string(nMaxDepth) +
                " deep; no plan nests that deep";
    return false;
}
