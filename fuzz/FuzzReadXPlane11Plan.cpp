// The X-Plane 11/12 reader on arbitrary bytes: an accepted plan has every
// coordinate in range and must survive the writer.

#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzPlanCheck.h"
#include "readers/ReadXPlane11Plan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    CFlightPlan plan;
    if (!ReadXPlane11Plan(plan, stream))
        return 0;
    for (const auto& waypoint : plan.m_waypoints) {
        if (!(waypoint->m_dLatitude >= -90.0 && waypoint->m_dLatitude <= 90.0 && waypoint->m_dLongitude >= -180.0 &&
              waypoint->m_dLongitude <= 180.0))
            fuzzcheck::Fail("coordinate range", "within -90..90, -180..180", waypoint->m_strName);
    }
    fuzzcheck::CheckRoundTrip(plan);
    return 0;
}
