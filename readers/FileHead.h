#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>

// A file's first lines as detection reads them, one fixed-size line at a
// time, never more of the file than the lines asked for (and the stream's
// own block): a CR LF pair is one line end, and a line yields at most
// kMaxHeadLine bytes. A longer line puts the reader into a failed state, and
// so does reading on past kMaxHeadBytes of the file (blank lines without
// end); the end of the file sets the end mark; from either on, every read
// yields an empty line.
class CFileHead {
public:
    static constexpr std::size_t kMaxHeadLine = 1023;
    static constexpr std::size_t kMaxHeadBytes = std::size_t(1) << 20;

    explicit CFileHead(std::istream& stream) : m_stream(stream) {}

    // The next line without its line end, NUL bytes and all.
    std::string ReadRawLine();

    // The next line up to its first NUL byte, as detection sees it.
    std::string ReadLine();

    // The character read past a line over kMaxHeadLine, or eof when there is
    // none; handed over once, to a caller that reads on from the stream itself.
    int TakePending()
    {
        const int ch = m_nPending;
        m_nPending = std::char_traits<char>::eof();
        return ch;
    }

    bool AtEnd() const { return m_bEnd; }
    bool Failed() const { return m_bFailed; }

private:
    int NextChar();

    std::istream& m_stream;
    int m_nPending = std::char_traits<char>::eof();
    std::size_t m_nTaken = 0;  // bytes taken from the stream
    bool m_bEnd = false;
    bool m_bFailed = false;
};

// A line with leading CR and LF skipped and cut at the next CR or LF:
//   "\r[flightplan]\rtitle=x" -> "[flightplan]"
std::string_view Token(std::string_view line);

// Whether literal stands anywhere in text, byte for byte.
bool Contains(std::string_view text, std::string_view literal);

// The same with ASCII letters of text compared in lower case; lowerLiteral
// is given in lower case.
bool ContainsIgnoringCase(std::string_view text, std::string_view lowerLiteral);
bool EqualsIgnoringCase(std::string_view text, std::string_view lowerLiteral);
