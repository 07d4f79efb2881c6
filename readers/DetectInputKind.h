#pragma once

#include <iosfwd>
#include <string>

#include "model/InputKind.h"

// Tells from a file's first lines which kind of flight plan it holds:
//   [flightplan]                                -> INPUT_FS9
//   <?xml ...> then <SimBase.Document ...>       -> INPUT_FSX
//   I (or A), then "1100 version" or "3 version" -> INPUT_XPLANE
// Anything else, and a file that cannot be opened, gives INPUT_INVALID; never
// INPUT_NONE. Lines are examined up to 1023 bytes each; the rest of the file
// is not read.
InputKind DetectInputKind(std::string path);
InputKind DetectInputKind(std::istream& stream);
