#pragma once

#include <string>
#include <vector>

#include "model/InputKind.h"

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

// Reads strInputFile as nInputKind and saves its picture as SVG at
// strPictureFile, as safely as an FP plan file is saved. The checks' findings
// go to warnings (also when saving fails). False with the reason in strError
// when the plan cannot be read or the picture cannot be saved.
bool SaveRoutePicture(InputKind nInputKind, const std::string& strInputFile, const std::string& strPictureFile,
                      std::vector<std::string>& warnings, std::string& strError);
