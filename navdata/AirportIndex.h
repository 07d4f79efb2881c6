#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Where each airport of a large apt.dat starts, kept in the user's cache
// folder so that a second lookup reads only the airports it needs. The cache
// belongs to one data file and one state of it (its size and modification
// time); any other state makes it stale.

struct CAirportIndexEntry {
    std::string strIdent;       // the header's ident, or a "1302 icao_code" that differs from it
    std::uint64_t nOffset = 0;  // byte offset of the airport's header row
    long nLine = 0;             // its line number, from 1
};

struct CFileStamp {
    std::uint64_t nSize = 0;
    std::int64_t nModified = 0;
};

// Sorts entries by ident, then by offset, as the lookups expect.
void SortAirportIndex(std::vector<CAirportIndexEntry>& entries);

// The cache file of strDataPath inside strCacheFolder:
// "apt.dat-3f2a9c0d17b4e581.index".
std::string AirportIndexPath(const std::string& strCacheFolder, const std::string& strDataPath);

// Reads the index of strDataPath as it was at stamp. False (entries empty)
// when there is none, it is damaged, or it was made for another state.
bool LoadAirportIndex(const std::string& strCacheFolder, const std::string& strDataPath, const CFileStamp& stamp,
                      std::vector<CAirportIndexEntry>& entries);

// Writes the sorted entries through a temporary file renamed into place, the
// cache folder made when missing. False when it could not be written; the
// caller goes on without a cache.
bool SaveAirportIndex(const std::string& strCacheFolder, const std::string& strDataPath, const CFileStamp& stamp,
                      const std::vector<CAirportIndexEntry>& entries);
