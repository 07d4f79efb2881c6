#include "readers/DetectInputKind.h"

#include <algorithm>
#include <cerrno>
#include <istream>
#include <sstream>
#include <string_view>

#include "model/TextFields.h"

#include "readers/InputFile.h"

namespace {

// Reads lines as a 1024-byte line buffer on a text-mode stream sees them: a CR
// LF pair is one line end, a line yields at most 1023 bytes and stops at a NUL.
// An overlong line puts the reader into a failed state; the end of the file
// sets the end mark; from either on, every read yields an empty line.
class CLineBuffer {
public:
    explicit CLineBuffer(std::istream& stream) : m_stream(stream) {}

    std::string Read()
    {
        std::string line;
        if (m_bEnd || m_bFailed)
            return line;
        for (;;) {
            int ch = NextChar();
            if (ch == std::char_traits<char>::eof()) {
                m_bEnd = true;
                break;
            }
            if (ch == '\n')
                break;
            if (line.size() == kMaxLine) {
                m_nPending = ch;
                m_bFailed = true;
                break;
            }
            line.push_back(static_cast<char>(ch));
        }
        return line.substr(0, line.find('\0'));
    }

    bool AtEnd() const { return m_bEnd; }
    bool Failed() const { return m_bFailed; }

private:
    static constexpr std::size_t kMaxLine = 1023;

    // One character of the text-mode view: CR LF reads as LF.
    int NextChar()
    {
        using Traits = std::char_traits<char>;
        if (m_nPending != Traits::eof()) {
            int ch = m_nPending;
            m_nPending = Traits::eof();
            return ch;
        }
        int ch = m_stream.get();
        if (ch == '\r' && m_stream.peek() == '\n')
            ch = m_stream.get();
        return ch;
    }

    std::istream& m_stream;
    int m_nPending = std::char_traits<char>::eof();
    bool m_bEnd = false;
    bool m_bFailed = false;
};

// A raw line with leading CR/LF skipped and cut at the next CR or LF.
std::string_view Token(std::string_view line)
{
    std::size_t start = line.find_first_not_of("\r\n");
    if (start == std::string_view::npos)
        return {};
    line.remove_prefix(start);
    return line.substr(0, line.find_first_of("\r\n"));
}

bool Contains(std::string_view token, std::string_view literal)
{
    return token.find(literal) != std::string_view::npos;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view lowerLiteral)
{
    if (text.size() != lowerLiteral.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (ch != lowerLiteral[i])
            return false;
    }
    return true;
}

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

}  // namespace

InputKind DetectInputKind(std::string path)
{
    std::ifstream file;
    if (!OpenInputFile(path, file))
        return INPUT_INVALID;
    return DetectInputKind(file);
}

InputKind DetectInputKind(std::istream& stream)
{
    CInputText input;
    if (!input.Attach(stream))
        return INPUT_INVALID;
    CLineBuffer lines(input.Stream());
    const std::string first = lines.Read();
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
    if (Contains(firstToken, "?xml")) {
        std::string line = lines.Read();
        while (line.empty()) {
            if (lines.AtEnd() || lines.Failed())
                return INPUT_INVALID;
            line = lines.Read();
        }
        return Contains(Token(line), "SimBase.Document") ? INPUT_FSX : INPUT_INVALID;
    }

    // FSX without a declaration: the root element first.
    if (Contains(firstToken, "SimBase.Document"))
        return INPUT_FSX;

    // X-Plane: "I" or "A" (line-end style), then a line naming the version.
    if (firstToken == "I" || firstToken == "A")
        return XPlaneKind(Token(lines.Read()));

    return INPUT_INVALID;
}

