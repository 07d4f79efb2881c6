#pragma once

#include <memory>
#include <string>

#include "navdata/NavSource.h"

// A Little Navmap database (little_navmap_msfs24.sqlite, ...), opened
// read-only. Null with why in *pstrReason when it cannot be used.
std::unique_ptr<CNavSource> OpenLittleNavmapDatabase(const std::string& strPath, std::string* pstrReason);
