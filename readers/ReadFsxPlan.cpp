#include "readers/ReadFsxPlan.h"

#include <tinyxml.h>

#include <fstream>
#include <memory>
#include <vector>

#include "model/FlightPlan.h"
#include "model/TextFields.h"
#include "readers/InputFile.h"
#include "readers/XmlNesting.h"

namespace {

constexpr std::size_t kParsePadding = 8;

// The value of a node's first child node: the text of an element holding only
// character data. Empty when there is no child. Taken as a C string: a
// character reference "&#0;" decodes to a NUL byte, which ends the text here
// as it ends a line in the text readers.
std::string FirstChildValue(const TiXmlNode* node)
{
    const TiXmlNode* child = node->FirstChild();
    return child ? std::string(child->Value()) : std::string();
}

// TinyXML's error as a reason, with its place when the parser knows it:
//   line 3, column 1: not well-formed XML (error reading end tag)
std::string ParserErrorText(const TiXmlDocument& document)
{
    std::string text = document.ErrorDesc();
    while (!text.empty() && text.back() == '.')
        text.pop_back();
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    text = "not well-formed XML (" + text + ")";
    if (document.ErrorRow() <= 0)
        return text;
    return "line " + std::to_string(document.ErrorRow()) + ", column " + std::to_string(document.ErrorCol()) + ": " +
           text;
}

// "line 12: ATCWaypoint 3 ("KOPEX")", the start of a reason about one waypoint.
std::string WaypointText(const TiXmlElement* atcWaypoint, std::size_t nIndex, const char* id)
{
    return "line " + std::to_string(atcWaypoint->Row()) + ": ATCWaypoint " + std::to_string(nIndex) +
           (id ? " (" + QuoteText(id) + ")" : std::string(" (no id)"));
}

// A waypoint without a position and without an id is what MSFS 2024 writes:
// it names the fix in ICAO/ICAOIdent and leaves the coordinates out, and no
// reader can make them up. Told in a pilot's words, with what to do:
//   line 21: waypoint 1 (NEKLO) has no coordinates: plans saved for MSFS 2024 ...
std::string NoCoordinatesText(const TiXmlElement* atcWaypoint, std::size_t nIndex)
{
    std::string text = "line " + std::to_string(atcWaypoint->Row()) + ": waypoint " + std::to_string(nIndex);
    const TiXmlElement* icao = atcWaypoint->FirstChildElement("ICAO");
    const TiXmlElement* ident = icao ? icao->FirstChildElement("ICAOIdent") : nullptr;
    if (const std::string strIdent = ident ? FirstChildValue(ident) : std::string(); !strIdent.empty()) {
        // Escaped as in any reason, without the quotes around it.
        const std::string strQuoted = QuoteText(strIdent, 40);
        text += " (" + strQuoted.substr(1, strQuoted.size() - 2) + ")";
    }
    return text + " has no coordinates: plans saved for MSFS 2024 leave them out; save or export the plan for "
                  "MSFS 2020, FSX or X-Plane, which keep them";
}

bool ReadFsxDocument(CFlightPlan& plan, const TiXmlDocument& document, std::string* pstrReason)
{
    const TiXmlElement* root = document.FirstChildElement("SimBase.Document");
    if (!root)
        return FailWithReason(pstrReason, "no SimBase.Document element");
    const TiXmlElement* flightPlan = root->FirstChildElement("FlightPlan.FlightPlan");
    if (!flightPlan)
        return FailWithReason(pstrReason, "no FlightPlan.FlightPlan element in SimBase.Document");
    const TiXmlElement* departure = flightPlan->FirstChildElement("DepartureID");
    const TiXmlElement* destination = flightPlan->FirstChildElement("DestinationID");
    if (!departure)
        return FailWithReason(pstrReason, "no DepartureID element in FlightPlan.FlightPlan");
    if (!destination)
        return FailWithReason(pstrReason, "no DestinationID element in FlightPlan.FlightPlan");

    // Text the FP file cannot hold fails the read rather than the file.
    for (const TiXmlElement* airport : {departure, destination}) {
        const std::string strAirport = FirstChildValue(airport);
        if (const std::string strProblem = ControlCharacterProblem(strAirport); !strProblem.empty())
            return FailWithReason(pstrReason, "line " + std::to_string(airport->Row()) + ": " + airport->Value() +
                                                  " " + QuoteText(strAirport) + " " + strProblem);
    }
    plan.m_strDeparture = FirstChildValue(departure);
    plan.m_strDestination = FirstChildValue(destination);

    std::size_t nIndex = 1;
    for (const TiXmlElement* atcWaypoint = flightPlan->FirstChildElement("ATCWaypoint"); atcWaypoint;
         atcWaypoint = atcWaypoint->NextSiblingElement("ATCWaypoint"), ++nIndex) {
        const char* id = atcWaypoint->Attribute("id");  // a C string too: cut at a NUL
        if (const std::string strProblem = ControlCharacterProblem(id ? id : ""); !strProblem.empty())
            return FailWithReason(pstrReason, WaypointText(atcWaypoint, nIndex, id) + ": the id " + strProblem);
        const TiXmlElement* position = atcWaypoint->FirstChildElement("WorldPosition");
        if (!position && !id)
            return FailWithReason(pstrReason, NoCoordinatesText(atcWaypoint, nIndex));
        if (!position)
            return FailWithReason(pstrReason, WaypointText(atcWaypoint, nIndex, id) + ": no WorldPosition element");
        const std::string strPosition = FirstChildValue(position);
        const std::vector<std::string> fields = SplitFields(strPosition, ',');
        if (fields.size() < 2)
            return FailWithReason(pstrReason, WaypointText(atcWaypoint, nIndex, id) + ": WorldPosition " +
                                                  QuoteText(strPosition) + " has " + std::to_string(fields.size()) +
                                                  (fields.size() == 1 ? " field" : " fields") +
                                                  "; a position needs at least 2");
        auto waypoint = std::make_unique<CWaypoint>();
        std::string strProblem;
        if (!waypoint->SetFromText(id ? id : "", fields[0], fields[1], &strProblem))
            return FailWithReason(pstrReason, WaypointText(atcWaypoint, nIndex, id) + ": " + strProblem);
        plan.m_waypoints.push_back(std::move(waypoint));
    }
    return true;
}

}  // namespace

