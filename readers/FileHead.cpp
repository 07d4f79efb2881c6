/*
 * Cuts the start of a stream into bounded lines and supplies the byte-wise tests run on them. Line
 * reads go through NextChar, which folds CR LF and counts the bytes taken; the end and failed
 * marks last between calls.
 */
#include "readers/FileHead.h"

#include <algorithm>

std::string CFileHead::ReadRawLine()
{
    std::string line;
    if (m_bEnd || m_bFailed)
        return line;
    for (;;) {
        if (m_nTaken >= kMaxHeadBytes && m_nPending == std::char_traits<char>::eof()) {
            m_bFailed = true;
            break;
        }
        const int ch = NextChar();
        // A last line without LF is still returned, with the end mark already set.
        if (ch == std::char_traits<char>::eof()) {
            m_bEnd = true;
            break;
        }
        if (ch == '\n')
            break;
        // Tested after the LF, so a line of exactly 1023 bytes passes; the 1024th, already taken
        // from the stream, is kept for TakePending.
        if (line.size() == kMaxHeadLine) {
            m_nPending = ch;
            m_bFailed = true;
            break;
        }
        line.push_back(static_cast<char>(ch));
    }
    return line;
}

std::string CFileHead::ReadLine()
{
    std::string line = ReadRawLine();
    // Without a NUL, find gives npos and min keeps the whole line.
    line.resize(std::min(line.size(), line.find('\0')));
    return line;
}

// One character of the text-mode view: CR LF reads as LF.
int CFileHead::NextChar()
{
    using Traits = std::char_traits<char>;
    if (m_nPending != Traits::eof()) {
        const int ch = m_nPending;
        m_nPending = Traits::eof();
        return ch;
    }
    int ch = m_stream.get();
    ++m_nTaken;
    // A lone CR stays in the line, as peek takes nothing.
    if (ch == '\r' && m_stream.peek() == '\n') {
        ch = m_stream.get();
        ++m_nTaken;
    }
    return ch;
}

std::string_view Token(std::string_view line)
{
    const std::size_t start = line.find_first_not_of("\r\n");
    if (start == std::string_view::npos)
        return {};
    line.remove_prefix(start);
    return line.substr(0, line.find_first_of("\r\n"));
}

bool Contains(std::string_view text, std::string_view literal)
{
    return text.find(literal) != std::string_view::npos;
}

namespace {

char LowerAscii(char ch)
{
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

bool EqualLowered(char a, char lower)
{
    // Only a is lowered, so an upper-case letter in the literal never matches.
    return LowerAscii(a) == lower;
}

}  // namespace

bool ContainsIgnoringCase(std::string_view text, std::string_view lowerLiteral)
{
    return std::search(text.begin(), text.end(), lowerLiteral.begin(), lowerLiteral.end(), EqualLowered) !=
           text.end();
}

bool EqualsIgnoringCase(std::string_view text, std::string_view lowerLiteral)
{
    // Lengths must agree too: "versions" does not equal "version".
    return std::equal(text.begin(), text.end(), lowerLiteral.begin(), lowerLiteral.end(), EqualLowered);
}
