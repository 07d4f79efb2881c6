#pragma once

#include <string>

// What a plan names a point by when it leaves out the coordinates, as MSFS
// 2024 saves them, for a lookup in navigation data:
//   <ATCWaypointType>Intersection</ATCWaypointType>
//   <ICAO><ICAORegion>ED</ICAORegion><ICAOIdent>ROKIL</ICAOIdent></ICAO>
struct CWaypointKey {
    std::string strIdent;    // ICAOIdent: "ROKIL"
    std::string strType;     // ATCWaypointType: "Intersection", "VOR", "NDB", "Airport", "User"
    std::string strRegion;   // ICAORegion: "ED"; may be empty
    std::string strAirport;  // ICAOAirport: the airport of a terminal fix; usually empty
};

// One route point: a name and a position in decimal degrees (north and east
// positive). Values are stored exactly as given: no range check, no rounding.
class CWaypoint {
public:
    CWaypoint() = default;
    virtual ~CWaypoint() = default;

    // Replaces all three fields. Always succeeds.
    bool SetFromDegrees(std::string strName, double dLatitude, double dLongitude);

    // Sets the name and both coordinates from hemisphere/degree/minute/second
    // text such as "N47* 26.99'" or "W122° 18' 37.00\"". The name is stored
    // first; false when a text has no degree marker ("*" or the byte 0xB0),
    // or no space to start its minutes, or a double quote without a
    // "' " pair to start its seconds, or a value too large to be a number
    // (400 digits of degrees, "too large to be a number of degrees"). After false the record is partly set
    // and must be discarded, and *pstrReason (when given) says which text
    // failed and why: the latitude "N47 26'" has no degree marker ("*" or a
    // degree sign).
    bool SetFromText(std::string strName, std::string strLatitude, std::string strLongitude,
                     std::string* pstrReason = nullptr);

    std::string m_strName;
    double m_dLatitude = 0.0;
    double m_dLongitude = 0.0;

    // False for a point read without coordinates: its position is 0, 0 until
    // a lookup of m_key places it. Such a point is never written.
    bool m_bPlaced = true;
    CWaypointKey m_key;
    // Where the position came from: empty for the plan itself, else the
    // navigation data that placed it ("X-Plane 12 (cycle 2401)").
    std::string m_strSource;
    // How it was placed, when the pilot should check it: "3 in the data, the
    // one nearest the route taken"; empty otherwise.
    std::string m_strPlacedNote;
};
