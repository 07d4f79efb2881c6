// The X-Plane reader on arbitrary bytes: it accepts every readable stream, and
// the plan must survive the writer.

#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzPlanCheck.h"
#include "readers/ReadXPlanePlan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    CFlightPlan plan;
    if (!ReadXPlanePlan(plan, stream))
        fuzzcheck::Fail("ReadXPlanePlan on a readable stream", "true", "false");
    fuzzcheck::CheckRoundTrip(plan);
    return 0;
}
