#pragma once

#include <iosfwd>
#include <string>

// For a path that DetectInputKind found INPUT_INVALID, what the file is, told
// from its first bytes: the system's text when it cannot be opened ("No such
// file or directory", "Is a directory"), UTF-16 that does not decode or has
// no byte-order mark, "empty file", an X-Plane layout that is not read, lines
// ending in CR alone, a first line over 1023 bytes, a UTF-8 byte-order mark
// where none may be, what an XML document of another program is when its
// root says so ("a FlightGear route, not a plan Routemill reads" for a
// PropertyList holding a route; GPX, KML, SVG, an FP file), and otherwise "not an FS9, FSX or X-Plane plan" with the
// start of its first line.
std::string DescribeRefusedInput(const std::string& path);
// The same for a file already open, from stream's current position (its start).
std::string DescribeRefusedInput(std::istream& stream);
