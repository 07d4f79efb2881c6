#pragma once

#include <string>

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
    // "' " pair to start its seconds. After false the record is partly set
    // and must be discarded, and *pstrReason (when given) says which text
    // failed and why: the latitude "N47 26'" has no degree marker ("*" or a
    // degree sign).
    bool SetFromText(std::string strName, std::string strLatitude, std::string strLongitude,
                     std::string* pstrReason = nullptr);

    std::string m_strName;
    double m_dLatitude = 0.0;
    double m_dLongitude = 0.0;
};
