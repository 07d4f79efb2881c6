#pragma once

#include <string>
#include <vector>

#include "route/RoutePicture.h"

class CFlightPlan;

// The waypoints of a plan as a pilot checks them, one row each, in order:
//   EDDF   N50°02.0'  E008°34.2'          X-Plane 12 (cycle 2401)
//   NEKLO  N49°58.9'  E008°55.6'   14.1   X-Plane 12 (cycle 2401)
// The same rows fill the dialog's list and routemill-convert --list.
struct CWaypointRow {
    std::string strName;       // as it goes into the FP file
    std::string strLatitude;   // degrees and minutes: "N50°02.0'"; "?" for a value that is not a coordinate
    std::string strLongitude;  // "E008°34.2'"
    std::string strLeg;        // nautical miles from the previous waypoint, one decimal; empty for the first
    std::string strSource;     // "plan" for the plan's own position, else the navigation data that placed it
    std::string strNote;       // what the pilot should check about the point; empty when nothing
};

// One row per waypoint of the plan. A waypoint placed with a note (chosen
// among several, found only in old data) or with a finding of the route's
// checks (findings, as MeasureRoute gives them) carries it in strNote.
std::vector<CWaypointRow> ListWaypoints(const CFlightPlan& plan, const std::vector<CRouteFinding>& findings = {});

// The column headings, in the rows' order.
extern const char* const kWaypointColumns[6];  // "Waypoint", "Latitude", "Longitude", "Leg (nm)", "Position from", "Note"

// The rows as a text table for a terminal, columns separated by two blanks
// and padded to their widest cell (counted in characters, not bytes), a
// heading line first; each line ends in "\n". Cells are escaped for a terminal.
std::string WaypointTableText(const std::vector<CWaypointRow>& rows);

// "N50°02.0'" for 50.0333 as a latitude (bLatitude), "E008°34.2'" for 8.57 as a longitude.
std::string DegreesMinutesText(double dDegrees, bool bLatitude);