namespace {

// As many bytes as the first two lines can take in detection, and more.
constexpr std::size_t kHeadBytes = 4096;
constexpr std::size_t kMaxLineBytes = 1023;
constexpr std::size_t kExcerptBytes = 40;
// The length of the start examined for UTF-16 without a byte-order mark.
constexpr std::size_t kUtf16Probe = 64;

// Line nIndex (0-based) of head: up to the next LF, without the CR of a CR LF
// pair, cut at a NUL as detection cuts it.
std::string_view Line(std::string_view head, std::size_t nIndex)
{
    for (; nIndex > 0; --nIndex) {
        const std::size_t end = head.find('\n');
        head = end == std::string_view::npos ? std::string_view() : head.substr(end + 1);
    }
    std::string_view line = head.substr(0, head.find('\n'));
    if (!line.empty() && line.back() == '\r' && line.size() < head.size())
        line.remove_suffix(1);
    return line.substr(0, line.find('\0'));
}

// ASCII text in UTF-16 without a byte-order mark: a NUL in every other byte,
// at odd offsets (little-endian) or even ones.
bool IsUtf16WithoutMark(std::string_view head)
{
    const std::size_t nProbe = std::min(head.size(), kUtf16Probe) & ~std::size_t(1);
    if (nProbe == 0)
        return false;
    bool bLittleEndian = true;
    bool bBigEndian = true;
    for (std::size_t i = 0; i < nProbe; i += 2) {
        bLittleEndian = bLittleEndian && head[i] != '\0' && head[i + 1] == '\0';
        bBigEndian = bBigEndian && head[i] == '\0' && head[i + 1] != '\0';
    }
    return bLittleEndian || bBigEndian;
}

bool ContainsIgnoringCase(std::string_view text, std::string_view lowerLiteral)
{
    std::string lower(text);
    for (char& ch : lower)
        ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
    return Contains(lower, lowerLiteral);
}

// A first line that goes on after a CR: the file's lines end in CR alone,
// and detection reads it as one line.
bool HasCrOnlyLineEnds(std::string_view firstLine)
{
    const std::size_t start = firstLine.find_first_not_of('\r');
    if (start == std::string_view::npos)
        return false;
    const std::size_t cr = firstLine.find('\r', start);
    return cr != std::string_view::npos && firstLine.find_first_not_of('\r', cr) != std::string_view::npos;
}

// Why text (a file's start, without a byte-order mark) is no plan.
std::string DescribeText(std::string_view head)
{
    const std::string_view firstLine = Line(head, 0);
    if (firstLine.size() > kMaxLineBytes)
        return "the first line is over 1023 bytes long, with no plan signature in its first 1023";
    const std::string_view first = Token(firstLine);
    if (first.empty() && !head.starts_with('\0'))
        return "the first line is empty; a plan names its kind on the first line";
    if (HasCrOnlyLineEnds(firstLine))
        return "the lines end in CR alone, so the file reads as one line (it starts with " +
               QuoteText(first, kExcerptBytes) + "); save it with LF or CR LF line ends";

    // X-Plane: the first line right, the second line not a version line read.
    if (first == "I" || first == "A") {
        const std::string_view second = Token(Line(head, 1));
        if (ContainsIgnoringCase(second, "version"))
            return "an X-Plane plan whose second line " + QuoteText(second, kExcerptBytes) +
                   " names a layout that is not read; only \"3 version\" and \"1100 Version\" plans are";
        return "starts like an X-Plane plan, but the second line " + QuoteText(second, kExcerptBytes) +
               " does not name the version";
    }

    if (Contains(first, "?xml"))
        return "XML, but not an FSX plan: SimBase.Document does not follow the declaration";

    // The first line as it stands, NUL bytes and all.
    std::string_view rawFirst = head.substr(0, head.find('\n'));
    if (rawFirst.ends_with('\r'))
        rawFirst.remove_suffix(1);
    return "not an FS9, FSX or X-Plane plan (the first line is " + QuoteText(rawFirst, kExcerptBytes) + ")";
}

}  // namespace

std::string DescribeRefusedInput(const std::string& path)
{
    CInputText input;
    std::string strReason;
    if (!input.Open(path, &strReason))
        return strReason;

    std::string head(kHeadBytes, '\0');
    errno = 0;
    input.Stream().read(head.data(), static_cast<std::streamsize>(head.size()));
    if (input.Stream().bad())
        return ReadErrorReason(errno);
    head.resize(static_cast<std::size_t>(input.Stream().gcount()));

    if (head.empty())
        return "empty file";

    // Two bytes a character: detection reads a NUL as the end of a line.
    if (!input.WasUtf16() && IsUtf16WithoutMark(head))
        return "UTF-16 text without a byte-order mark; save it as UTF-8, or as UTF-16 with a byte-order mark";

    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    if (!head.starts_with(kUtf8Mark))
        return DescribeText(head);

    // A mark, told as such rather than shown as an invisible character.
    const std::string_view text = std::string_view(head).substr(kUtf8Mark.size());
    const std::string strMark = input.WasUtf16() ? "UTF-16 text" : "starts with a UTF-8 byte-order mark";
    if (text.empty())
        return input.WasUtf16() ? "a UTF-16 byte-order mark and nothing else"
                                : "a UTF-8 byte-order mark and nothing else";
    std::istringstream unmarked{std::string(text)};
    if (DetectInputKind(unmarked) != INPUT_INVALID)
        return input.WasUtf16()
                   ? "an X-Plane plan in UTF-16, which is not read; save it as UTF-8 without a byte-order mark"
                   : "an X-Plane plan that starts with a UTF-8 byte-order mark, which is not read; save it "
                     "without the mark";
    return strMark + "; " + DescribeText(text);
}
