// The FS9 reader on arbitrary bytes; an accepted plan must survive the writer.

#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzPlanCheck.h"
#include "readers/ReadFs9Plan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    CFlightPlan plan;
    if (ReadFs9Plan(plan, stream))
        fuzzcheck::CheckRoundTrip(plan);
    return 0;
}
