#include "readers/DetectInputKind.h"

#include <istream>
#include <string_view>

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