bool ReadFsxPlan(CFlightPlan& plan, std::string path, std::string* pstrReason)
{
    try {
        CInputFile file;
        return file.Open(path, pstrReason) && ReadFsxPlan(plan, file.Stream(), pstrReason);
    } catch (const std::exception&) {
        return FailWithReason(pstrReason, "out of memory");
    }
}

bool ReadFsxPlan(CFlightPlan& plan, std::istream& stream, std::string* pstrReason)
{
    try {
        std::string bytes;
        return AppendRemainingBytes(stream, bytes, pstrReason) && ReadFsxPlanFromBytes(plan, bytes, pstrReason);
    } catch (const std::exception&) {
        return FailWithReason(pstrReason, "out of memory");  // on a huge document
    }
}

bool ReadFsxPlanFromBytes(CFlightPlan& plan, std::string_view bytes, std::string* pstrReason)
{
    try {
        if (StartsWithUtf16Mark(bytes)) {
            std::string utf8;
            return DecodeUtf16(bytes, utf8, pstrReason) && ReadFsxPlanFromBytes(plan, utf8, pstrReason);
        }
        // What TinyXML's file loading does, done here on a buffer of our own:
        // the text ends at the first NUL, and CR LF and a lone CR become LF.
        std::string text;
        text.reserve(bytes.size() + kParsePadding);
        for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\0'; ++i) {
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                continue;
            text.push_back(bytes[i] == '\r' ? '\n' : bytes[i]);
        }
        // TinyXML steps over a UTF-8 sequence by the length its first byte
        // announces, even across the terminating NUL: a truncated sequence at
        // the end would send it reading past the buffer. NUL padding longer
        // than any sequence keeps every such step inside.
        // TinyXML parses an element inside the call for its parent: a
        // document nested thousands deep would overflow the stack.
        std::string strReason;
        if (!CheckXmlNesting(text, strReason))
            return FailWithReason(pstrReason, strReason);
        text.append(kParsePadding, '\0');

        TiXmlDocument document;
        document.Parse(text.c_str());
        if (document.Error()) {
            if (document.ErrorId() == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY)
                return FailWithReason(pstrReason, "empty document");
            return FailWithReason(pstrReason, ParserErrorText(document));
        }
        return ReadFsxDocument(plan, document, pstrReason);
    } catch (const std::exception&) {
        return FailWithReason(pstrReason, "out of memory");
    }
}
