/*
 * Turns the XML of a Little Navmap plan into waypoints, departure and destination of a
 * CFlightPlan, and describes its procedures in words. The public functions pass their source, with
 * ReadLnmText as the callback and the plan as its context, to the shared planner readers. After
 * parsing, ReadLnmDocument takes the waypoints first, since the airports may fall back on them,
 * and the procedures last. A failure returns at once and keeps what was already stored in the
 * plan.
 */
#include "readers/ReadLnmPlan.h"

#include <tinyxml.h>

#include <memory>
#include <utility>

#include "model/FlightPlan.h"
#include "readers/ControlCharacterProblem.h"
#include "readers/PlannerText.h"
#include "readers/Reason.h"
#include "text/QuoteText.h"

namespace {

// "the departure HAROB6 with the transition SEA from runway 16L", "the arrival
// GLASR3", "the ILS approach I16R"; another kind of procedure by its element.
std::string ProcedureText(const TiXmlElement* procedure)
{
    const std::string strElement = procedure->Value();
    const std::string strName = ChildElementText(procedure, "Name");
    const std::string strRunway = ChildElementText(procedure, "Runway");
    const std::string strTransition = ChildElementText(procedure, "Transition");
    const std::string transition =
        strTransition.empty() ? std::string() : " with the transition " + EscapeText(strTransition, 40);
    // Used for a SID alone; a STAR's runway is not told, and an approach names its runway just
    // when it has no better name.
    const std::string runway = strRunway.empty() ? std::string() : " from runway " + EscapeText(strRunway, 40);
    if (strElement == "SID")
        return "the departure " + EscapeText(strName, 40) + transition + runway;
    if (strElement == "STAR")
        return "the arrival " + EscapeText(strName, 40) + transition;
    if (strElement == "Approach") {
        const std::string strType = ChildElementText(procedure, "Type");
        const std::string strArinc = ChildElementText(procedure, "ARINC");
        // The ARINC name goes first, then Name, then Runway. Type ILS with ARINC I16R gives "the
        // ILS approach I16R"; with neither ARINC nor Name and runway 16R it gives "the ILS
        // approach 16R".
        const std::string strWhich = !strArinc.empty() ? strArinc : !strName.empty() ? strName : strRunway;
        return "the " + (strType.empty() ? std::string() : EscapeText(strType, 40) + " ") + "approach" +
               (strWhich.empty() ? std::string() : " " + EscapeText(strWhich, 40)) + transition;
    }
    return "the procedure " + EscapeText(strElement, 40) + (strName.empty() ? "" : " " + EscapeText(strName, 40));
}

bool ReadLnmDocument(CFlightPlan& plan, const TiXmlDocument& document, std::string* pstrReason)
{
    const TiXmlElement* root = document.FirstChildElement("LittleNavmap");
    if (!root)
        return FailWithReason(pstrReason, "no LittleNavmap element");
    const TiXmlElement* flightPlan = root->FirstChildElement("Flightplan");
    if (!flightPlan)
        return FailWithReason(pstrReason, "no Flightplan element in LittleNavmap");
    const TiXmlElement* waypoints = flightPlan->FirstChildElement("Waypoints");
    if (!waypoints)
        return FailWithReason(pstrReason, "no Waypoints element in Flightplan");

    // Counts from 1 for the reasons, and moves on in the loop header together with the element.
    std::size_t nIndex = 1;
    for (const TiXmlElement* waypoint = waypoints->FirstChildElement("Waypoint"); waypoint;
         waypoint = waypoint->NextSiblingElement("Waypoint"), ++nIndex) {
        const std::string strIdent = ChildElementText(waypoint, "Ident");
        const std::string where = PlannerWaypointText(ElementLine(waypoint), "waypoint", nIndex, strIdent);
        // Checked before the position is looked at, so a waypoint with both faults is reported for
        // its Ident.
        if (const std::string strProblem = ControlCharacterProblem(strIdent); !strProblem.empty())
            return FailWithReason(pstrReason, where + ": the Ident " + strProblem);
        const TiXmlElement* position = waypoint->FirstChildElement("Pos");
        if (!position)
            return FailWithReason(pstrReason, where + ": no Pos element");
        // Attribute gives null when the attribute is missing. The calls below put "" in its place,
        // so a missing Lat or Lon is handled like an empty one.
        const char* lat = position->Attribute("Lat");
        const char* lon = position->Attribute("Lon");
        double dLatitude = 0;
        double dLongitude = 0;
        std::string strProblem;
        // Latitude is read first, and a fault there skips the longitude. The reason takes its line
        // from Pos rather than from Waypoint, as the two may stand on different lines.
        if (!ReadDecimalDegrees(lat ? lat : "", "latitude", 90, dLatitude, strProblem) ||
            !ReadDecimalDegrees(lon ? lon : "", "longitude", 180, dLongitude, strProblem))
            return FailWithReason(pstrReason, PlannerWaypointText(ElementLine(position), "waypoint", nIndex,
                                                                      strIdent) + ": " + strProblem);
        // The unique_ptr owns the waypoint until it is moved into the plan; point is null after
        // that.
        auto point = std::make_unique<CWaypoint>();
        point->SetFromDegrees(strIdent, dLatitude, dLongitude);
        point->m_key = {strIdent, ChildElementText(waypoint, "Type"), ChildElementText(waypoint, "Region"), ""};
        plan.m_waypoints.push_back(std::move(point));
    }

    // The airports: named under Departure and Destination, else the ends of the route.
    const auto airport = [&](const char* name, bool bFirst) -> std::string {
        std::string strIdent = ChildElementText(flightPlan->FirstChildElement(name), "Ident");
        // Needs the waypoints already loaded. For a route KSEA, SEA, KPDX without a Departure
        // Ident the departure becomes KSEA; with no waypoints either, the name stays empty and the
        // plan is still accepted.
        if (strIdent.empty() && !plan.m_waypoints.empty())
            strIdent = (bFirst ? plan.m_waypoints.front() : plan.m_waypoints.back())->m_strName;
        return strIdent;
    };
    plan.m_strDeparture = airport("Departure", true);
    plan.m_strDestination = airport("Destination", false);
    // Names taken from Departure or Destination have not been through the check in the waypoint
    // loop, so both airports are checked here. The list holds pointers, which avoids copying the
    // strings.
    for (const std::string* pstrAirport : {&plan.m_strDeparture, &plan.m_strDestination})
        if (const std::string strProblem = ControlCharacterProblem(*pstrAirport); !strProblem.empty())
            return FailWithReason(pstrReason, "the airport " + QuoteText(*pstrAirport) + " " + strProblem);

    // Procedures may be absent. Children of any element name are taken, in document order, and
    // since no failure can follow, a refused plan gains nothing in m_leftOut.
    if (const TiXmlElement* procedures = flightPlan->FirstChildElement("Procedures"))
        for (const TiXmlElement* procedure = procedures->FirstChildElement(); procedure;
             procedure = procedure->NextSiblingElement())
            plan.m_leftOut.push_back(ProcedureText(procedure));
    return true;
}

bool ReadLnmText(std::string bytes, void* pContext, std::string* pstrReason)
{
    // Owns the elements that ReadLnmDocument walks, so their pointers end with this call. The &&
    // keeps a document that failed to parse from being read.
    TiXmlDocument document;
    return ParseXmlBytes(std::move(bytes), document, pstrReason) &&
           ReadLnmDocument(*static_cast<CFlightPlan*>(pContext), document, pstrReason);
}

}  // namespace

bool ReadLnmPlan(CFlightPlan& plan, const std::string& path, std::string* pstrReason)
{
    // The plan travels as a void pointer, and ReadLnmText casts it back to CFlightPlan; the type
    // passed here and the cast there must stay the same.
    return ReadPlannerFile(path, pstrReason, ReadLnmText, &plan);
}

bool ReadLnmPlan(CFlightPlan& plan, std::istream& stream, std::string* pstrReason)
{
    return ReadPlannerStream(stream, pstrReason, ReadLnmText, &plan);
}

bool ReadLnmPlanFromBytes(CFlightPlan& plan, std::string_view bytes, std::string* pstrReason)
{
    return ReadPlannerBytes(bytes, pstrReason, ReadLnmText, &plan);
}
