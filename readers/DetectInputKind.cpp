#include "readers/DetectInputKind.h"

#include <exception>
#include <istream>
#include <streambuf>
#include <string_view>

#include <nlohmann/json.hpp>

#include "readers/FileHead.h"
#include "readers/InputText.h"

namespace {

// An X-Plane version line: optional spaces or tabs, digits, spaces or tabs, a
// word of ASCII letters, optional spaces or tabs, nothing else.
bool SplitVersionLine(std::string_view token, std::string_view& digits, std::string_view& word)
{
    auto isBlank = [](char ch) { return ch == ' ' || ch == '\t'; };
    auto isDigit = [](char ch) { return ch >= '0' && ch <= '9'; };
    auto isLetter = [](char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); };
    auto span = [&](std::size_t& i, auto test) {
        const std::size_t start = i;
        while (i < token.size() && test(token[i]))
            ++i;
        return token.substr(start, i - start);
    };
    std::size_t i = 0;
    span(i, isBlank);
    digits = span(i, isDigit);
    const bool bGap = !span(i, isBlank).empty();
    word = span(i, isLetter);
    span(i, isBlank);
    return !digits.empty() && bGap && !word.empty() && i == token.size();
}

// The kind of a plan whose first line is "I" or "A", from its second line's
// token: "version" anywhere makes a version-3 plan; otherwise the line must
// be a version line of one of the layouts read.
InputKind XPlaneKind(std::string_view secondToken)
{
    if (Contains(secondToken, "version"))
        return INPUT_XPLANE;
    std::string_view digits;
    std::string_view word;
    if (!SplitVersionLine(secondToken, digits, word) || !EqualsIgnoringCase(word, "version"))
        return INPUT_INVALID;
    if (digits == "1100")
        return INPUT_XPLANE11;
    if (digits == "3")
        return INPUT_XPLANE;
    return INPUT_INVALID;
}

// The kind of an XML document whose root element starts in text (the root's
// own line), for the planners' formats; INPUT_INVALID for any other.
InputKind XmlRootKind(std::string_view text)
{
    const auto hasRoot = [&](std::string_view name) {
        for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
            const std::size_t end = at + name.size();
            if (end == text.size() || text[end] == '>' || text[end] == ' ' || text[end] == '\t' || text[end] == '/')
                return true;
        }
        return false;
    };
    if (hasRoot("<LittleNavmap"))
        return INPUT_LNMPLN;
    if (hasRoot("<flight-plan"))
        return INPUT_GARMIN_FPL;
    if (hasRoot("<OFP"))
        return INPUT_OFP;
    return INPUT_INVALID;
}

// The kind from the first lines of text, for the kinds named on them.
InputKind DetectFromLines(CFileHead& lines, std::string& rawFirst)
{
    rawFirst = lines.ReadRawLine();
    const std::string first = rawFirst.substr(0, rawFirst.find('\0'));
    const std::string_view firstToken = Token(first);
    if (firstToken.empty())
        return INPUT_INVALID;

    // FS9: a "[flightplan]" section header.
    if (Contains(firstToken, "[flightplan]"))
        return INPUT_FS9;

    // FSX written on one line: the declaration and the root element together.
    if (Contains(firstToken, "?xml") && Contains(firstToken, "SimBase.Document"))
        return INPUT_FSX;

    // FSX: an XML declaration, then the SimBase.Document root on the next
    // non-empty line (which may be the last line, without a line end).
    // The planners' XML formats: the root element on the declaration's line
    // or on the next non-empty one.
    if (Contains(firstToken, "?xml")) {
        std::string line = lines.ReadLine();
        while (line.empty()) {
            if (lines.AtEnd() || lines.Failed())
                return XmlRootKind(firstToken);
            line = lines.ReadLine();
        }
        if (Contains(Token(line), "SimBase.Document"))
            return INPUT_FSX;
        const InputKind nKind = XmlRootKind(firstToken);
        return nKind != INPUT_INVALID ? nKind : XmlRootKind(Token(line));
    }

    // FSX without a declaration: the root element first.
    if (Contains(firstToken, "SimBase.Document"))
        return INPUT_FSX;

    // X-Plane: "I" or "A" (line-end style), then a line naming the version.
    if (firstToken == "I" || firstToken == "A")
        return XPlaneKind(Token(lines.ReadLine()));

    // A planner's XML without a declaration: the root element first.
    return XmlRootKind(firstToken);
}

