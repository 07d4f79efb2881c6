// Detection on arbitrary bytes: one of the five kinds, never a crash or hang;
// bytes that begin with a UTF-16 byte-order mark and decode are detected as
// their UTF-8 twin.

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "readers/DetectInputKind.h"
#include "readers/Utf16Text.h"

namespace {

InputKind Detect(const std::string& bytes)
{
    std::istringstream stream(bytes);
    return DetectInputKind(stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const InputKind nKind = Detect(bytes);
    if (nKind != INPUT_INVALID && nKind != INPUT_FS9 && nKind != INPUT_FSX && nKind != INPUT_XPLANE &&
        nKind != INPUT_XPLANE11 && nKind != INPUT_LNMPLN && nKind != INPUT_GARMIN_FPL && nKind != INPUT_OFP)
        std::abort();
    std::string utf8;
    if (StartsWithUtf16Mark(bytes) && DecodeUtf16(bytes, utf8) && Detect(utf8) != nKind)
        std::abort();
    return 0;
}
