#pragma once

#include <string>
#include <vector>

// Navigation data the pilot already has on disk (X-Plane's fixes, navaids and
// airports, Little Navmap's databases, FlightGear's data), looked up for the
// few dozen points a plan names. Nothing is copied or sent anywhere.

// What kind of point a plan names; picks the table that is searched.
enum NavPointType {
    NAVPOINT_AIRPORT,       // an airport by its ICAO code
    NAVPOINT_INTERSECTION,  // a fix: en route, or a terminal fix of an airport
    NAVPOINT_VOR,           // VOR, VOR-DME, VORTAC, TACAN or DME
    NAVPOINT_NDB,           // NDB
};

// One point a plan asks for, as an MSFS 2024 plan names it:
//   <ATCWaypointType>Intersection</ATCWaypointType>
//   <ICAO><ICAORegion>ED</ICAORegion><ICAOIdent>ROKIL</ICAOIdent></ICAO>
struct CNavRequest {
    std::string strIdent;    // "ROKIL", "EDDF"
    NavPointType nType = NAVPOINT_INTERSECTION;
    std::string strRegion;   // "ED"; empty when the plan gives none
    std::string strAirport;  // "EDDF" for a terminal fix of that airport, else empty
};

// An entry of the data with the request's identifier in the request's table.
struct CNavCandidate {
    double dLatitude = 0.0;   // decimal degrees, north positive
    double dLongitude = 0.0;  // decimal degrees, east positive
    std::string strRegion;    // as the data has it; empty where the data has no regions
    std::string strAirport;   // the airport of a terminal fix; empty en route
};

// One source of navigation data: an X-Plane installation, one data file, a
// Little Navmap database, FlightGear's data.
class CNavSource {
public:
    virtual ~CNavSource() = default;

    // For people, in reasons and warnings: "X-Plane 12 (cycle 2401)",
    // "Little Navmap (MSFS 2024)", "FlightGear (cycle 2013.10)".
    virtual std::string Describe() const = 0;

    // True for data known to be old (FlightGear's cycle 2013.10): a point
    // found only there is marked as such.
    virtual bool IsOld() const { return false; }

    // Looks up all requests at once, reading each large file at most once.
    // candidates is resized to requests.size(); candidates[i] receives every
    // entry whose identifier equals requests[i].strIdent (exactly, case
    // included) in the table its type picks, in the data's order, whatever
    // the region or airport: choosing among them is the caller's job.
    // False, with why in *pstrReason (when given), when the data cannot be
    // read ("earth_fix.dat line 12: no longitude") or is not of the expected
    // shape; candidates is then unspecified.
    virtual bool FindPoints(const std::vector<CNavRequest>& requests,
                            std::vector<std::vector<CNavCandidate>>& candidates,
                            std::string* pstrReason) = 0;
};
