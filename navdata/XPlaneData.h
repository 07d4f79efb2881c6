#pragma once

#include <string>
#include <vector>

#include "navdata/NavSource.h"

// Readers of X-Plane's navigation data files, in the layouts X-Plane
// publishes and in the older ones FlightGear still ships:
//   earth_fix.dat  1101/1200  "50.033333 8.570556 ROKIL ENRT ED 2097236 [NAME]"
//                  600        "50.033333 8.570556 ROKIL"
//   earth_nav.dat  1150/1200  "3 50.053 8.637 364 11420 130 1.0 FFM ENRT ED FRANKFURT VOR-DME"
//                  810        "3 50.053 8.637 364 11420 130 1.0 FFM FRANKFURT VOR-DME"
//   apt.dat        1000-1200  "1 364 0 0 EDDF Frankfurt Main", "1302 icao_code EDDF",
//                             "1302 datum_lat 50.033", "100 ..." runways, "102 ..." helipads
//                  810/850    the same headers, "10 LAT LON NUM ..." runway segments
// Each file starts with "I" or "A", then a version line such as
// "1200 Version - data cycle 2401, build 20240104, metadata FixXP1200. ...",
// and ends with "99". A damaged row fails with the file's name and the line:
// "earth_fix.dat line 12: no longitude". Unknown row codes are skipped.

enum XPlaneFileKind {
    XPFILE_UNKNOWN,
    XPFILE_FIXES,
    XPFILE_NAVAIDS,
    XPFILE_AIRPORTS,
};

// What a data file's first lines say about it.
struct CXPlaneFileHeader {
    int nVersion = 0;        // 1200, 1101, 600, ...
    std::string strCycle;    // "2401", "2013.10"; empty when the file states none
    XPlaneFileKind nKind = XPFILE_UNKNOWN;  // from the metadata, the version or the first row
};

// Reads the header of strPath (plain or gzip). False with a reason when the
// file cannot be read or does not start as an X-Plane data file does.
bool ReadXPlaneFileHeader(const std::string& strPath, CXPlaneFileHeader& header, std::string* pstrReason);

// Each of these answers the requests of its table in requests (the others
// are left alone) by appending to candidates[i], which must already have
// requests.size() entries, in the file's order.
//   fixes: NAVPOINT_INTERSECTION; navaids: NAVPOINT_VOR (rows 3, 12, 13) and
//   NAVPOINT_NDB (row 2); airports: NAVPOINT_AIRPORT by the header's ident or
//   the "1302 icao_code" row.
// An airport's position is its datum when given, else the mean of its runway
// ends, else its first helipad. strCacheFolder (may be empty: no cache) keeps
// an index of where each airport starts, rebuilt when the file's size or time
// changes; a cache that cannot be read or written is only slower.
bool FindXPlaneFixes(const std::string& strPath, const std::vector<CNavRequest>& requests,
                     std::vector<std::vector<CNavCandidate>>& candidates, std::string* pstrReason);
bool FindXPlaneNavaids(const std::string& strPath, const std::vector<CNavRequest>& requests,
                       std::vector<std::vector<CNavCandidate>>& candidates, std::string* pstrReason);
bool FindXPlaneAirports(const std::string& strPath, const std::string& strCacheFolder,
                        const std::vector<CNavRequest>& requests,
                        std::vector<std::vector<CNavCandidate>>& candidates, std::string* pstrReason);
