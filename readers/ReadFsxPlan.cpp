#include "readers/ReadFsxPlan.h"

#include <tinyxml.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "model/FlightPlan.h"
#include "model/TextFields.h"
#include "readers/ControlCharacterProblem.h"
#include "readers/InputFile.h"
#include "readers/InputText.h"
#include "readers/Reason.h"
#include "readers/Utf16Text.h"
#include "readers/XmlNesting.h"
#include "text/QuoteText.h"

namespace {

constexpr std::size_t kParsePadding = 8;

// The reason for a file over kMaxFsxBytes.
const char kTooLargeText[] = "the file is over 64 MiB long; no plan is that long";

// The bytes of an FSX plan from what is left of stream, refused before they
// are read when the stream says there are more than kMaxFsxBytes (a file
// tells its size), and once more than that have come otherwise.
bool ReadFsxBytes(std::istream& stream, std::string& bytes, std::string* pstrReason)
{
    const std::streamsize nLeft = stream.rdbuf() ? stream.rdbuf()->in_avail() : 0;
    if (nLeft > 0 && static_cast<std::size_t>(nLeft) > kMaxFsxBytes)
        return FailWithReason(pstrReason, kTooLargeText);
    if (!AppendRemainingBytes(stream, bytes, pstrReason, kMaxFsxBytes))
        return false;
    return bytes.size() <= kMaxFsxBytes || FailWithReason(pstrReason, kTooLargeText);
}

// The value of a node's first child node: the text of an element holding only
// character data. Empty when there is no child. Taken as a C string: a
// character reference "&#0;" decodes to a NUL byte, which ends the text here
// as it ends a line in the text readers.
std::string FirstChildValue(const TiXmlNode* node)
{
    const TiXmlNode* child = node->FirstChild();
    return child ? std::string(child->Value()) : std::string();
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

// The text of an element's first child element of that name; empty when
// there is none.
std::string ChildText(const TiXmlElement* element, const char* name)
{
    const TiXmlElement* child = element ? element->FirstChildElement(name) : nullptr;
    return child ? FirstChildValue(child) : std::string();
}

// What an MSFS 2024 waypoint is named by, for a lookup in navigation data:
//   <ATCWaypointType>Intersection</ATCWaypointType>
//   <ICAO><ICAORegion>ED</ICAORegion><ICAOIdent>ROKIL</ICAOIdent><ICAOAirport>EDDF</ICAOAirport></ICAO>
CWaypointKey ReadWaypointKey(const TiXmlElement* atcWaypoint)
{
    const TiXmlElement* icao = atcWaypoint->FirstChildElement("ICAO");
    return {ChildText(icao, "ICAOIdent"), ChildText(atcWaypoint, "ATCWaypointType"), ChildText(icao, "ICAORegion"),
            ChildText(icao, "ICAOAirport")};
}

// "waypoint 2 (NEKLO)", a waypoint named by its ICAOIdent, escaped as in any
// reason, without the quotes around it.
std::string KeyedWaypointText(const TiXmlElement* atcWaypoint, std::size_t nIndex, const std::string& strIdent)
{
    std::string text = LineReason(ElementLine(atcWaypoint), "waypoint " + std::to_string(nIndex));
    if (!strIdent.empty())
        text += " (" + EscapeText(strIdent, 40) + ")";
    return text;
}

// The kinds of point that navigation data holds.
bool IsLookedUpType(const std::string& strType)
{
    return strType == "Intersection" || strType == "VOR" || strType == "NDB" || strType == "Airport";
}

// "25C" from <RunwayNumberFP>25</RunwayNumberFP><RunwayDesignatorFP>CENTER</RunwayDesignatorFP>.
std::string RunwayText(const TiXmlElement* details)
{
    std::string text = ChildText(details, "RunwayNumberFP");
    const std::string strDesignator = ChildText(details, "RunwayDesignatorFP");
    if (text.empty() || strDesignator.empty() || strDesignator == "NONE")
        return text;
    if (strDesignator == "LEFT" || strDesignator == "RIGHT" || strDesignator == "CENTER" || strDesignator == "WATER")
        return text + strDesignator[0];
    return text + strDesignator;
}

// What MSFS 2024 keeps of the procedures, which the FP file cannot hold:
//   <DepartureDetails><RunwayNumberFP>25</RunwayNumberFP><RunwayDesignatorFP>CENTER</RunwayDesignatorFP>
//     <DepartureFP>ANEK3F</DepartureFP></DepartureDetails>
//   <ArrivalDetails>...<ArrivalFP>BETO1A</ArrivalFP></ArrivalDetails>
//   <ApproachDetails><ApproachTypeFP>RNAV</ApproachTypeFP><RunwayNumberFP>26</RunwayNumberFP>...
// each told as "the departure ANEK3F from runway 25C", "the arrival BETO1A",
// "the RNAV approach 26L".
void ReadLeftOutProcedures(const TiXmlElement* flightPlan, std::vector<std::string>& leftOut)
{
    const auto transition = [](const TiXmlElement* details) {
        const std::string strTransition = ChildText(details, "TransitionFP");
        return strTransition.empty() ? std::string() : " with the transition " + EscapeText(strTransition, 40);
    };
    if (const TiXmlElement* departure = flightPlan->FirstChildElement("DepartureDetails")) {
        const std::string strName = ChildText(departure, "DepartureFP");
        const std::string strRunway = RunwayText(departure);
        if (!strName.empty())
            leftOut.push_back("the departure " + EscapeText(strName, 40) + transition(departure) +
                              (strRunway.empty() ? "" : " from runway " + EscapeText(strRunway, 40)));
        else if (!strRunway.empty())
            leftOut.push_back("the departure runway " + EscapeText(strRunway, 40));
    }
    if (const TiXmlElement* arrival = flightPlan->FirstChildElement("ArrivalDetails")) {
        if (const std::string strName = ChildText(arrival, "ArrivalFP"); !strName.empty())
            leftOut.push_back("the arrival " + EscapeText(strName, 40) + transition(arrival));
    }
    if (const TiXmlElement* approach = flightPlan->FirstChildElement("ApproachDetails")) {
        const std::string strType = ChildText(approach, "ApproachTypeFP");
        const std::string strSuffix = ChildText(approach, "SuffixFP");
        const std::string strRunway = RunwayText(approach);
        if (!strType.empty() || !strRunway.empty())
            leftOut.push_back("the " + (strType.empty() ? std::string() : EscapeText(strType, 40) + " ") +
                              (strSuffix.empty() ? std::string() : EscapeText(strSuffix, 40) + " ") + "approach" +
                              (strRunway.empty() ? "" : " " + EscapeText(strRunway, 40)) + transition(approach));
    }
}

// What MSFS 2020 writes of its procedures on each of their legs:
//   <ATCWaypoint id="DH111"><DepartureFP>AMLU1B</DepartureFP><RunwayNumberFP>23</RunwayNumberFP>
//   <ATCWaypoint id="DF640"><ArrivalFP>ASPA5E</ArrivalFP><RunwayNumberFP>7</RunwayNumberFP>...
//   <ATCWaypoint id="..."><ApproachTypeFP>ILS</ApproachTypeFP><RunwayNumberFP>7</RunwayNumberFP>...
// and a runway on an airport's own waypoint. Their legs are waypoints like
// any other; the names and runways, each told once in the plan's order,
// are what the FP file cannot hold.
class CLegProcedures {
public:
    void Read(const TiXmlElement* atcWaypoint)
    {
        const std::string strRunway = RunwayText(atcWaypoint);
        if (const std::string strName = ChildText(atcWaypoint, "DepartureFP"); !strName.empty()) {
            Keep(m_strDeparture, "the departure " + EscapeText(strName, 40) +
                                     (strRunway.empty() ? "" : " from runway " + EscapeText(strRunway, 40)));
        } else if (const std::string strArrival = ChildText(atcWaypoint, "ArrivalFP"); !strArrival.empty()) {
            Keep(m_strArrival, "the arrival " + EscapeText(strArrival, 40));
        } else if (const std::string strType = ChildText(atcWaypoint, "ApproachTypeFP"); !strType.empty()) {
            const std::string strSuffix = ChildText(atcWaypoint, "SuffixFP");
            Keep(m_strApproach, "the " + EscapeText(strType, 40) + (strSuffix.empty() ? "" : " " + EscapeText(strSuffix, 40)) +
                                    " approach" + (strRunway.empty() ? "" : " " + EscapeText(strRunway, 40)));
        } else if (!strRunway.empty() && ChildText(atcWaypoint, "ATCWaypointType") == "Airport") {
            // The first airport's runway is the departure's, a later one the destination's.
            Keep(m_bAnyLeg ? m_strDestinationRunway : m_strDepartureRunway,
                 std::string(m_bAnyLeg ? "the destination runway " : "the departure runway ") + EscapeText(strRunway, 40));
        }
        m_bAnyLeg = true;
    }

    // The ones not said already (by the MSFS 2024 details), in the plan's order.
    void Tell(std::vector<std::string>& leftOut) const
    {
        const std::string& strDeparture = m_strDeparture.empty() ? m_strDepartureRunway : m_strDeparture;
        const std::string& strArrivalRunway = m_strApproach.empty() ? m_strDestinationRunway : std::string();
        for (const std::string* pstrItem : {&strDeparture, &m_strArrival, &m_strApproach, &strArrivalRunway})
            if (!pstrItem->empty() && std::find(leftOut.begin(), leftOut.end(), *pstrItem) == leftOut.end())
                leftOut.push_back(*pstrItem);
    }

private:
    static void Keep(std::string& strItem, std::string strText)
    {
        if (strItem.empty())
            strItem = std::move(strText);
    }

    bool m_bAnyLeg = false;
    std::string m_strDeparture;
    std::string m_strDepartureRunway;
    std::string m_strArrival;
    std::string m_strApproach;
    std::string m_strDestinationRunway;
};

// An MSFS 2024 plan leaves out the airports as waypoints: they come first and
// last from DepartureID and DestinationID (placed from DepartureLLA or
// DestinationLLA when the plan has them, else looked up), unless the route
// already starts or ends there.
bool AddAirportWaypoints(CFlightPlan& plan, const TiXmlElement* flightPlan, std::string* pstrReason)
{
    const auto airport = [&](const std::string& strIdent, const char* positionName,
                             std::unique_ptr<CWaypoint>& waypoint) {
        waypoint = std::make_unique<CWaypoint>();
        waypoint->m_strName = strIdent;
        waypoint->m_key = {strIdent, "Airport", "", ""};
        const TiXmlElement* position = flightPlan->FirstChildElement(positionName);
        if (!position) {
            waypoint->m_bPlaced = false;
            return true;
        }
        const std::string strPosition = FirstChildValue(position);
        const std::vector<std::string> fields = SplitFields(strPosition, ',');
        std::string strProblem = "has " + std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") +
                                 "; a position needs at least 2";
        if (fields.size() >= 2 && waypoint->SetFromText(strIdent, fields[0], fields[1], &strProblem))
            return true;
        return FailWithReason(pstrReason, LineReason(ElementLine(position), std::string(positionName) + " " +
                                                                                 QuoteText(strPosition) + ": " + strProblem));
    };
    const auto names = [](const CWaypoint& waypoint, const std::string& strIdent) {
        return waypoint.m_strName == strIdent || waypoint.m_key.strIdent == strIdent;
    };
    std::unique_ptr<CWaypoint> departure;
    std::unique_ptr<CWaypoint> destination;
    if (!plan.m_strDeparture.empty() &&
        (plan.m_waypoints.empty() || !names(*plan.m_waypoints.front(), plan.m_strDeparture)) &&
        !airport(plan.m_strDeparture, "DepartureLLA", departure))
        return false;
    if (!plan.m_strDestination.empty() &&
        (plan.m_waypoints.empty() || !names(*plan.m_waypoints.back(), plan.m_strDestination)) &&
        !airport(plan.m_strDestination, "DestinationLLA", destination))
        return false;
    if (departure)
        plan.m_waypoints.insert(plan.m_waypoints.begin(), std::move(departure));
    if (destination)
        plan.m_waypoints.push_back(std::move(destination));
    return true;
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
    CLegProcedures legProcedures;
    for (const TiXmlElement* atcWaypoint = flightPlan->FirstChildElement("ATCWaypoint"); atcWaypoint;
         atcWaypoint = atcWaypoint->NextSiblingElement("ATCWaypoint"), ++nIndex) {
        const char* id = atcWaypoint->Attribute("id");  // a C string too: cut at a NUL
        if (const std::string strProblem = ControlCharacterProblem(id ? id : ""); !strProblem.empty())
            return FailWithReason(pstrReason, WaypointText(atcWaypoint, nIndex, id) + ": the id " + strProblem);
        legProcedures.Read(atcWaypoint);
        // MSFS 2024 names a waypoint by its ICAOIdent, without an id.
        CWaypointKey key = ReadWaypointKey(atcWaypoint);
        const std::string strName = id ? std::string(id) : key.strIdent;
        for (const std::string* pstrText : {&key.strIdent, &key.strRegion, &key.strAirport, &key.strType})
            if (const std::string strProblem = ControlCharacterProblem(*pstrText); !strProblem.empty())
                return FailWithReason(pstrReason, KeyedWaypointText(atcWaypoint, nIndex, "") + ": the ICAO name " +
                                                      QuoteText(*pstrText) + " " + strProblem);
        const TiXmlElement* position = atcWaypoint->FirstChildElement("WorldPosition");
        if (!position) {
            // Without coordinates: a point of the navigation data, looked up
            // by its name after reading.
            if (key.strIdent.empty() && id)
                return FailWithReason(pstrReason, WaypointText(atcWaypoint, nIndex, id) + ": no WorldPosition element");
            if (key.strIdent.empty())
                return FailWithReason(pstrReason, KeyedWaypointText(atcWaypoint, nIndex, "") +
                                                      " has no coordinates and no ICAOIdent to find it by");
            if (key.strType == "User")
                return FailWithReason(pstrReason, KeyedWaypointText(atcWaypoint, nIndex, strName) +
                                                      " is a user waypoint without coordinates");
            if (!IsLookedUpType(key.strType))
                return FailWithReason(pstrReason,
                                      KeyedWaypointText(atcWaypoint, nIndex, strName) + " has no coordinates, and its type " +
                                          QuoteText(key.strType) +
                                          " is none that navigation data holds (Intersection, VOR, NDB, Airport)");
            auto waypoint = std::make_unique<CWaypoint>();
            waypoint->m_strName = strName;
            waypoint->m_key = std::move(key);
            waypoint->m_bPlaced = false;
            plan.m_waypoints.push_back(std::move(waypoint));
            continue;
        }
        const std::string strPosition = FirstChildValue(position);
        const std::vector<std::string> fields = SplitFields(strPosition, ',');
        if (fields.size() < 2)
            return FailWithReason(pstrReason, WaypointText(atcWaypoint, nIndex, id) + ": WorldPosition " +
                                                  QuoteText(strPosition) + " has " + std::to_string(fields.size()) +
                                                  (fields.size() == 1 ? " field" : " fields") +
                                                  "; a position needs at least 2");
        auto waypoint = std::make_unique<CWaypoint>();
        std::string strProblem;
        if (!waypoint->SetFromText(strName, fields[0], fields[1], &strProblem))
            return FailWithReason(pstrReason, WaypointText(atcWaypoint, nIndex, id) + ": " + strProblem);
        waypoint->m_key = std::move(key);
        plan.m_waypoints.push_back(std::move(waypoint));
    }
    ReadLeftOutProcedures(flightPlan, plan.m_leftOut);
    legProcedures.Tell(plan.m_leftOut);
    // A plan of MSFS 2024 that names its points without coordinates, or whose
    // route is only procedures, flies from its departure airport to its
    // destination airport.
    const bool bOnlyProcedures = nIndex == 1 && (flightPlan->FirstChildElement("DepartureDetails") ||
                                                 flightPlan->FirstChildElement("ArrivalDetails") ||
                                                 flightPlan->FirstChildElement("ApproachDetails"));
    if (HasUnplacedWaypoints(plan) || bOnlyProcedures)
        return AddAirportWaypoints(plan, flightPlan, pstrReason);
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
    // A line longer than kMaxLineBytes is refused, as the other readers do.
    std::size_t nText = 0;
    std::size_t nLine = 1;
    std::size_t nLineStart = 0;
    for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\0'; ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        const char ch = bytes[i] == '\r' ? '\n' : bytes[i];
        bytes[nText++] = ch;
        if (ch == '\n') {
            ++nLine;
            nLineStart = nText;
        } else if (nText - nLineStart > kMaxLineBytes) {
            return FailWithReason(pstrReason, "line " + std::to_string(nLine) +
                                                  " is over 1 MiB long; no plan has lines that long");
        }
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
            if (!file.Open(path, pstrReason) || !ReadFsxBytes(file.Stream(), bytes, pstrReason))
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
        return ReadFsxBytes(stream, bytes, pstrReason) && ReadFsxText(plan, std::move(bytes), pstrReason);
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
