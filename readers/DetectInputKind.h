#pragma once

#include <iosfwd>
#include <string>

#include "model/InputKind.h"

// Tells from a file's first lines which kind of flight plan it holds:
//   [flightplan]                                 -> INPUT_FS9
//   <?xml ...> then <SimBase.Document ...>        -> INPUT_FSX
//   I (or A), then a line holding "version"       -> INPUT_XPLANE
//   I (or A), then "3 VERSION", "3 Version", ...  -> INPUT_XPLANE
//   I (or A), then "1100 Version" (any case)      -> INPUT_XPLANE11
// Anything else, and a file that cannot be opened, gives INPUT_INVALID; never
// INPUT_NONE. Lines are examined up to 1023 bytes each; the rest of the file
// is not read, except that a file beginning with a UTF-16 byte-order mark is
// decoded whole first (see CInputText) and one that does not decode is
// INPUT_INVALID.
InputKind DetectInputKind(std::string path);
InputKind DetectInputKind(std::istream& stream);

// For a path that DetectInputKind found INPUT_INVALID, what the file is, told
// from its first bytes: the system's text when it cannot be opened ("No such
// file or directory", "Is a directory"), UTF-16 that does not decode or has
// no byte-order mark, "empty file", an X-Plane layout that is not read, lines
// ending in CR alone, a first line over 1023 bytes, a UTF-8 byte-order mark
// where none may be, and otherwise "not an FS9, FSX or X-Plane plan" with the
// start of its first line.
std::string DescribeRefusedInput(const std::string& path);
