/*
 * Locates X-Plane or FlightGear data files and answers point requests from them. Each Open settles
 * which of the fixes, navaids and airports paths are set, stores the cache folder and builds the
 * description from a file header, returning null with a reason on failure. The shared FindPoints
 * later hands the set paths to the table readers. An empty path is how the two halves agree that a
 * table is absent.
 */
#include "navdata/XPlaneSource.h"

#include <exception>
#include <filesystem>
#include <initializer_list>
#include <system_error>

#include "text/PathText.h"
#include "navdata/XPlaneData.h"

namespace {

std::string JoinPath(const std::string& strFolder, const std::string& strRelative)
{
    return TextOf(PathOf(strFolder) / PathOf(strRelative));
}

bool IsFile(const std::string& strPath)
{
    // With an error code, is_regular_file reports failure as false instead of throwing, so a
    // folder that cannot be examined counts as having no such file.
    std::error_code ec;
    return std::filesystem::is_regular_file(PathOf(strPath), ec);
}

// The first of the relative paths inside strFolder that is a file; empty if none.
std::string FindFirstFile(const std::string& strFolder, std::initializer_list<const char*> relatives)
{
    // List order is preference: the first hit ends the search, so callers put the file that should
    // win in front.
    for (const char* pszRelative : relatives) {
        const std::string strPath = JoinPath(strFolder, pszRelative);
        if (IsFile(strPath))
            return strPath;
    }
    return std::string();
}

// "X-Plane 12" for 1200, "X-Plane 11" for 1100 to 1199.
std::string XPlaneName(int nVersion)
{
    // Integer division drops the minor part: 1150 / 100 gives 11, 1200 / 100 gives 12.
    return "X-Plane " + std::to_string(nVersion / 100);
}

}  // namespace

bool CXPlaneFormatSource::FindPoints(const std::vector<CNavRequest>& requests,
                                     std::vector<std::vector<CNavCandidate>>& candidates, std::string* pstrReason)
{
    // The readers append to candidates[i] and rely on one entry per request. Assigning also drops
    // whatever an earlier call left there.
    candidates.assign(requests.size(), std::vector<CNavCandidate>());
    try {
        // Each reader answers only its own table's requests, so one missing table leaves the
        // others working. The first failure ends the search, and candidates may then still hold
        // what earlier readers found.
        if (!m_strFixes.empty() && !FindXPlaneFixes(m_strFixes, requests, candidates, pstrReason))
            return false;
        if (!m_strNavaids.empty() && !FindXPlaneNavaids(m_strNavaids, requests, candidates, pstrReason))
            return false;
        if (!m_strAirports.empty() &&
            !FindXPlaneAirports(m_strAirports, m_strCacheFolder, requests, candidates, pstrReason))
            return false;
    } catch (const std::exception& error) {
        if (pstrReason)
            *pstrReason = std::string("cannot read ") + m_strDescription + ": " + error.what();
        return false;
    }
    return true;
}

std::unique_ptr<CXPlaneSource> CXPlaneSource::Open(const std::string& strFolder, const std::string& strCacheFolder,
                                                   std::string* pstrReason)
{
    auto source = std::unique_ptr<CXPlaneSource>(new CXPlaneSource());
    source->m_strFixes = FindFirstFile(strFolder, {"Custom Data/earth_fix.dat", "Resources/default data/earth_fix.dat"});
    source->m_strNavaids = FindFirstFile(strFolder, {"Custom Data/earth_nav.dat", "Resources/default data/earth_nav.dat"});
    source->m_strAirports = FindFirstFile(strFolder, {"Global Scenery/Global Airports/Earth nav data/apt.dat",
                                                      "Custom Scenery/Global Airports/Earth nav data/apt.dat"});
    source->m_strCacheFolder = strCacheFolder;
    // A missing apt.dat is tolerated here: airport requests then simply get no candidates.
    if (source->m_strFixes.empty() && source->m_strNavaids.empty()) {
        if (pstrReason)
            *pstrReason = strFolder + " is not an X-Plane installation: no Resources/default data/earth_fix.dat";
        return nullptr;
    }
    // The version and cycle people know the data by: the fixes' (or the navaids') header.
    CXPlaneFileHeader header;
    // The check above guarantees that at least one of the two paths is set, so this is never
    // empty.
    const std::string& strDescribing = source->m_strFixes.empty() ? source->m_strNavaids : source->m_strFixes;
    if (!ReadXPlaneFileHeader(strDescribing, header, pstrReason))
        return nullptr;
    source->m_strDescription = XPlaneName(header.nVersion);
    if (!header.strCycle.empty())
        source->m_strDescription += " (cycle " + header.strCycle + ")";
    return source;
}

