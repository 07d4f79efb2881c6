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

    // What the plan holds that the FP file cannot, for a warning, each as
    // "the departure ANEK3F from runway 25C", in the plan's order.
    std::vector<std::string> m_leftOut;
};

// True when a waypoint still waits for its position (read without coordinates).
inline bool HasUnplacedWaypoints(const CFlightPlan& plan)
{
    for (const auto& waypoint : plan.m_waypoints)
        if (!waypoint->m_bPlaced)
            return true;
    return false;
}
