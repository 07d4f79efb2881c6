/*
 * Builds an SVG document as one string, from a picture whose points are already in pixels.
 * RouteSvgText appends the elements in painting order, because later SVG elements cover earlier
 * ones: sea, land, route, dots and marks inside a clipped group, then the text lines beneath the
 * map. The small Append helpers all write to the end of the same string. Numbers go through
 * std::to_chars, which ignores the locale, and names and messages go through AppendText before
 * they enter the markup.
 */
#include "route/WriteRouteSvg.h"

#include <charconv>
#include <cmath>

#include "route/RoutePicture.h"
#include "savefile/OutputFile.h"
#include "text/Utf8Sequence.h"

namespace {

// Fixed colours: a picture file has no desktop theme to follow.
const char kSea[] = "#dfeaf4";
const char kLand[] = "#f4f1e8";
const char kCoast[] = "#c8c0a8";
const char kRoute[] = "#1f5fa8";
const char kFinding[] = "#c0392b";
const char kText[] = "#1a1a1a";

// Used both for the document's height and for the step between baselines, so the two stay in
// agreement.
constexpr int kLineHeight = 18;

// Tenths, without a trailing ".0": "12.3", "-4", "0".
void AppendNumber(std::string& out, double dValue)
{
    // Rounding to whole tenths first leaves only integer work: 12.34 becomes 123, written as 12
    // and then .3.
    const long long nTenths = std::llround(dValue * 10.0);
    char buffer[32];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, nTenths / 10).ptr;
    // Division truncates towards zero, so -0.4 gives -4 tenths and a whole part of 0 without a
    // sign; the minus is added by hand for -9 to -1 tenths. From -10 on, to_chars writes it.
    if (nTenths < 0 && nTenths > -10)
        out += '-';
    out.append(buffer, end);
    if (nTenths % 10 != 0) {
        out += '.';
        // The remainder of a negative number is negative, so -123 leaves -3 and abs turns it into
        // the digit 3.
        out += static_cast<char>('0' + std::abs(nTenths % 10));
    }
}

void AppendPoint(std::string& out, const CPicturePoint& point)
{
    AppendNumber(out, point.dX);
    out += ' ';
    AppendNumber(out, point.dY);
}

// XML text: the five special characters escaped; bytes that are not UTF-8,
// and control characters XML does not allow, as U+FFFD.
void AppendText(std::string& out, const std::string& strText)
{
    const char kReplacement[] = "\xEF\xBF\xBD";
    for (std::size_t i = 0; i < strText.size();) {
        const unsigned char c = static_cast<unsigned char>(strText[i]);
        if (c < 0x80) {
            switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default:
                // Tab is the one character below 0x20 that is kept; line feeds and carriage
                // returns are replaced as well.
                if (c < 0x20 && c != '\t')
                    out += kReplacement;
                else
                    out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // A length of 0 means that no valid sequence starts here. Only this one byte is then
        // replaced and the next is tried afresh, so valid characters after a stray byte survive
        // and the loop still advances.
        const std::size_t nLength = Utf8SequenceLength(std::string_view(strText).substr(i));
        if (nLength == 0) {
            out += kReplacement;
            ++i;
        } else {
            out.append(strText, i, nLength);
            i += nLength;
        }
    }
}

void AppendOutlines(std::string& out, const std::vector<std::vector<CPicturePoint>>& lines, bool bClosed)
{
    for (const auto& line : lines) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            // Each outline starts its own subpath. The blank before M is left out straight after
            // the opening quote of the d attribute, so the caller must append that quote just
            // before the call. Two open lines give "M10 20L30 40 M50 60L70 80".
            out += i == 0 ? (out.back() == '"' ? "M" : " M") : "L";
            AppendPoint(out, line[i]);
        }
        if (bClosed)
            out += "Z";
    }
}

void AppendInteger(std::string& out, long long nValue)
{
    // A long long needs at most 20 characters with its sign, so the buffer has room for any value.
    char buffer[32];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, nValue).ptr);
}

}  // namespace

