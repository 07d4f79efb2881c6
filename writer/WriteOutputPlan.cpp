#include "writer/WriteOutputPlan.h"

#include <charconv>
#include <ostream>
#include <string_view>

#include "model/FlightPlan.h"
#include "writer/OutputFile.h"

namespace {

// Writes text with "&", "<" and ">" escaped so the file stays well-formed;
// every other byte, including those above 0x7F, goes out unchanged.
void WriteXmlText(std::ostream& stream, std::string_view text)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* escape = nullptr;
        switch (text[i]) {
        case '&': escape = "&amp;"; break;
        case '<': escape = "&lt;"; break;
        case '>': escape = "&gt;"; break;
        default: continue;
        }
        stream.write(text.data() + start, static_cast<std::streamsize>(i - start));
        stream << escape;
        start = i + 1;
    }
    stream.write(text.data() + start, static_cast<std::streamsize>(text.size() - start));
}

// Fixed point, six decimals, "." whatever the locale; to_chars writes
// "-0.000000" for negative zero and for negatives that round to zero.
void WriteCoordinate(std::ostream& stream, double dValue)
{
    char buffer[400];  // room for the largest double in fixed notation
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, dValue, std::chars_format::fixed, 6);
    if (ec == std::errc())
        stream.write(buffer, ptr - buffer);
    else
        stream.setstate(std::ios::failbit);
}

void WriteLine(std::ostream& stream, int nTabs, std::string_view text)
{
    for (int i = 0; i < nTabs; ++i)
        stream << '\t';
    stream << text << "\r\n";
}

}  // namespace

void CWaypoint::WriteXml(std::ostream& stream) const
{
    WriteLine(stream, 3, "<Route_Waypoint>");
    stream << "\t\t\t\t<Name>";
    WriteXmlText(stream, m_strName);
    stream << "</Name>\r\n";
    WriteLine(stream, 4, "<Type>Normal</Type>");
    stream << "\t\t\t\t<Latitude>";
    WriteCoordinate(stream, m_dLatitude);
    stream << "</Latitude>\r\n";
    stream << "\t\t\t\t<Longitude>";
    WriteCoordinate(stream, m_dLongitude);
    stream << "</Longitude>\r\n";
    WriteLine(stream, 4, "<Speed>0</Speed>");
    WriteLine(stream, 4, "<Altitude>0</Altitude>");
    WriteLine(stream, 4, "<AltitudeCons>0</AltitudeCons>");
    WriteLine(stream, 4, "<AltitudeRestriction>none</AltitudeRestriction>");
    WriteLine(stream, 3, "</Route_Waypoint>");
}

bool WriteOutputPlan(const CFlightPlan& plan, std::ostream& stream)
{
    WriteLine(stream, 0, "<FLIGHTPLAN>");
    stream << "\t<OriginAirport>";
    WriteXmlText(stream, plan.m_strDeparture);
    stream << "</OriginAirport>\r\n";
    stream << "\t<DestinationAirport>";
    WriteXmlText(stream, plan.m_strDestination);
    stream << "</DestinationAirport>\r\n";
    WriteLine(stream, 1, "<ROUTE>");
    WriteLine(stream, 2, "<LEGS>");
    for (const auto& waypoint : plan.m_waypoints)
        waypoint->WriteXml(stream);
    WriteLine(stream, 2, "</LEGS>");
    WriteLine(stream, 1, "</ROUTE>");
    WriteLine(stream, 0, "</FLIGHTPLAN>");
    stream.flush();
    return static_cast<bool>(stream);
}

bool WriteOutputPlan(const CFlightPlan& plan, std::string path, std::string* pstrReason)
{
    COutputFile output;
    if (output.Open(path)) {
        // A stream that failed holds a plan cut short: never put it in place.
        if (WriteOutputPlan(plan, output.Stream())) {
            if (output.Commit())
                return true;
        } else {
            output.Abandon();
        }
    }
    if (pstrReason)
        *pstrReason = output.Error().empty() ? "cannot write the plan" : output.Error();
    return false;
}
