#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/Waypoint.h"

// One flight plan between reading and writing. The plan owns its waypoints;
// they are only ever appended, and written in the order they were appended.
class CFlightPlan {
public:
    CFlightPlan() = default;
    virtual ~CFlightPlan() = default;

    CFlightPlan(const CFlightPlan&) = delete;
    CFlightPlan& operator=(const CFlightPlan&) = delete;

    std::string m_strDeparture;
    std::string m_strDestination;
    std::vector<std::unique_ptr<CWaypoint>> m_waypoints;
};
