#include "writer/WriteOutputPlan.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string_view>

#include "model/FlightPlan.h"
#include "savefile/OutputFile.h"

namespace {

// Appends text with "&", "<" and ">" escaped so the file stays well-formed;
// every other byte, including those above 0x7F, goes out unchanged.
void AppendXmlText(std::string& out, std::string_view text)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string_view escape;
        switch (text[i]) {
        case '&': escape = "&amp;"; break;
        case '<': escape = "&lt;"; break;
        case '>': escape = "&gt;"; break;
        default: continue;
        }
        out.append(text.data() + start, i - start);
        out.append(escape);
        start = i + 1;
    }
    out.append(text.data() + start, text.size() - start);
}

void AppendCoordinate(std::string& out, double dValue)
{
    char buffer[kCoordinateBufferSize];
    out.append(buffer, static_cast<std::size_t>(FormatCoordinate(buffer, dValue) - buffer));
}

void AppendWaypoint(std::string& out, const CWaypoint& waypoint)
{
    out.append("\t\t\t<Route_Waypoint>\r\n\t\t\t\t<Name>");
    AppendXmlText(out, waypoint.m_strName);
    out.append("</Name>\r\n\t\t\t\t<Type>Normal</Type>\r\n\t\t\t\t<Latitude>");
    AppendCoordinate(out, waypoint.m_dLatitude);
    out.append("</Latitude>\r\n\t\t\t\t<Longitude>");
    AppendCoordinate(out, waypoint.m_dLongitude);
    out.append("</Longitude>\r\n"
               "\t\t\t\t<Speed>0</Speed>\r\n"
               "\t\t\t\t<Altitude>0</Altitude>\r\n"
               "\t\t\t\t<AltitudeCons>0</AltitudeCons>\r\n"
               "\t\t\t\t<AltitudeRestriction>none</AltitudeRestriction>\r\n"
               "\t\t\t</Route_Waypoint>\r\n");
}

// The FP text in pieces of about kPieceBytes: the head with the first
// waypoints, more waypoints, and the tail after the last.
class CPlanPieces {
public:
    explicit CPlanPieces(const CFlightPlan& plan) : m_plan(plan) {}

    // Puts the next piece in out; false when the whole plan was given.
    bool Next(std::string& out, std::size_t nPieceBytes)
    {
        if (m_bDone)
            return false;
        out.clear();
        if (!m_bStarted) {
            m_bStarted = true;
            out.append("<FLIGHTPLAN>\r\n\t<OriginAirport>");
            AppendXmlText(out, m_plan.m_strDeparture);
            out.append("</OriginAirport>\r\n\t<DestinationAirport>");
            AppendXmlText(out, m_plan.m_strDestination);
            out.append("</DestinationAirport>\r\n\t<ROUTE>\r\n\t\t<LEGS>\r\n");
        }
        const auto& waypoints = m_plan.m_waypoints;
        while (m_nNext < waypoints.size() && out.size() < nPieceBytes)
            AppendWaypoint(out, *waypoints[m_nNext++]);
        if (m_nNext == waypoints.size()) {
            out.append("\t\t</LEGS>\r\n\t</ROUTE>\r\n</FLIGHTPLAN>\r\n");
            m_bDone = true;
        }
        return true;
    }

private:
    const CFlightPlan& m_plan;
    std::size_t m_nNext = 0;
    bool m_bStarted = false;
    bool m_bDone = false;
};

// Large enough that a write costs little per byte, small enough to stay in
// the processor's cache and to never grow with the plan.
constexpr std::size_t kPieceBytes = 256 * 1024;

}  // namespace

char* FormatCoordinate(char* first, double dValue)
{
#if defined(__SIZEOF_INT128__)
    // |dValue| = m * 2^-nShift with m an integer below 2^53, so |dValue| * 10^6
    // is the integer m * 10^6 (below 2^73) over 2^nShift: divided exactly and
    // rounded half to even, it gives the digits to_chars gives, several times
    // faster. Below 2^52, nShift is at least 1; values of 2^52 and beyond
    // (whole numbers), NaN and infinities go to to_chars.
    if (std::isfinite(dValue) && std::fabs(dValue) < 0x1p52) {
        int nExponent = 0;
        const double dFraction = std::frexp(std::fabs(dValue), &nExponent);
        const auto m = static_cast<std::uint64_t>(std::ldexp(dFraction, 53));
        const int nShift = 53 - nExponent;
        unsigned __int128 q = 0;
        if (nShift < 128) {
            const unsigned __int128 n = static_cast<unsigned __int128>(m) * 1000000u;
            q = n >> nShift;
            const unsigned __int128 r = n - (q << nShift);
            const unsigned __int128 half = static_cast<unsigned __int128>(1) << (nShift - 1);
            if (r > half || (r == half && (q & 1) != 0))
                ++q;
        }  // else below 2^-75: rounds to zero
        char* p = first;
        if (std::signbit(dValue))
            *p++ = '-';  // also for -0 and negatives that round to zero
        const auto nWhole = static_cast<std::uint64_t>(q / 1000000u);
        auto nFraction = static_cast<std::uint32_t>(q % 1000000u);
        p = std::to_chars(p, first + kCoordinateBufferSize, nWhole).ptr;
        *p++ = '.';
        for (int i = 5; i >= 0; --i) {
            p[i] = static_cast<char>('0' + nFraction % 10);
            nFraction /= 10;
        }
        return p + 6;
    }
#endif
    // Any double in fixed notation fits the buffer, so to_chars cannot fail.
    return std::to_chars(first, first + kCoordinateBufferSize, dValue, std::chars_format::fixed, 6).ptr;
}

void WriteWaypointXml(const CWaypoint& waypoint, std::ostream& stream)
{
    std::string block;
    AppendWaypoint(block, waypoint);
    stream.write(block.data(), static_cast<std::streamsize>(block.size()));
}

std::string RenderOutputPlan(const CFlightPlan& plan)
{
    std::string out;
    out.reserve(256 + plan.m_waypoints.size() * 320);  // a block is about 300 bytes and its name
    CPlanPieces(plan).Next(out, static_cast<std::size_t>(-1));
    return out;
}

bool WriteOutputPlan(const CFlightPlan& plan, std::ostream& stream)
{
    const std::string text = RenderOutputPlan(plan);
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    stream.flush();
    return static_cast<bool>(stream);
}

namespace {

// The plan saved by save, given its pieces and the place for the reason.
template <typename Save>
bool SavePlan(const CFlightPlan& plan, std::string* pstrReason, Save save)
{
    CPlanPieces pieces(plan);
    std::string strError;
    if (save([&pieces](std::string& piece) { return pieces.Next(piece, kPieceBytes); }, strError))
        return true;
    if (pstrReason)
        *pstrReason = strError.empty() ? "cannot write the plan" : strError;
    return false;
}

}  // namespace

bool WriteOutputPlan(const CFlightPlan& plan, std::string path, std::string* pstrReason)
{
    return SavePlan(plan, pstrReason, [&path](const COutputPieces& pieces, std::string& strError) {
        return SaveOutputFile(path, pieces, strError);
    });
}

bool WriteOutputPlan(const CFlightPlan& plan, COutputFolder& folder, const std::string& strName,
                     std::string* pstrReason)
{
    return SavePlan(plan, pstrReason, [&](const COutputPieces& pieces, std::string& strError) {
        return SaveOutputFile(folder, strName, pieces, strError);
    });
}
