#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "navdata/NavSource.h"

// Path of a navigation-data fixture under tests/data/navdata.
std::string NavFixturePath(std::string_view name);

// The fixture X-Plane 12 installation (with Custom Data).
std::string XPlaneFixtureFolder();

// Writes text gzip-compressed to path; false in a build without zlib.
bool WriteGzipFile(const std::string& strPath, std::string_view text);

// Copies a folder tree.
void CopyFolder(const std::string& strFrom, const std::string& strTo);

// Makes the folders of path's parent and writes bytes to it.
void WriteFileMakingFolders(const std::string& strPath, std::string_view bytes);

// A request of one type, as a plan names it.
CNavRequest Fix(const std::string& strIdent, const std::string& strRegion = "", const std::string& strAirport = "");
CNavRequest Navaid(NavPointType nType, const std::string& strIdent);
CNavRequest Airport(const std::string& strIdent);
