#pragma once

#include <memory>
#include <string>

#include "navdata/NavSource.h"

// Navigation data in X-Plane's file formats: an X-Plane installation, one
// data file named directly, or FlightGear's copies of the older layouts.
// Each reads its fixes, navaids and airports through navdata/XPlaneData.h.
class CXPlaneFormatSource : public CNavSource {
public:
    std::string Describe() const override { return m_strDescription; }
    bool IsOld() const override { return m_bOld; }
    bool FindPoints(const std::vector<CNavRequest>& requests, std::vector<std::vector<CNavCandidate>>& candidates,
                    std::string* pstrReason) override;

    // The files read; empty for a table this source lacks.
    const std::string& FixesPath() const { return m_strFixes; }
    const std::string& NavaidsPath() const { return m_strNavaids; }
    const std::string& AirportsPath() const { return m_strAirports; }

protected:
    std::string m_strFixes;
    std::string m_strNavaids;
    std::string m_strAirports;
    std::string m_strCacheFolder;  // empty: no index of apt.dat kept
    std::string m_strDescription;
    bool m_bOld = false;
};

// An X-Plane installation folder. Fixes and navaids come from
// "Custom Data/earth_fix.dat" and "Custom Data/earth_nav.dat" where present,
// else from "Resources/default data/"; airports from
// "Global Scenery/Global Airports/Earth nav data/apt.dat" (X-Plane 12) or
// "Custom Scenery/Global Airports/Earth nav data/apt.dat" (X-Plane 11).
// Describe(): "X-Plane 12 (cycle 2401)", from the fixes' version line.
class CXPlaneSource : public CXPlaneFormatSource {
public:
    // Null, with why in *pstrReason, when strFolder holds neither fixes nor
    // navaids ("/opt/X is not an X-Plane installation: no Resources/default
    // data/earth_fix.dat") or their headers cannot be read. strCacheFolder
    // may be empty.
    static std::unique_ptr<CXPlaneSource> Open(const std::string& strFolder, const std::string& strCacheFolder,
                                               std::string* pstrReason);
};

// One data file named directly: an earth_fix.dat, earth_nav.dat or apt.dat
// (or FlightGear's fix.dat, nav.dat, apt.dat), plain or gzip-compressed; which
// table it holds is read from its header or its first row. Describe():
// "/data/earth_fix.dat (X-Plane 12, cycle 2401)". Layouts before X-Plane 11's
// count as old data.
class CXPlaneFileSource : public CXPlaneFormatSource {
public:
    // Null with a reason when the file is not X-Plane navigation data.
    static std::unique_ptr<CXPlaneFileSource> Open(const std::string& strPath, const std::string& strCacheFolder,
                                                   std::string* pstrReason);
};

// A FlightGear data folder (Debian: /usr/share/games/flightgear) with
// "Navaids/fix.dat.gz", "Navaids/nav.dat.gz" and "Airports/apt.dat.gz" (or
// the same without ".gz"). Always old data. Describe(): "FlightGear (cycle
// 2013.10)", or "FlightGear (old data)" when the files state no cycle.
class CFlightGearSource : public CXPlaneFormatSource {
public:
    // Null with a reason when the folder holds none of the three files or
    // they cannot be read (in a build without zlib: "compressed data is not
    // supported in this build").
    static std::unique_ptr<CFlightGearSource> Open(const std::string& strFolder, const std::string& strCacheFolder,
                                                   std::string* pstrReason);
};
