#pragma once

#include <memory>
#include <string>

#include "navdata/NavSource.h"

// Little Navmap's databases, one per simulator, as that program keeps them in
// ~/.config/ABarthel/little_navmap_db/ (%APPDATA%\ABarthel\little_navmap_db\):
//   little_navmap_msfs24.sqlite, little_navmap_xp12.sqlite, little_navmap_navigraph.sqlite
// They are SQLite databases; the tables read are
//   airport  (ident, icao, lonx, laty)
//   waypoint (ident, region, airport_ident, lonx, laty)
//   vor      (ident, region, airport_ident, lonx, laty)   VOR, VORTAC, TACAN and DME rows
//   ndb      (ident, region, airport_ident, lonx, laty)
// where icao, airport_ident (and region in airport) may be missing; a column
// that is missing or NULL leaves its field empty.

// Opens strPath read-only, without locking it for writing or creating any file
// beside it (no journal, no -wal or -shm): Little Navmap may be running and
// writing it. A database held by a writer that is committing is waited for
// up to two seconds (in the open, and in each FindPoints), then reported as busy. Null, with why in *pstrReason (when given), when
// the file cannot be opened, is not SQLite, or lacks one of the tables above:
//   "little_navmap_msfs24.sqlite: not a Little Navmap database (no table waypoint with ident, region, lonx, laty)"
// Describe() names the simulator from the file name, and the AIRAC cycle when
// the database's metadata table has one: "Little Navmap (MSFS 2024, cycle 2412)".
// FindPoints looks an airport up by ident or icao, the other types in their
// own table by ident; rows without coordinates are left out.
std::unique_ptr<CNavSource> OpenLittleNavmapDatabase(const std::string& strPath, std::string* pstrReason);
