#include "readers/ReadFsxPlan.h"

#include <tinyxml.h>

#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "model/FlightPlan.h"
#include "model/TextFields.h"
#include "readers/ControlCharacterProblem.h"
#include "readers/InputFile.h"
#include "readers/Reason.h"
#include "readers/Utf16Text.h"
#include "readers/XmlNesting.h"
#include "text/QuoteText.h"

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

// The line an element starts on; TinyXML counts from 1 as the readers do.
std::size_t ElementLine(const TiXmlElement* element)
{
    return static_cast<std::size_t>(element->Row());
}

// "line 12: ATCWaypoint 3 ("KOPEX")", the start of a reason about one waypoint.
std::string WaypointText(const TiXmlElement* atcWaypoint, std::size_t nIndex, const char* id)
{
    return LineReason(ElementLine(atcWaypoint), "ATCWaypoint " + std::to_string(nIndex) +
                                                    (id ? " (" + QuoteText(id) + ")" : std::string(" (no id)")));
}

// A waypoint without a position and without an id is what MSFS 2024 writes:
// it names the fix in ICAO/ICAOIdent and leaves the coordinates out, and no
// reader can make them up. Told in a pilot's words, with what to do:
//   line 21: waypoint 1 (NEKLO) has no coordinates: plans saved for MSFS 2024 ...
std::string NoCoordinatesText(const TiXmlElement* atcWaypoint, std::size_t nIndex)
{
    std::string text = LineReason(ElementLine(atcWaypoint), "waypoint " + std::to_string(nIndex));
    const TiXmlElement* icao = atcWaypoint->FirstChildElement("ICAO");
    const TiXmlElement* ident = icao ? icao->FirstChildElement("ICAOIdent") : nullptr;
    if (const std::string strIdent = ident ? FirstChildValue(ident) : std::string(); !strIdent.empty()) {
        // Escaped as in any reason, without the quotes around it.
        text += " (" + EscapeText(strIdent, 40) + ")";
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
            return FailWithReason(pstrReason,
                                  LineReason(ElementLine(airport), std::string(airport->Value()) + " " +
                                                                       QuoteText(strAirport) + " " + strProblem));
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

// Parses the bytes of a file, taken over: they become the text TinyXML is
// given where they lie, and are freed once the document is built, so that
// they and the document are never in memory twice.
bool ReadFsxText(CFlightPlan& plan, std::string bytes, std::string* pstrReason)
{
    if (StartsWithUtf16Mark(bytes)) {
        std::string utf8;
        if (!DecodeUtf16(bytes, utf8, pstrReason))
            return false;
        bytes = std::move(utf8);
    }
    // What TinyXML's file loading does, done here in place: the text ends at
    // the first NUL, and CR LF and a lone CR become LF.
    std::size_t nText = 0;
    for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\0'; ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        bytes[nText++] = bytes[i] == '\r' ? '\n' : bytes[i];
    }
    bytes.resize(nText);
    // TinyXML parses an element inside the call for its parent: a
    // document nested thousands deep would overflow the stack.
    std::string strReason;
    if (!CheckXmlNesting(bytes, strReason))
        return FailWithReason(pstrReason, strReason);
    // TinyXML steps over a UTF-8 sequence by the length its first byte
    // announces, even across the terminating NUL: a truncated sequence at
    // the end would send it reading past the buffer. NUL padding longer
    // than any sequence keeps every such step inside.
    bytes.append(kParsePadding, '\0');

    TiXmlDocument document;
    document.Parse(bytes.c_str());
    std::string().swap(bytes);  // the document holds copies of what it needs
    if (document.Error()) {
        if (document.ErrorId() == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY)
            return FailWithReason(pstrReason, "empty document");
        return FailWithReason(pstrReason, ParserErrorText(document));
    }
    return ReadFsxDocument(plan, document, pstrReason);
}

}  // namespace

bool ReadFsxPlan(CFlightPlan& plan, std::string path, std::string* pstrReason)
{
    try {
        // The file is closed before the parse: its block freed after the
        // document's nodes would have the allocator sweep through them all.
        std::string bytes;
        {
            CInputFile file;
            if (!file.Open(path, pstrReason) || !AppendRemainingBytes(file.Stream(), bytes, pstrReason))
                return false;
        }
        return ReadFsxText(plan, std::move(bytes), pstrReason);
    } catch (const std::exception&) {
        return FailWithReason(pstrReason, "out of memory");
    }
}

bool ReadFsxPlan(CFlightPlan& plan, std::istream& stream, std::string* pstrReason)
{
    try {
        std::string bytes;
        return AppendRemainingBytes(stream, bytes, pstrReason) && ReadFsxText(plan, std::move(bytes), pstrReason);
    } catch (const std::exception&) {
        return FailWithReason(pstrReason, "out of memory");  // on a huge document
    }
}

bool ReadFsxPlanFromBytes(CFlightPlan& plan, std::string_view bytes, std::string* pstrReason)
{
    try {
        return ReadFsxText(plan, std::string(bytes), pstrReason);
    } catch (const std::exception&) {
        return FailWithReason(pstrReason, "out of memory");
    }
}
