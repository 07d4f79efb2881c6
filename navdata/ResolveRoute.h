#pragma once

#include <string>
#include <vector>

#include "navdata/NavSource.h"

// Places the points of a plan that carry no coordinates by looking them up
// in the navigation data sources, in their order, and says where each came
// from. It never guesses silently: a point that is not found, or found only
// far from where the route goes, fails the whole route with a reason naming
// each such point and the data searched.

// One point of the plan, in the plan's order: the departure airport first,
// the destination airport last.
struct CRoutePoint {
    CNavRequest request;      // the point as the plan names it
    bool bKnown = false;      // the plan gives its position itself
    double dLatitude = 0.0;   // when bKnown: decimal degrees, north positive
    double dLongitude = 0.0;  // when bKnown: decimal degrees, east positive
    int nWaypoint = 0;        // its number in the plan, for messages ("waypoint 3")
};

struct CResolvedPoint {
    double dLatitude = 0.0;
    double dLongitude = 0.0;
    int nSource = -1;            // index into the sources; -1 for a position from the plan
    std::string strSource;       // that source's Describe(); empty for the plan's own
    bool bChosenAmongSeveral = false;  // the source had several plausible ones, the nearest was taken
    int nCandidates = 0;         // how many plausible ones the source had
    bool bFromOldData = false;   // the source IsOld()
};

struct CResolvedRoute {
    std::vector<CResolvedPoint> points;  // one per CRoutePoint, in order
    // For people: "5 of 6 waypoints placed from X-Plane 12 navigation data
    // (cycle 2401)", then one line per point chosen among several or found
    // only in old data: "waypoint 4 (BETO, intersection): 3 in the data, the
    // one nearest the route taken (N48°12.3' E011°21.0')".
    std::vector<std::string> warnings;
};

// Looks up every point without a position: one FindPoints call per source
// (a source is asked only for the points still unplaced), the first source
// with a plausible candidate deciding a point.
// Candidates are filtered by region where both sides have one; a terminal
// fix (strAirport set) takes that airport's fixes or en-route ones, the
// airport's own first; a fix without airport takes en-route ones, terminal
// ones only when there is no en-route one. Implausible: more than
// max(200 nm, half the route) off the line from departure to destination, or
// a detour more than ten times (and 200 nm) longer than the way around it.
// Among several, the nearest to the previous point wins.
// placesLooked: for the reason when there are no sources at all.
// False with the reason, route left unspecified:
//   "waypoint 3 (ROKIL, ED, intersection) is not in the navigation data
//   searched: X-Plane 12 (cycle 2401), Little Navmap (MSFS 2024)"
//   "the destination airport (EDDM) was found only 2,300 nm off the route in ..."
//   "no navigation data found: looked in ...; name ... with --navdata PATH"
bool ResolveRoute(const std::vector<CRoutePoint>& points, const std::vector<CNavSource*>& sources,
                  const std::vector<std::string>& placesLooked, CResolvedRoute& route, std::string* pstrReason);

// "waypoint 3 (ROKIL, ED, intersection)", "the departure airport (EDDF)".
std::string DescribeRoutePoint(const std::vector<CRoutePoint>& points, std::size_t nIndex);

// "N48°12.3' E011°21.0'", whatever the locale.
std::string FormatPosition(double dLatitude, double dLongitude);

// Great-circle distance in nautical miles (a sphere of the mean radius).
double DistanceNm(double dLatitude1, double dLongitude1, double dLatitude2, double dLongitude2);
