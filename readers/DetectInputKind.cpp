#include "readers/DetectInputKind.h"

#include <algorithm>
#include <cerrno>
#include <istream>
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
    CLineBuffer lines(stream);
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
        return Contains(Token(lines.Read()), "version") ? INPUT_XPLANE : INPUT_INVALID;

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

// UTF-16 with a byte-order mark, or ASCII text in UTF-16 without one: a NUL
// in every other byte, at odd offsets (little-endian) or even ones.
bool IsUtf16(std::string_view head)
{
    if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF"))
        return true;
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

}  // namespace

std::string DescribeRefusedInput(const std::string& path)
{
    std::ifstream file;
    std::string strReason;
    if (!OpenInputFile(path, file, &strReason))
        return strReason;

    std::string head(kHeadBytes, '\0');
    errno = 0;
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    if (file.bad())
        return ReadErrorReason(errno);
    head.resize(static_cast<std::size_t>(file.gcount()));

    if (head.empty())
        return "empty file";

    // Two bytes a character: detection reads a NUL as the end of a line.
    if (IsUtf16(head))
        return "UTF-16 text; save it as UTF-8";

    const std::string_view firstLine = Line(head, 0);
    if (firstLine.size() > kMaxLineBytes)
        return "the first line is over 1023 bytes long, with no plan signature in its first 1023";
    const std::string_view first = Token(firstLine);
    if (first.empty() && !head.starts_with('\0'))
        return "the first line is empty; a plan names its kind on the first line";

    // X-Plane: the first line right, the second line not "version" as written.
    if (first == "I" || first == "A") {
        const std::string_view second = Token(Line(head, 1));
        if (Contains(second, "1100 Version"))
            return "an X-Plane 11 or later plan (\"1100 Version\" layout), which is not read; "
                   "only the older \"3 version\" layout is";
        if (ContainsIgnoringCase(second, "version"))
            return "an X-Plane plan whose second line " + QuoteText(second, kExcerptBytes) +
                   " does not say \"version\" in lower case";
        return "starts like an X-Plane plan, but the second line " + QuoteText(second, kExcerptBytes) +
               " does not name the version";
    }

    if (Contains(first, "?xml"))
        return "XML, but not an FSX plan: SimBase.Document does not follow the declaration";

    // The first line as it stands, NUL bytes and all.
    std::string_view rawFirst = std::string_view(head).substr(0, head.find('\n'));
    if (rawFirst.ends_with('\r'))
        rawFirst.remove_suffix(1);
    return "not an FS9, FSX or X-Plane plan (the first line is " + QuoteText(rawFirst, kExcerptBytes) + ")";
}
