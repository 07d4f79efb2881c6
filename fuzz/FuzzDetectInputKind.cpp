// Detection on arbitrary bytes: one of the four kinds, never a crash or hang.

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "readers/DetectInputKind.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    const InputKind nKind = DetectInputKind(stream);
    if (nKind != INPUT_INVALID && nKind != INPUT_FS9 && nKind != INPUT_FSX && nKind != INPUT_XPLANE)
        std::abort();
    return 0;
}
