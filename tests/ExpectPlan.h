/*
 * Checks a plan's waypoints against an expected list, by name and coordinates, and reports each
 * difference as a test failure.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/FlightPlan.h"

struct CExpectedWaypoint {
    std::string name;
    double dLatitude;
    double dLongitude;
};

// The plan's waypoints are exactly these, in this order (coordinates compared exactly).
inline void ExpectWaypoints(const CFlightPlan& plan, const std::vector<CExpectedWaypoint>& expected)
{
    // The loop indexes both lists, so unequal sizes must stop here. ASSERT returns from this
    // helper only; the calling test goes on.
    ASSERT_EQ(plan.m_waypoints.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("waypoint " + std::to_string(i));
        EXPECT_EQ(plan.m_waypoints[i]->m_strName, expected[i].name);
        EXPECT_EQ(plan.m_waypoints[i]->m_dLatitude, expected[i].dLatitude);
        EXPECT_EQ(plan.m_waypoints[i]->m_dLongitude, expected[i].dLongitude);
    }
}
