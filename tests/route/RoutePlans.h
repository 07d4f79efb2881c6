#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/FlightPlan.h"

// A plan built in a test: airports and waypoints as a reader would leave them.
struct CTestPoint {
    const char* pszName;
    double dLatitude;
    double dLongitude;
};

inline void FillPlan(CFlightPlan& plan, const std::string& strDeparture, const std::string& strDestination,
                     const std::vector<CTestPoint>& points)
{
    plan.m_strDeparture = strDeparture;
    plan.m_strDestination = strDestination;
    for (const CTestPoint& point : points) {
        auto waypoint = std::make_unique<CWaypoint>();
        waypoint->SetFromDegrees(point.pszName, point.dLatitude, point.dLongitude);
        plan.m_waypoints.push_back(std::move(waypoint));
    }
}

// Routes shaped like real ones, each normal: none may raise a warning.
inline const std::vector<CTestPoint> kEuropeanRoute = {
    {"EGLL", 51.4775, -0.461389}, {"MID", 50.9550, -0.124444}, {"SFD", 50.7603, 0.121667},
    {"ABB", 50.1350, 1.854167},   {"LFPG", 49.0097, 2.547778},
};
inline const std::vector<CTestPoint> kTranspacificRoute = {
    {"RJAA", 35.7647, 140.386},  {"NIPPI", 39.8, 160.0},     {"N4217", 42.0, 170.0},
    {"N4518", 45.0, -180.0},     {"N4716", 47.0, -160.0},    {"KSEA", 47.449, -122.309},
};
// An out-and-return glider task: the same field at both ends, 2 km legs to
// and from the start line, one turnpoint 300 km out.
inline const std::vector<CTestPoint> kGliderTask = {
    {"LOWZ", 47.2928, 12.7878}, {"START", 47.30, 12.80},  {"TP1", 47.95, 16.55},
    {"FINISH", 47.30, 12.80},   {"LOWZ", 47.2928, 12.7878},
};
// North Atlantic track: long oceanic legs along 50 to 53 north.
inline const std::vector<CTestPoint> kOceanicCrossing = {
    {"KJFK", 40.6398, -73.7789}, {"HFX", 44.88, -63.51},  {"N5050", 50.0, -50.0}, {"N5140", 51.0, -40.0},
    {"N5230", 52.0, -30.0},      {"N5320", 53.0, -20.0},  {"MALOT", 53.0, -15.0}, {"EGLL", 51.4775, -0.461389},
};
// An airport, then its runway at the same position; a procedure turning back.
inline const std::vector<CTestPoint> kProcedures = {
    {"EDDH", 53.6304, 9.98823},    {"RW23", 53.6304, 9.98823},   {"D230K", 53.55, 9.85},
    {"HAM", 53.6950, 10.1650},     {"LUB", 53.9300, 10.6700},    {"RW25C", 50.0420, 8.5670},
    {"EDDF", 50.0333, 8.5706},
};
