#pragma once

#include <string>
#include <vector>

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
//   X-Plane 12 (cycle 2401): /home/pilot/X-Plane 12
// A named path that cannot be used gets a line saying why; with no data at
// all, one line says where Routemill looked.
std::vector<std::string> DescribeNavData(const CNavDataChoice& choice);
