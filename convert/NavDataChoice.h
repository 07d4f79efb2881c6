#pragma once

#include <string>
#include <vector>

class CFlightPlan;

// Which navigation data places the points of a plan that names them without
// coordinates (as MSFS 2024 saves them).
struct CNavDataChoice {
    // Named by the pilot (routemill-convert --navdata, the dialog's choice),
    // searched first, in order: an X-Plane folder, a FlightGear data folder, a
    // Little Navmap database or one data file.
    std::vector<std::string> paths;
    // Then what is found on this computer by itself: X-Plane 12 and 11,
    // Little Navmap's databases, FlightGear's data.
    bool bFindInstalled = true;
};

// The data a choice uses, for people, one line a source in the order searched:
//   X-Plane 12 (cycle 2401)
// A named path that cannot be used gives a line saying why; with no data at
// all, one line says where Routemill looked. Reads the files' headers only.
std::vector<std::string> DescribeNavData(const CNavDataChoice& choice);

// Places every waypoint of the plan that waits for its position (read
// without coordinates) from the navigation data of the choice; the plan's
// own positions are never replaced. Nothing is searched, and true is given,
// when every waypoint has its position. Otherwise false when a point is not
// found, found only implausibly far from the route, or no data can be
// searched, with why in *pstrReason (when given):
//   waypoint 4 (ROKIL, ED, intersection) is not in the navigation data searched: X-Plane 12 (cycle 2401)
// On success each placed waypoint names its source (m_strSource) and, when
// the pilot should check it, how it was chosen (m_strPlacedNote); the lines
// to tell are appended to *pWarnings (when given):
//   5 of 7 waypoints placed from X-Plane 12 navigation data (cycle 2401)
bool PlaceWaypoints(CFlightPlan& plan, const CNavDataChoice& choice, std::string* pstrReason,
                    std::vector<std::string>* pWarnings);
