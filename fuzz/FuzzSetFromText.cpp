// SetFromText on arbitrary name and coordinate texts: true or false, never a
// crash; on true the name is stored as given.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/Waypoint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    std::string strName = provider.ConsumeRandomLengthString(64);
    std::string strLatitude = provider.ConsumeRandomLengthString(256);
    std::string strLongitude = provider.ConsumeRemainingBytesAsString();

    CWaypoint waypoint;
    const bool bSet = waypoint.SetFromText(strName, strLatitude, strLongitude);
    if (waypoint.m_strName != strName)
        std::abort();
    // Without a degree marker in the latitude nothing but the name may change.
    if (strLatitude.find_first_of(std::string("\xB0*", 2)) == std::string::npos &&
        (bSet || waypoint.m_dLatitude != 0.0 || waypoint.m_dLongitude != 0.0))
        std::abort();
    return 0;
}
