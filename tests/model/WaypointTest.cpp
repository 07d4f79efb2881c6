#include <gtest/gtest.h>

#include "model/FlightPlan.h"

namespace {

TEST(CWaypoint, StartsEmptyAtZero)
{
    CWaypoint waypoint;
    EXPECT_EQ(waypoint.m_strName, "");
    EXPECT_EQ(waypoint.m_dLatitude, 0.0);
    EXPECT_EQ(waypoint.m_dLongitude, 0.0);
}

TEST(SetFromDegrees, StoresValuesUncheckedAndReplacesAllFields)
{
    CWaypoint waypoint;
    EXPECT_TRUE(waypoint.SetFromDegrees("K\xC3\xA4SE", 123.5, -200.25));
    EXPECT_EQ(waypoint.m_strName, "K\xC3\xA4SE");
    EXPECT_EQ(waypoint.m_dLatitude, 123.5);
    EXPECT_EQ(waypoint.m_dLongitude, -200.25);

    EXPECT_TRUE(waypoint.SetFromDegrees("", 1.0, 2.0));
    EXPECT_EQ(waypoint.m_strName, "");
    EXPECT_EQ(waypoint.m_dLatitude, 1.0);
    EXPECT_EQ(waypoint.m_dLongitude, 2.0);
}

// Counts destructions, to check that a plan deletes each waypoint once.
class CCountedWaypoint : public CWaypoint {
public:
    explicit CCountedWaypoint(int& nDestroyed) : m_nDestroyed(nDestroyed) {}
    ~CCountedWaypoint() override { ++m_nDestroyed; }

private:
    int& m_nDestroyed;
};

TEST(CFlightPlan, DestroysEachWaypointOnce)
{
    int nDestroyed = 0;
    {
        CFlightPlan plan;
        for (int i = 0; i < 3; ++i)
            plan.m_waypoints.push_back(std::make_unique<CCountedWaypoint>(nDestroyed));
        EXPECT_EQ(nDestroyed, 0);
    }
    EXPECT_EQ(nDestroyed, 3);
}

TEST(CFlightPlan, StartsEmpty)
{
    CFlightPlan plan;
    EXPECT_EQ(plan.m_strDeparture, "");
    EXPECT_EQ(plan.m_strDestination, "");
    EXPECT_TRUE(plan.m_waypoints.empty());
}

}  // namespace
