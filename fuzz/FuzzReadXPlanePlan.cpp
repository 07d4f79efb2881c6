// The X-Plane reader on arbitrary bytes: it accepts every readable stream
// except UTF-16 that does not decode, a name the FP file cannot hold, a
// coordinate too large to be a number and a line over 1 MiB, and the plan
// must survive the writer.

#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzPlanCheck.h"
#include "readers/ReadXPlanePlan.h"
#include "readers/Utf16Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream stream(bytes);
    CFlightPlan plan;
    std::string reason;
    if (!ReadXPlanePlan(plan, stream, &reason)) {
        std::string utf8;
        if (StartsWithUtf16Mark(bytes) && !DecodeUtf16(bytes, utf8))
            return 0;
        if (reason.find(", which an FP file cannot hold") != std::string::npos ||
            reason.find("is too large to be a number of degrees") != std::string::npos ||
            reason.find("is over 1 MiB long") != std::string::npos)
            return 0;
        fuzzcheck::Fail("ReadXPlanePlan on a readable stream", "true", "false");
    }
    fuzzcheck::CheckRoundTrip(plan);
    return 0;
}
