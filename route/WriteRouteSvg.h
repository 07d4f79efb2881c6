#pragma once

#include <string>

struct CRoutePicture;

// The picture as a standalone SVG document: the map with the route and its
// marks, then the summary line and one line per finding beneath it. Numbers
// are written with "." whatever the locale, so the same picture gives the
// same bytes everywhere. Names that are not UTF-8 have their stray bytes
// shown as U+FFFD.
std::string RouteSvgText(const CRoutePicture& picture);

// The size of the map in a picture file, in pixels.
inline constexpr int kSvgMapWidth = 720;
inline constexpr int kSvgMapHeight = 420;
