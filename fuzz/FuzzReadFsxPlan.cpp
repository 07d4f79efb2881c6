// The FSX reader (TinyXML) on arbitrary bytes; an accepted plan must survive
// the writer.

#include <cstdint>
#include <string_view>

#include "FuzzPlanCheck.h"
#include "readers/ReadFsxPlan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFlightPlan plan;
    if (ReadFsxPlanFromBytes(plan, std::string_view(reinterpret_cast<const char*>(data), size)))
        fuzzcheck::CheckRoundTrip(plan);
    return 0;
}
