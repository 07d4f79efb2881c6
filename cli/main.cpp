// routemill-convert INPUT OUTPUT: one conversion from the command line, as the
// dialog's Convert runs it. Prints the detected kind and the result.

#include <cstdio>
#include <cstring>
#include <string>

#include "convert/ConvertPlan.h"
#include "readers/DetectInputKind.h"

namespace {

constexpr int kExitUsage = 64;  // EX_USAGE

const char kUsage[] =
    "Usage: routemill-convert INPUT OUTPUT\n"
    "Converts an FS9, FSX or X-Plane flight plan (INPUT) into an FP plan file (OUTPUT).\n"
    "Prints the detected input kind and the result.\n"
    "Exit status: 0 success, 1 the input could not be read, 2 the output could not be written,\n"
    "64 wrong arguments.\n";

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 3) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }

    const std::string strInputFile = argv[1];
    const std::string strOutputFile = argv[2];
    const InputKind nInputKind = DetectInputKind(strInputFile);
    const ConvertResult result = ConvertFlightPlan(nInputKind, strInputFile, strOutputFile);

    std::printf("%s\n%s\n", InputStatusText(nInputKind), ConvertResultText(result));
    return static_cast<int>(result);  // 0 success, 1 reading error, 2 writing error
}
