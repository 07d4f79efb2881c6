/*
 * Turns the XML of a Garmin plan into waypoints appended to a CFlightPlan. The three public
 * functions differ in where the bytes come from; they pass ReadGarminText as the callback and the
 * plan's address as its context. That callback parses the bytes and hands the document to
 * ReadGarminDocument, which indexes the table by identifier, then walks the route and looks up its
 * points there. Points are appended as they are read, so a failure partway leaves the earlier ones
 * in the plan.
 */
#include "readers/ReadGarminFpl.h"

#include <tinyxml.h>

#include <memory>
#include <unordered_map>
#include <utility>

#include "model/FlightPlan.h"
#include "readers/ControlCharacterProblem.h"
#include "readers/PlannerText.h"
#include "readers/Reason.h"
#include "text/QuoteText.h"

namespace {

using CWaypointTable = std::unordered_multimap<std::string, const TiXmlElement*>;

// The table's waypoints by identifier, in the table's order.
CWaypointTable IndexWaypointTable(const TiXmlElement* table)
{
    // Holds pointers into the parsed document, so the index must not outlive it. Identifiers may
    // repeat, hence a multimap.
    CWaypointTable index;
    for (const TiXmlElement* waypoint = table->FirstChildElement("waypoint"); waypoint;
         waypoint = waypoint->NextSiblingElement("waypoint"))
        index.emplace(ChildElementText(waypoint, "identifier"), waypoint);
    return index;
}

// The waypoint of the table that a route-point names: the same identifier,
// and the same type and country code where the route-point gives them; of
// several, the first in the table.
const TiXmlElement* FindTableWaypoint(const CWaypointTable& index, const std::string& strIdent,
                                      const std::string& strType, const std::string& strCountry)
{
    const TiXmlElement* found = nullptr;
    const auto [first, last] = index.equal_range(strIdent);
    for (auto it = first; it != last; ++it) {
        const TiXmlElement* waypoint = it->second;
        // An empty type matches any type: for a VOR and an AIRPORT both called SEA, a route-point
        // of type VOR skips the airport, while one without a type accepts either.
        if (!strType.empty() && ChildElementText(waypoint, "type") != strType)
            continue;
        if (!strCountry.empty() && ChildElementText(waypoint, "country-code") != strCountry)
            continue;
        // An unordered_multimap promises no document order among equal keys, so the position in
        // the text decides: of matches on rows 12 and 9, row 9 wins, and on one row the smaller
        // column.
        if (!found || waypoint->Row() < found->Row() ||
            (waypoint->Row() == found->Row() && waypoint->Column() < found->Column()))
            found = waypoint;
    }
    return found;
}

bool ReadGarminDocument(CFlightPlan& plan, const TiXmlDocument& document, std::string* pstrReason)
{
    const TiXmlElement* root = document.FirstChildElement("flight-plan");
    if (!root)
        return FailWithReason(pstrReason, "no flight-plan element");
    const TiXmlElement* table = root->FirstChildElement("waypoint-table");
    if (!table)
        return FailWithReason(pstrReason, "no waypoint-table element in flight-plan");
    const TiXmlElement* route = root->FirstChildElement("route");
    if (!route)
        return FailWithReason(pstrReason, "no route element in flight-plan");

    // Built once before the walk, so that a long route does not scan the whole table again for its
    // points.
    const CWaypointTable index = IndexWaypointTable(table);
    std::size_t nIndex = 1;
    for (const TiXmlElement* point = route->FirstChildElement("route-point"); point;
         point = point->NextSiblingElement("route-point"), ++nIndex) {
        const std::string strIdent = ChildElementText(point, "waypoint-identifier");
        const std::string strType = ChildElementText(point, "waypoint-type");
        const std::string strCountry = ChildElementText(point, "waypoint-country-code");
        const std::string where = PlannerWaypointText(ElementLine(point), "route-point", nIndex, strIdent);
        if (const std::string strProblem = ControlCharacterProblem(strIdent); !strProblem.empty())
            return FailWithReason(pstrReason, where + ": the waypoint-identifier " + strProblem);
        const TiXmlElement* waypoint = FindTableWaypoint(index, strIdent, strType, strCountry);
        if (!waypoint)
            return FailWithReason(pstrReason, where + ": no waypoint of that identifier" +
                                                  (strType.empty() ? "" : ", type " + QuoteText(strType)) +
                                                  " in the waypoint-table");
        // The || stops at a bad latitude, so strProblem tells of the first fault found. The reason
        // gives the line of the table's waypoint, where the number stands, and the route-point's
        // number.
        double dLatitude = 0;
        double dLongitude = 0;
        std::string strProblem;
        if (!ReadDecimalDegrees(ChildElementText(waypoint, "lat"), "latitude", 90, dLatitude, strProblem) ||
            !ReadDecimalDegrees(ChildElementText(waypoint, "lon"), "longitude", 180, dLongitude, strProblem))
            return FailWithReason(pstrReason, LineReason(ElementLine(waypoint), "waypoint " + QuoteText(strIdent)) +
                                                  " (route-point " + std::to_string(nIndex) + "): " + strProblem);
        auto record = std::make_unique<CWaypoint>();
        record->SetFromDegrees(strIdent, dLatitude, dLongitude);
        // Type and country come from the route-point, not from the table, so they stay empty where
        // the route leaves them out.
        record->m_key = {strIdent, strType, strCountry, ""};
        plan.m_waypoints.push_back(std::move(record));
    }
    // front() and back() are undefined on an empty vector. An empty route still succeeds and
    // leaves both airports as they were.
    if (!plan.m_waypoints.empty()) {
        plan.m_strDeparture = plan.m_waypoints.front()->m_strName;
        plan.m_strDestination = plan.m_waypoints.back()->m_strName;
    }
    return true;
}

// pContext must be the address of a CFlightPlan, since the cast from void* checks nothing.
bool ReadGarminText(std::string bytes, void* pContext, std::string* pstrReason)
{
    TiXmlDocument document;
    return ParseXmlBytes(std::move(bytes), document, pstrReason) &&
           ReadGarminDocument(*static_cast<CFlightPlan*>(pContext), document, pstrReason);
}

}  // namespace

bool ReadGarminFpl(CFlightPlan& plan, const std::string& path, std::string* pstrReason)
{
    return ReadPlannerFile(path, pstrReason, ReadGarminText, &plan);
}

bool ReadGarminFpl(CFlightPlan& plan, std::istream& stream, std::string* pstrReason)
{
    return ReadPlannerStream(stream, pstrReason, ReadGarminText, &plan);
}

bool ReadGarminFplFromBytes(CFlightPlan& plan, std::string_view bytes, std::string* pstrReason)
{
    return ReadPlannerBytes(bytes, pstrReason, ReadGarminText, &plan);
}
