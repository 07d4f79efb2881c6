/*
 * Turns a plan's waypoints into rows of display text and lays such rows out as an aligned table.
 * ListWaypoints formats each position, measures the leg with GeographicLib and then adds the
 * findings' texts to the notes, matching them to rows by waypoint index. WaypointTableText works
 * from finished rows alone and needs no plan. No state is kept between calls.
 */
#include "route/WaypointList.h"

#include <charconv>
#include <cmath>

#include <GeographicLib/Geodesic.hpp>

#include "model/FlightPlan.h"
#include "model/TextFields.h"

namespace {

constexpr double kMetresPerNauticalMile = 1852.0;

// The limit itself is in range, so a pole at 90 and the meridian at 180 pass; NaN and the
// infinities do not.
bool IsCoordinate(double dDegrees, double dLimit)
{
    return std::isfinite(dDegrees) && std::fabs(dDegrees) <= dLimit;
}

// A number with exactly nDecimals decimals and "." whatever the locale.
std::string FixedText(double dValue, int nDecimals)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, dValue, std::chars_format::fixed, nDecimals);
    return std::string(buffer, result.ptr);
}

// The characters of a UTF-8 text, for padding columns.
std::size_t CharacterCount(const std::string& text)
{
    std::size_t nCount = 0;
    for (const char ch : text)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80)
            ++nCount;
    return nCount;
}

// A cell as a terminal may show it: control characters and bytes that are
// not UTF-8 escaped, as in every reason.
std::string TerminalCell(const std::string& text)
{
    // The first and last characters of the quoted text are cut off, leaving the escaped text
    // without its quotes; this needs a result of at least two characters.
    const std::string strQuoted = QuoteText(text, 200);
    return strQuoted.substr(1, strQuoted.size() - 2);
}

}  // namespace

const char* const kWaypointColumns[6] = {"Waypoint", "Latitude", "Longitude", "Leg (nm)", "Position from", "Note"};

std::string DegreesMinutesText(double dDegrees, bool bLatitude)
{
    if (!IsCoordinate(dDegrees, bLatitude ? 90.0 : 180.0))
        return "?";
    const char chHemisphere = bLatitude ? (dDegrees < 0 ? 'S' : 'N') : (dDegrees < 0 ? 'W' : 'E');
    // Rounded to a tenth of a minute first, so that 59.96' becomes the next degree.
    const long long nTenths = std::llround(std::fabs(dDegrees) * 600.0);
    // For 50.0333 the 30020 tenths split into 50 degrees and 20 tenths, shown as 02.0'. Splitting
    // the rounded integer keeps the minutes below 60.
    const long long nWhole = nTenths / 600;
    const long long nMinuteTenths = nTenths % 600;
    std::string degrees = std::to_string(nWhole);
    // Pads to two digits for a latitude and three for a longitude, so 8 becomes 008. The size is
    // compared first because the subtraction is unsigned and would wrap for a longer text.
    degrees.insert(0, (bLatitude ? 2 : 3) > static_cast<int>(degrees.size()) ? (bLatitude ? 2 : 3) - degrees.size() : 0,
                   '0');
    std::string minutes = std::to_string(nMinuteTenths / 10);
    if (minutes.size() < 2)
        minutes.insert(0, 1, '0');
    return chHemisphere + degrees + "\xC2\xB0" + minutes + "." + std::to_string(nMinuteTenths % 10) + "'";
}

std::vector<CWaypointRow> ListWaypoints(const CFlightPlan& plan, const std::vector<CRouteFinding>& findings)
{
    std::vector<CWaypointRow> rows;
    rows.reserve(plan.m_waypoints.size());
    const CWaypoint* previous = nullptr;
    for (const auto& waypoint : plan.m_waypoints) {
        CWaypointRow row;
        row.strName = waypoint->m_strName;
        row.strLatitude = DegreesMinutesText(waypoint->m_dLatitude, true);
        row.strLongitude = DegreesMinutesText(waypoint->m_dLongitude, false);
        const bool bUsable = IsCoordinate(waypoint->m_dLatitude, 90.0) && IsCoordinate(waypoint->m_dLongitude, 180.0);
        // An unusable waypoint gets no leg and does not become previous, so for A, an unusable
        // point and B, the row of B holds the distance from A to B.
        if (previous && bUsable) {
            double dMetres = 0.0;
            GeographicLib::Geodesic::WGS84().Inverse(previous->m_dLatitude, previous->m_dLongitude,
                                                     waypoint->m_dLatitude, waypoint->m_dLongitude, dMetres);
            row.strLeg = FixedText(dMetres / kMetresPerNauticalMile, 1);
        }
        if (bUsable)
            previous = waypoint.get();
        row.strSource = waypoint->m_strSource.empty() ? "plan" : waypoint->m_strSource;
        row.strNote = waypoint->m_strPlacedNote;
        rows.push_back(std::move(row));
    }
    // This runs once all rows exist because findings refer to them by index; an index past the
    // last row is skipped. A placement note already there stays in front, separated by "; ".
    for (const CRouteFinding& finding : findings) {
        if (finding.nWaypoint >= rows.size())
            continue;
        std::string& note = rows[finding.nWaypoint].strNote;
        note += (note.empty() ? "" : "; ") + finding.strText;
    }
    return rows;
}

std::string WaypointTableText(const std::vector<CWaypointRow>& rows)
{
    std::vector<std::vector<std::string>> cells;
    cells.push_back(std::vector<std::string>(std::begin(kWaypointColumns), std::end(kWaypointColumns)));
    for (const CWaypointRow& row : rows)
        cells.push_back({TerminalCell(row.strName), row.strLatitude, row.strLongitude, row.strLeg,
                         TerminalCell(row.strSource), TerminalCell(row.strNote)});
    // The cells already hold their escaped form, so the widths fit what is printed. The six here
    // must match kWaypointColumns and the order of the cells above.
    std::size_t widths[6] = {};
    for (const auto& line : cells)
        for (std::size_t i = 0; i < 6; ++i)
            widths[i] = std::max(widths[i], CharacterCount(line[i]));
    std::string text;
    for (const auto& line : cells) {
        std::string out;
        for (std::size_t i = 0; i < 6; ++i) {
            const std::size_t nPad = widths[i] - CharacterCount(line[i]);
            if (i == 3)  // the leg's numbers line up on the right
                out.append(nPad, ' ');
            out += line[i];
            // The leg's padding already stands in front of it, so only the two separating blanks
            // follow: 14.1 under the eight-character heading gets four blanks before it.
            if (i + 1 < 6)
                out.append((i == 3 ? 0 : nPad) + 2, ' ');
        }
        // Without this, a row with an empty note would end in padding.
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        text += out + "\n";
    }
    return text;
}
