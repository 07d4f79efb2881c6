#include "readers/DescribeRefusedInput.h"

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <string_view>

#include "text/QuoteText.h"
#include "readers/DetectInputKind.h"
#include "readers/FileHead.h"
#include "readers/InputText.h"

namespace {

// As many bytes as the first two lines can take in detection, and more.
constexpr std::size_t kHeadBytes = 4096;
constexpr std::size_t kExcerptBytes = 40;
// The length of the start examined for UTF-16 without a byte-order mark.
constexpr std::size_t kUtf16Probe = 64;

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

// The name of the root element in the start of an XML document, after its
// declaration, comments and other markup; empty when the start holds none.
std::string_view XmlRootName(std::string_view head)
{
    std::size_t at = 0;
    while ((at = head.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = head.substr(at);
        std::string_view closing = ">";
        if (rest.starts_with("<?"))
            closing = "?>";
        else if (rest.starts_with("<!--"))
            closing = "-->";
        else if (!rest.starts_with("<!")) {
            const std::string_view name = rest.substr(1, rest.find_first_of(" \t\r\n/>") - 1);
            return name.size() == rest.size() - 1 ? std::string_view() : name;  // cut short
        }
        const std::size_t end = head.find(closing, at);
        if (end == std::string_view::npos)
            return {};
        at = end + closing.size();
    }
    return {};
}

// What an XML document of another program is, when its root says so; empty
// for a root not named here.
std::string DescribeXmlRoot(std::string_view head)
{
    const std::string_view root = XmlRootName(head);
    if (root == "PropertyList")
        return Contains(head, "<route>") || Contains(head, "<route ")
                   ? "a FlightGear route, not a plan Routemill reads"
                   : "a FlightGear property list, not a plan Routemill reads";
    if (root == "gpx")
        return "a GPX file (GPS waypoints, routes and tracks), not a plan Routemill reads";
    if (root == "kml")
        return "a KML file (Google Earth), not a plan Routemill reads";
    if (root == "svg")
        return "an SVG picture, not a plan Routemill reads";
    if (root == "FLIGHTPLAN")
        return "an FP plan file, which Routemill writes; it reads the plan it was made from";
    return {};
}

// Why text (a file's start, without a byte-order mark) is no plan.
std::string DescribeText(std::string_view head)
{
    std::istringstream stream{std::string(head)};
    CFileHead lines(stream);
    std::string rawFirst = lines.ReadRawLine();
    const std::string_view firstLine = std::string_view(rawFirst).substr(0, rawFirst.find('\0'));
    if (lines.Failed() && firstLine.size() == rawFirst.size())
        return "the first line is over 1023 bytes long, with no plan signature in its first 1023";
    const std::string_view first = Token(firstLine);
    if (first.empty() && !head.starts_with('\0'))
        return "the first line is empty; a plan names its kind on the first line";
    if (HasCrOnlyLineEnds(firstLine))
        return "the lines end in CR alone, so the file reads as one line (it starts with " +
               QuoteText(first, kExcerptBytes) + "); save it with LF or CR LF line ends";

    // X-Plane: the first line right, the second line not a version line read.
    if (first == "I" || first == "A") {
        const std::string secondLine = lines.ReadLine();
        const std::string_view second = Token(secondLine);
        if (ContainsIgnoringCase(second, "version"))
            return "an X-Plane plan whose second line " + QuoteText(second, kExcerptBytes) +
                   " names a layout that is not read; only \"3 version\" and \"1100 Version\" plans are read";
        return "starts like an X-Plane plan, but the second line " + QuoteText(second, kExcerptBytes) +
               " does not name the version";
    }

    if (Contains(first, "?xml") || first.starts_with('<')) {
        if (std::string strNamed = DescribeXmlRoot(head); !strNamed.empty())
            return strNamed;
    }
    if (Contains(first, "?xml"))
        return "XML, but not an FSX plan: SimBase.Document does not follow the declaration";

    // The first line as it stands, NUL bytes and all.
    if (rawFirst.ends_with('\r'))
        rawFirst.pop_back();
    return "not an FS9, FSX or X-Plane plan (the first line is " + QuoteText(rawFirst, kExcerptBytes) + ")";
}

}  // namespace

std::string DescribeRefusedInput(const std::string& path)
{
    CInputFile file;
    std::string strReason;
    if (!file.Open(path, &strReason))
        return strReason;
    return DescribeRefusedInput(file.Stream());
}

std::string DescribeRefusedInput(std::istream& stream)
{
    CInputText input;
    std::string strReason;
    if (!input.Attach(stream, &strReason))
        return strReason;

    std::string head(kHeadBytes, '\0');
    errno = 0;
    input.Stream().read(head.data(), static_cast<std::streamsize>(head.size()));
    if (input.Stream().bad())
        return ReadErrorReason(errno);
    if (const std::string strFault = input.Fault(); !strFault.empty())
        return strFault;  // UTF-16 that does not decode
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
