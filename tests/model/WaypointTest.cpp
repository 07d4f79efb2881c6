/*
 * Fills the same waypoint twice to see that nothing of the first call stays behind.
 */
#include <gtest/gtest.h>

#include "model/Waypoint.h"

namespace {

TEST(SetFromDegrees, StoresValuesUncheckedAndReplacesAllFields)
{
    CWaypoint waypoint;
    // Latitude 123.5 is beyond 90 and longitude -200.25 beyond -180, yet both are accepted.
    EXPECT_TRUE(waypoint.SetFromDegrees("K\xC3\xA4SE", 123.5, -200.25));
    EXPECT_EQ(waypoint.m_strName, "K\xC3\xA4SE");
    EXPECT_EQ(waypoint.m_dLatitude, 123.5);
    EXPECT_EQ(waypoint.m_dLongitude, -200.25);

    EXPECT_TRUE(waypoint.SetFromDegrees("", 1.0, 2.0));
    EXPECT_EQ(waypoint.m_strName, "");
    EXPECT_EQ(waypoint.m_dLatitude, 1.0);
    EXPECT_EQ(waypoint.m_dLongitude, 2.0);
}

}  // namespace
