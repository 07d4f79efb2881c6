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
//   <?xml ...> then <LittleNavmap ...>            -> INPUT_LNMPLN
//   <?xml ...> then <flight-plan ...>             -> INPUT_GARMIN_FPL
//   <?xml ...> then <OFP>                         -> INPUT_OFP
//   {"fetch": ..., "origin": ..., "navlog": ...}  -> INPUT_OFP
// (the root elements also on the declaration's line, or first without one;
// these only where the kinds above find none). A JSON object is an OFP when
// "origin" and "navlog" are among its members; it is read until both are
// found, the whole file when they are not. Anything else, and a file that cannot be opened, gives INPUT_INVALID; never
// INPUT_NONE. Lines are examined up to 1023 bytes each, and no more than the
// first MiB of the file (a root element after more blank lines than that is
// not looked for); the rest of the file is not read (but for JSON). A file beginning with a UTF-16 byte-order mark is decoded as
// far as those lines need (see CInputText), and is INPUT_INVALID when that
// part does not decode.
InputKind DetectInputKind(std::string path);
InputKind DetectInputKind(std::istream& stream);
