#include "model/Waypoint.h"

#include <cmath>
#include <string_view>
#include <utility>

#include "model/NumberText.h"
#include "text/QuoteText.h"

namespace {

constexpr double kMinutesPerDegree = 60.0;
constexpr double kSecondsPerDegree = 3600.0;

// Reads one hemisphere/degree/minute/second text into decimal degrees, with
// chNegative ('S' or 'W') as the first byte making the value negative:
//   N47* 26.99'          degrees from index 1, minutes from the first space
//   W122° 18' 37.00"     seconds after the "' " pair, only when a '"' is present
// Fails when the text has no degree marker, no space to start the minutes, or
// a '"' but no "' " pair to start the seconds, or when the value is beyond
// any number (400 digits of degrees): the FP file holds fixed-point numbers,
// never "inf". The result is then what is wrong with the text, and nullptr
// when the value was read.
const char* ParseCoordinateText(std::string_view text, char chNegative, double& dValue)
{
    const double dSign = !text.empty() && text[0] == chNegative ? -1.0 : 1.0;

    // The degree marker: "*" or the byte 0xB0 (the Latin-1 degree sign, and
    // the last byte of the UTF-8 one).
    if (text.find_first_of(std::string_view("\xB0*", 2)) == std::string_view::npos)
        return "has no degree marker (\"*\" or a degree sign)";

    // Degrees run from just after the hemisphere letter to the marker; the
    // marker cannot continue a number, so the conversion stops there itself.
    const double dDegrees = text.size() > 1 ? ParseDecimal(text.substr(1)) : 0.0;

    const std::size_t minutesStart = text.find(' ');
    if (minutesStart == std::string_view::npos)
        return "has no space before its minutes";
    const double dMinutes = ParseDecimal(text.substr(minutesStart));

    double dSeconds = 0.0;
    if (text.find('"') != std::string_view::npos) {
        const std::size_t minutesEnd = text.find('\'', minutesStart);
        const std::size_t pair = minutesEnd == std::string_view::npos ? minutesEnd : text.find("' ", minutesEnd);
        if (pair == std::string_view::npos)
            return "has a double quote but no \"' \" before its seconds";
        dSeconds = ParseDecimal(text.substr(pair + 2));
    }

    // The order of operations is fixed so that results match to the last bit.
    dValue = ((dMinutes / kMinutesPerDegree + dDegrees) + dSeconds / kSecondsPerDegree) * dSign;
    if (!std::isfinite(dValue))
        return "is too large to be a number of degrees";
    return nullptr;
}

}  // namespace

bool CWaypoint::SetFromDegrees(std::string strName, double dLatitude, double dLongitude)
{
    m_strName = std::move(strName);
    m_dLatitude = dLatitude;
    m_dLongitude = dLongitude;
    return true;
}

bool CWaypoint::SetFromText(std::string strName, std::string strLatitude, std::string strLongitude,
                            std::string* pstrReason)
{
    m_strName = std::move(strName);
    const char* pszProblem = ParseCoordinateText(strLatitude, 'S', m_dLatitude);
    if (pszProblem) {
        if (pstrReason)
            *pstrReason = "the latitude " + QuoteText(strLatitude) + " " + pszProblem;
        return false;
    }
    pszProblem = ParseCoordinateText(strLongitude, 'W', m_dLongitude);
    if (pszProblem) {
        if (pstrReason)
            *pstrReason = "the longitude " + QuoteText(strLongitude) + " " + pszProblem;
        return false;
    }
    return true;
}
