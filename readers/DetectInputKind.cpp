#include "readers/DetectInputKind.h"

#include <string_view>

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

// The kind from the first lines of text.
InputKind DetectFromLines(CFileHead& lines)
{
    const std::string first = lines.ReadLine();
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
        std::string line = lines.ReadLine();
        while (line.empty()) {
            if (lines.AtEnd() || lines.Failed())
                return INPUT_INVALID;
            line = lines.ReadLine();
        }
        return Contains(Token(line), "SimBase.Document") ? INPUT_FSX : INPUT_INVALID;
    }

    // FSX without a declaration: the root element first.
    if (Contains(firstToken, "SimBase.Document"))
        return INPUT_FSX;

    // X-Plane: "I" or "A" (line-end style), then a line naming the version.
    if (firstToken == "I" || firstToken == "A")
        return XPlaneKind(Token(lines.ReadLine()));

    return INPUT_INVALID;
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
    const InputKind nKind = DetectFromLines(lines);
    // UTF-16 that does not decode where it was read is no plan.
    return input.Fault().empty() ? nKind : INPUT_INVALID;
}