std::unique_ptr<CXPlaneFileSource> CXPlaneFileSource::Open(const std::string& strPath,
                                                           const std::string& strCacheFolder, std::string* pstrReason)
{
    CXPlaneFileHeader header;
    if (!ReadXPlaneFileHeader(strPath, header, pstrReason))
        return nullptr;
    auto source = std::unique_ptr<CXPlaneFileSource>(new CXPlaneFileSource());
    // Exactly one path gets set, which makes FindPoints skip the other two tables.
    switch (header.nKind) {
    case XPFILE_FIXES:
        source->m_strFixes = strPath;
        break;
    case XPFILE_NAVAIDS:
        source->m_strNavaids = strPath;
        break;
    case XPFILE_AIRPORTS:
        source->m_strAirports = strPath;
        break;
    case XPFILE_UNKNOWN:
        if (pstrReason)
            *pstrReason = strPath + " holds neither fixes, navaids nor airports";
        return nullptr;
    }
    source->m_strCacheFolder = strCacheFolder;
    source->m_bOld = header.nVersion < 1100;
    // Version 1200 with cycle 2401 gives "(X-Plane 12, cycle 2401)", and without a cycle "(X-Plane
    // 12)". Version 810 gives "(cycle 2013.10)" if that cycle is stated, else "(old data)".
    source->m_strDescription = strPath + " (";
    if (!source->m_bOld)
        source->m_strDescription += XPlaneName(header.nVersion) + (header.strCycle.empty() ? "" : ", ");
    if (!header.strCycle.empty())
        source->m_strDescription += "cycle " + header.strCycle;
    else if (source->m_bOld)
        source->m_strDescription += "old data";
    source->m_strDescription += ")";
    return source;
}

std::unique_ptr<CFlightGearSource> CFlightGearSource::Open(const std::string& strFolder,
                                                           const std::string& strCacheFolder, std::string* pstrReason)
{
    auto source = std::unique_ptr<CFlightGearSource>(new CFlightGearSource());
    // Where both forms exist, the compressed file wins.
    source->m_strFixes = FindFirstFile(strFolder, {"Navaids/fix.dat.gz", "Navaids/fix.dat"});
    source->m_strNavaids = FindFirstFile(strFolder, {"Navaids/nav.dat.gz", "Navaids/nav.dat"});
    source->m_strAirports = FindFirstFile(strFolder, {"Airports/apt.dat.gz", "Airports/apt.dat"});
    source->m_strCacheFolder = strCacheFolder;
    source->m_bOld = true;
    // Airports alone are enough here, unlike in CXPlaneSource::Open.
    if (source->m_strFixes.empty() && source->m_strNavaids.empty() && source->m_strAirports.empty()) {
        if (pstrReason)
            *pstrReason = strFolder + " is not a FlightGear data folder: no Navaids/fix.dat.gz";
        return nullptr;
    }
    std::string strCycle;
    // Every file present has its header read, so an unreadable one fails the opening rather than a
    // later search. The cycle comes from the first file that states one, in the order fixes,
    // navaids, airports.
    for (const std::string* pPath : {&source->m_strFixes, &source->m_strNavaids, &source->m_strAirports}) {
        if (pPath->empty())
            continue;
        CXPlaneFileHeader header;
        if (!ReadXPlaneFileHeader(*pPath, header, pstrReason))
            return nullptr;
        if (strCycle.empty())
            strCycle = header.strCycle;
    }
    source->m_strDescription = strCycle.empty() ? "FlightGear (old data)" : "FlightGear (cycle " + strCycle + ")";
    return source;
}