std::string RouteSvgText(const CRoutePicture& picture)
{
    // Must count exactly the lines written beneath the map: the summary, the listed findings and
    // the unlisted kinds.
    const int nTextLines =
        1 + static_cast<int>(picture.measure.findings.size() + picture.measure.unlisted.size());
    // The first baseline is one line height below the map, which leaves 8 pixels under the last.
    // For a map 420 high with four lines the total is 420 + 8 + 72 = 500, and the last baseline is
    // at 492.
    const int nHeight = picture.nHeight + 8 + nTextLines * kLineHeight;
    std::string out;
    out.reserve(64 * 1024);

    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
    AppendInteger(out, picture.nWidth);
    out += "\" height=\"";
    AppendInteger(out, nHeight);
    // The viewBox repeats the width and height, so one unit is one pixel and the picture's
    // coordinates can be written unscaled.
    out += "\" viewBox=\"0 0 ";
    AppendInteger(out, picture.nWidth);
    out += ' ';
    AppendInteger(out, nHeight);
    out += "\" font-family=\"sans-serif\" font-size=\"13\">\n<title>";
    AppendText(out, picture.measure.strSummary);
    out += "</title>\n<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";

    // The map, clipped to its rectangle.
    out += "<clipPath id=\"map\"><rect width=\"";
    AppendInteger(out, picture.nWidth);
    out += "\" height=\"";
    AppendInteger(out, picture.nHeight);
    // The group opened here clips everything up to its closing tag after the marks, so lines that
    // run past the map's edge do not reach the text beneath.
    out += "\"/></clipPath>\n<g clip-path=\"url(#map)\">\n<rect width=\"";
    AppendInteger(out, picture.nWidth);
    out += "\" height=\"";
    AppendInteger(out, picture.nHeight);
    out += "\" fill=\"" + std::string(kSea) + "\"/>\n";
    if (!picture.land.empty()) {
        out += "<path fill=\"" + std::string(kLand) + "\" stroke=\"" + kCoast + "\" stroke-width=\"0.6\" d=\"";
        AppendOutlines(out, picture.land, true);
        out += "\"/>\n";
    }
    if (!picture.route.empty()) {
        // SVG fills a path in black by default, even an open one, so the route has to switch the
        // fill off.
        out += "<path fill=\"none\" stroke=\"" + std::string(kRoute) +
               "\" stroke-width=\"2\" stroke-linejoin=\"round\" stroke-linecap=\"round\" d=\"";
        AppendOutlines(out, picture.route, false);
        out += "\"/>\n";
    }
    if (!picture.dots.empty()) {
        out += "<g fill=\"" + std::string(kRoute) + "\">\n";
        for (const CPicturePoint& dot : picture.dots) {
            out += "<circle cx=\"";
            AppendNumber(out, dot.dX);
            out += "\" cy=\"";
            AppendNumber(out, dot.dY);
            out += "\" r=\"2.5\"/>\n";
        }
        out += "</g>\n";
    }
    for (const CPictureMark& mark : picture.marks) {
        const bool bFinding = mark.nKind == MARK_FINDING;
        const char* pszColour = bFinding ? kFinding : kRoute;
        out += "<circle cx=\"";
        AppendNumber(out, mark.at.dX);
        out += "\" cy=\"";
        AppendNumber(out, mark.at.dY);
        // A finding is an open ring of radius 7, so a dot or an end mark of radius 5 at the same
        // point still shows inside it. The end marks are filled white and cover the dot.
        out += bFinding ? "\" r=\"7\" fill=\"none\" stroke=\"" : "\" r=\"5\" fill=\"#ffffff\" stroke=\"";
        out += pszColour;
        out += "\" stroke-width=\"2.5\"/>\n<text x=\"";
        AppendNumber(out, mark.labelAt.dX);
        out += "\" y=\"";
        AppendNumber(out, mark.labelAt.dY);
        // With text-anchor "end" the x coordinate is where the label ends, which is what labelAt
        // means when bLabelEnds is set.
        out += mark.bLabelEnds ? "\" text-anchor=\"end\"" : "\"";
        out += " font-weight=\"bold\" fill=\"";
        out += pszColour;
        // The white stroke is painted before the fill, so it forms a halo that keeps the label
        // readable over lines without thinning its letters.
        out += "\" stroke=\"#ffffff\" stroke-width=\"3\" paint-order=\"stroke\">";
        AppendText(out, mark.strLabel);
        out += "</text>\n";
    }
    out += "</g>\n";

    // The summary and the findings beneath the map.
    int nBaseline = picture.nHeight + kLineHeight;
    out += "<text x=\"8\" y=\"";
    AppendInteger(out, nBaseline);
    out += "\" fill=\"" + std::string(kText) + "\">";
    AppendText(out, picture.measure.strSummary);
    out += "</text>\n";
    for (const CRouteFinding& finding : picture.measure.findings) {
        // The baseline moves down before each line is written, so it stays on the last line used
        // and the unlisted kinds carry on from there.
        nBaseline += kLineHeight;
        out += "<text x=\"8\" y=\"";
        AppendInteger(out, nBaseline);
        out += "\" fill=\"" + std::string(kFinding) + "\">Warning: ";
        AppendText(out, finding.strText);
        out += "</text>\n";
    }
    for (const std::string& strUnlisted : picture.measure.unlisted) {
        nBaseline += kLineHeight;
        out += "<text x=\"8\" y=\"";
        AppendInteger(out, nBaseline);
        out += "\" fill=\"" + std::string(kFinding) + "\">Warning: ";
        AppendText(out, strUnlisted);
        out += "</text>\n";
    }
    out += "</svg>\n";
    return out;
}
