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

// For a path that DetectInputKind found INPUT_INVALID, what the file is, told
// from its first bytes: the system's text when it cannot be opened ("No such
// file or directory", "Is a directory"), "empty file", "UTF-16 text; save it
// as UTF-8", an X-Plane 11 or later plan, a first line over 1023 bytes, and
// otherwise "not an FS9, FSX or X-Plane plan" with the start of its first line.
std::string DescribeRefusedInput(const std::string& path);
