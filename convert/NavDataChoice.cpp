#include "convert/NavDataChoice.h"

#include <exception>

#include "model/FlightPlan.h"
#include "navdata/FindNavData.h"
#include "navdata/ResolveRoute.h"

namespace {

// The sources of a choice, named ones first; false with why when a named
// path cannot be used.
bool FindSources(const CNavDataChoice& choice, CFoundNavSources& found, std::string* pstrReason)
{
    const CNavEnvironment environment = ReadNavEnvironment();
    // Without the installed data, an environment that names no place.
    CNavEnvironment searched;
    searched.bWindows = environment.bWindows;
    if (choice.bFindInstalled)
        searched = environment;
    return FindNavSources(choice.paths, searched, NavCacheFolder(environment), found, pstrReason);
}

NavPointType PointType(const std::string& strType)
{
    if (strType == "Airport")
        return NAVPOINT_AIRPORT;
    if (strType == "VOR")
        return NAVPOINT_VOR;
    if (strType == "NDB")
        return NAVPOINT_NDB;
    return NAVPOINT_INTERSECTION;
}

}  // namespace

std::vector<std::string> DescribeNavData(const CNavDataChoice& choice)
{
    std::vector<std::string> lines;
    try {
        CFoundNavSources found;
        std::string strReason;
        if (!FindSources(choice, found, &strReason))
            return {strReason};
        for (const auto& source : found.sources)
            lines.push_back(source->Describe());
        if (lines.empty())
            lines.push_back(DescribeNoNavData(found.placesLooked));
    } catch (const std::exception&) {
        lines = {"out of memory"};
    }
    return lines;
}

bool PlaceWaypoints(CFlightPlan& plan, const CNavDataChoice& choice, std::string* pstrReason,
                    std::vector<std::string>* pWarnings)
{
    if (!HasUnplacedWaypoints(plan))
        return true;
    try {
        std::vector<CRoutePoint> points;
        points.reserve(plan.m_waypoints.size());
        for (std::size_t i = 0; i < plan.m_waypoints.size(); ++i) {
            const CWaypoint& waypoint = *plan.m_waypoints[i];
            CRoutePoint point;
            point.request.strIdent = waypoint.m_key.strIdent.empty() ? waypoint.m_strName : waypoint.m_key.strIdent;
            point.request.nType = PointType(waypoint.m_key.strType);
            point.request.strRegion = waypoint.m_key.strRegion;
            point.request.strAirport = waypoint.m_key.strAirport;
            point.bKnown = waypoint.m_bPlaced;
            point.dLatitude = waypoint.m_dLatitude;
            point.dLongitude = waypoint.m_dLongitude;
            point.nWaypoint = static_cast<int>(i + 1);  // as the list and the picture number them
            points.push_back(std::move(point));
        }
        CFoundNavSources found;
        if (!FindSources(choice, found, pstrReason))
            return false;
        std::vector<CNavSource*> sources;
        for (const auto& source : found.sources)
            sources.push_back(source.get());
        CResolvedRoute route;
        if (!ResolveRoute(points, sources, found.placesLooked, route, pstrReason))
            return false;
        for (std::size_t i = 0; i < plan.m_waypoints.size() && i < route.points.size(); ++i) {
            CWaypoint& waypoint = *plan.m_waypoints[i];
            if (waypoint.m_bPlaced)
                continue;
            const CResolvedPoint& placed = route.points[i];
            waypoint.m_dLatitude = placed.dLatitude;
            waypoint.m_dLongitude = placed.dLongitude;
            waypoint.m_bPlaced = true;
            waypoint.m_strSource = placed.strSource;
            if (placed.bFromOldData)
                waypoint.m_strPlacedNote = "found only in old data";
            if (placed.bChosenAmongSeveral)
                waypoint.m_strPlacedNote += (waypoint.m_strPlacedNote.empty() ? "" : "; ") +
                                            std::to_string(placed.nCandidates) +
                                            " in the data, the one nearest the route taken";
        }
        if (HasUnplacedWaypoints(plan)) {  // never written as 0, 0
            if (pstrReason)
                *pstrReason = "a waypoint was left without a position";
            return false;
        }
        if (pWarnings)
            pWarnings->insert(pWarnings->end(), route.warnings.begin(), route.warnings.end());
        return true;
    } catch (const std::exception&) {
        if (pstrReason)
            *pstrReason = "out of memory";
        return false;
    }
}