// The text detection read of the first line, then the rest of the stream.
class CJoinedText : public std::streambuf {
public:
    CJoinedText(std::string head, std::istream& rest) : m_head(std::move(head)), m_rest(rest)
    {
        setg(m_head.data(), m_head.data(), m_head.data() + m_head.size());
    }

protected:
    int_type underflow() override
    {
        m_rest.read(m_block, sizeof m_block);
        const std::streamsize nRead = m_rest.gcount();
        if (nRead <= 0)
            return traits_type::eof();
        setg(m_block, m_block, m_block + nRead);
        return traits_type::to_int_type(m_block[0]);
    }

private:
    std::string m_head;
    std::istream& m_rest;
    char m_block[1 << 14];
};

// Looks for "origin" and "navlog" among the outermost object's members, and
// stops as soon as it has both.
class COfpMembers : public nlohmann::json_sax<nlohmann::json> {
public:
    bool m_bOrigin = false;
    bool m_bNavlog = false;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override
    {
        ++m_nDepth;
        return true;
    }
    bool end_object() override { return --m_nDepth > 0; }
    bool start_array(std::size_t) override { return ++m_nDepth > 1; }
    bool end_array() override
    {
        --m_nDepth;
        return true;
    }
    bool key(string_t& name) override
    {
        if (m_nDepth == 1) {
            m_bOrigin = m_bOrigin || name == "origin";
            m_bNavlog = m_bNavlog || name == "navlog";
        }
        return !(m_bOrigin && m_bNavlog);
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    std::size_t m_nDepth = 0;
};

// A first line that starts a JSON object, after a UTF-8 byte-order mark and blanks.
bool StartsJsonObject(std::string_view rawFirst)
{
    if (rawFirst.starts_with("\xEF\xBB\xBF"))
        rawFirst.remove_prefix(3);
    const std::size_t start = rawFirst.find_first_not_of(" \t\r");
    return start != std::string_view::npos && rawFirst[start] == '{';
}

// An OFP in JSON: an object with origin and navlog among its members. The
// text is read until both are found, never kept.
InputKind DetectJson(std::string rawFirst, CFileHead& lines, std::istream& rest)
{
    if (!lines.AtEnd() && !lines.Failed())
        rawFirst.push_back('\n');
    if (const int nPending = lines.TakePending(); nPending != std::char_traits<char>::eof())
        rawFirst.push_back(static_cast<char>(nPending));
    CJoinedText text(std::move(rawFirst), rest);
    std::istream stream(&text);
    COfpMembers members;
    try {
        nlohmann::json::sax_parse(stream, &members);
    } catch (const std::exception&) {
        return INPUT_INVALID;  // out of memory in a string
    }
    return members.m_bOrigin && members.m_bNavlog ? INPUT_OFP : INPUT_INVALID;
}

}  // namespace

InputKind DetectInputKind(std::string path)
{
    CInputFile file;
    if (!file.Open(path))
        return INPUT_INVALID;
    return DetectInputKind(file.Stream());
}

InputKind DetectInputKind(std::istream& stream)
{
    CInputText input;
    if (!input.Attach(stream))
        return INPUT_INVALID;
    CFileHead lines(input.Stream());
    std::string rawFirst;
    InputKind nKind = DetectFromLines(lines, rawFirst);
    if (nKind == INPUT_INVALID && input.Fault().empty() && StartsJsonObject(rawFirst))
        nKind = DetectJson(std::move(rawFirst), lines, input.Stream());
    // UTF-16 that does not decode where it was read is no plan.
    return input.Fault().empty() ? nKind : INPUT_INVALID;
}
