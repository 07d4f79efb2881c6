/*
 * Builds the ordered list of navigation data sources to search. The pilot's paths are opened
 * first, then X-Plane installations, Little Navmap databases and FlightGear folders are looked for
 * in places derived from a CNavEnvironment. All four steps share one CSourceList, whose set of
 * identities keeps data that was already met from being opened again. A named path that cannot be
 * opened ends the search with false, whereas found data that cannot be opened is only noted in
 * skipped.
 */
#include "navdata/FindNavData.h"

#include <algorithm>
#include <exception>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#include "text/PathText.h"
#include "navdata/LittleNavmapSource.h"
#include "navdata/XPlaneSource.h"

namespace {

// An unset variable and an empty one both come back as "", so callers need only test for empty.
std::string GetEnvironment(const char* pszName)
{
    const char* pszValue = std::getenv(pszName);
    return pszValue ? std::string(pszValue) : std::string();
}

std::string JoinPath(const std::string& strFolder, const std::string& strName)
{
    return TextOf(PathOf(strFolder) / PathOf(strName));
}

// An error, such as a parent folder that may not be read, counts as no folder instead of throwing.
bool IsFolder(const std::string& strPath)
{
    std::error_code ec;
    return std::filesystem::is_directory(PathOf(strPath), ec);
}

bool Exists(const std::string& strPath)
{
    std::error_code ec;
    return std::filesystem::exists(PathOf(strPath), ec);
}

// One identity per file or folder, however it was named.
std::string IdentityOf(const std::string& strPath)
{
    // Resolves links and ".." as far as the path exists, so a link and its target give one
    // identity. When that fails, the text itself serves, and only equal spellings match.
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(PathOf(strPath), ec);
    return ec ? strPath : TextOf(canonical);
}

// A path for people: the home folder as "~" outside Windows.
std::string ShownPath(const CNavEnvironment& environment, const std::string& strPath)
{
    if (environment.bWindows || environment.strHome.empty())
        return strPath;
    // Trailing slashes go first, so a home of "/home/pilot/" also turns "/home/pilot/.x-plane"
    // into "~/.x-plane". The character after the home must be a slash, which leaves
    // "/home/pilot2/data" as it is.
    std::string strHome = environment.strHome;
    while (strHome.size() > 1 && strHome.back() == '/')
        strHome.pop_back();
    if (strPath.size() > strHome.size() && strPath.compare(0, strHome.size(), strHome) == 0 &&
        strPath[strHome.size()] == '/')
        return "~" + strPath.substr(strHome.size());
    return strPath;
}

// Compares the last 7 bytes with only A to Z lowered, so the locale plays no part and "NAV.SQLITE"
// matches too.
bool EndsWithSqlite(const std::string& strPath)
{
    if (strPath.size() < 7)
        return false;
    std::string strEnd = strPath.substr(strPath.size() - 7);
    std::transform(strEnd.begin(), strEnd.end(), strEnd.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return strEnd == ".sqlite";
}

// Collects results into the caller's CFoundNavSources, which it holds by reference and which must
// outlive it. IsNew also records the path it is asked about, so ask once per path and only when
// ready to open it: a second question gives false even if the first opening failed.
class CSourceList {
public:
    CSourceList(CFoundNavSources& found) : m_found(found) {}

    // False when the data is there already.
    bool IsNew(const std::string& strPath) { return m_identities.insert(IdentityOf(strPath)).second; }

    void Add(std::unique_ptr<CNavSource> source) { m_found.sources.push_back(std::move(source)); }

    void Skip(const std::string& strReason) { m_found.skipped.push_back(strReason); }

private:
    CFoundNavSources& m_found;
    std::set<std::string> m_identities;
};

// A named path: a folder of X-Plane's or FlightGear's, a database, or a file.
std::unique_ptr<CNavSource> OpenNamedPath(const std::string& strPath, const std::string& strCacheFolder,
                                          std::string* pstrReason)
{
    if (!Exists(strPath)) {
        if (pstrReason)
            *pstrReason = strPath + ": no such file or folder";
        return nullptr;
    }
    if (IsFolder(strPath)) {
        // The kind of folder is told by its subfolders. X-Plane is tested first, so a folder that
        // has both "Resources" and "Airports" is opened as X-Plane.
        if (IsFolder(JoinPath(strPath, "Resources")) || IsFolder(JoinPath(strPath, "Custom Data")))
            return CXPlaneSource::Open(strPath, strCacheFolder, pstrReason);
        if (IsFolder(JoinPath(strPath, "Navaids")) || IsFolder(JoinPath(strPath, "Airports")))
            return CFlightGearSource::Open(strPath, strCacheFolder, pstrReason);
        if (pstrReason)
            *pstrReason = strPath + ": is neither an X-Plane installation nor a FlightGear data folder";
        return nullptr;
    }
    if (EndsWithSqlite(strPath))
        return OpenLittleNavmapDatabase(strPath, pstrReason);
    // Kept apart from *pstrReason so that the opener's own reason can be put in parentheses inside
    // the longer message.
    std::string strReason;
    std::unique_ptr<CNavSource> source = CXPlaneFileSource::Open(strPath, strCacheFolder, &strReason);
    if (!source && pstrReason)
        *pstrReason = strPath + ": is neither an X-Plane installation, a FlightGear data folder, a Little Navmap "
                                "database nor an X-Plane data file (" + strReason + ")";
    return source;
}

// The installations X-Plane's installer lists, one folder a line.
void AddXPlaneInstallations(const std::string& strListPath, const std::string& strCacheFolder, CSourceList& list)
{
    // A missing list needs no test: reading from a stream that did not open fails at once, and
    // nothing is added.
    std::ifstream file(PathOf(strListPath), std::ios::binary);
    std::string strLine;
    while (std::getline(file, strLine)) {
        // The file is read as binary, so CR stays on lines that end in CR LF. "/opt/X-Plane 12/"
        // followed by CR becomes "/opt/X-Plane 12"; line ends must go before slashes, or the CR
        // would hide the slash. A lone "/" is kept.
        while (!strLine.empty() && (strLine.back() == '\r' || strLine.back() == ' ' || strLine.back() == '\t'))
            strLine.pop_back();
        while (strLine.size() > 1 && (strLine.back() == '/' || strLine.back() == '\\'))
            strLine.pop_back();
        // A listed folder that no longer exists is passed over without an entry in skipped. IsNew
        // comes last because it records the path.
        if (strLine.empty() || !IsFolder(strLine) || !list.IsNew(strLine))
            continue;
        std::string strReason;
        std::unique_ptr<CNavSource> source = CXPlaneSource::Open(strLine, strCacheFolder, &strReason);
        if (source)
            list.Add(std::move(source));
        else
            list.Skip(strLine + ": " + strReason);
    }
}

// Little Navmap's databases, the simulators' in a fixed order, then others
// alphabetically; its own files (user data, logbook, online data) are not
// navigation data.
std::vector<std::string> OrderLittleNavmapDatabases(const std::string& strFolder)
{
    // The position in this list is the rank used for sorting below, so moving a word changes which
    // database is searched first.
    static const char* const kOrder[] = {"msfs24", "msfs", "p3dv6", "p3dv5", "p3dv4", "p3dv3", "p3dv2",
                                         "fsxse", "fsx", "xp12", "xp11", "navigraph"};
    static const char* const kNotNavigationData[] = {"userdata", "logbook", "onlinedata", "track", "backup"};
    std::vector<std::string> names;
    std::error_code ec;
    // With an error code, a missing folder gives no names instead of an exception, and an error
    // midway keeps the names read so far.
    for (auto it = std::filesystem::directory_iterator(PathOf(strFolder), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string strName = TextOf(it->path().filename());
        // 14 is the length of "little_navmap_" and 7 that of ".sqlite".
        // "little_navmap_msfs24.sqlite" has 27 characters, so its key is the 6 from index 14,
        // "msfs24". A name of 21 or fewer has no key between the two.
        if (strName.size() <= 21 || strName.compare(0, 14, "little_navmap_") != 0 ||
            strName.compare(strName.size() - 7, 7, ".sqlite") != 0)
            continue;
        const std::string strKey = strName.substr(14, strName.size() - 21);
        // The word may stand anywhere in the key, so "msfs_backup" is left out as well.
        if (std::any_of(std::begin(kNotNavigationData), std::end(kNotNavigationData),
                        [&](const char* pszWord) { return strKey.find(pszWord) != std::string::npos; }))
            continue;
        names.push_back(strKey);
    }
    // "msfs24" gets 0 and "navigraph" 11. A key that is not listed gets 12, the length of the
    // list, so such keys come last and are ordered by name.
    auto rank = [](const std::string& strKey) {
        const auto it = std::find_if(std::begin(kOrder), std::end(kOrder),
                                     [&](const char* pszKey) { return strKey == pszKey; });
        return static_cast<std::size_t>(it - std::begin(kOrder));
    };
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        return rank(a) != rank(b) ? rank(a) < rank(b) : a < b;
    });
    std::vector<std::string> paths;
    // The key was cut out by exact, case-sensitive matches, so putting the ends back gives the
    // file's real name.
    for (const std::string& strKey : names)
        paths.push_back(JoinPath(strFolder, "little_navmap_" + strKey + ".sqlite"));
    return paths;
}

}  // namespace

// Only gathers candidates: the FlightGear folders listed here need not exist, as the search tests
// each one before opening it.
CNavEnvironment ReadNavEnvironment()
{
    CNavEnvironment environment;
#ifdef _WIN32
    environment.bWindows = true;
    environment.strHome = GetEnvironment("USERPROFILE");
    environment.strLocalAppData = GetEnvironment("LOCALAPPDATA");
    environment.strAppData = GetEnvironment("APPDATA");
    // FlightGear's installer makes "C:\Program Files\FlightGear 2020.3" with its data in "data".
    for (const char* pszVariable : {"ProgramFiles", "ProgramFiles(x86)"}) {
        const std::string strPrograms = GetEnvironment(pszVariable);
        if (strPrograms.empty())
            continue;
        std::vector<std::string> folders;
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator(PathOf(strPrograms), ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            const std::string strName = TextOf(it->path().filename());
            if (strName.compare(0, 10, "FlightGear") == 0)
                folders.push_back(JoinPath(TextOf(it->path()), "data"));
        }
        // The newest version first.
        std::sort(folders.rbegin(), folders.rend());
        // Appended once per variable, so folders from "ProgramFiles" precede those from
        // "ProgramFiles(x86)" whatever their versions.
        environment.flightGearFolders.insert(environment.flightGearFolders.end(), folders.begin(), folders.end());
    }
#else
    environment.strHome = GetEnvironment("HOME");
    environment.strXdgConfigHome = GetEnvironment("XDG_CONFIG_HOME");
    environment.strXdgCacheHome = GetEnvironment("XDG_CACHE_HOME");
    // Placed before the system folder, so data the pilot points to with FG_ROOT is searched first.
    const std::string strFgRoot = GetEnvironment("FG_ROOT");
    if (!strFgRoot.empty())
        environment.flightGearFolders.push_back(strFgRoot);
    environment.flightGearFolders.push_back("/usr/share/games/flightgear");
#endif
    return environment;
}

// With an empty result LoadAirportIndex and SaveAirportIndex return false at once, and nothing is
// cached.
std::string NavCacheFolder(const CNavEnvironment& environment)
{
    if (environment.bWindows)
        return environment.strLocalAppData.empty() ? std::string()
                                                   : JoinPath(JoinPath(environment.strLocalAppData, "Routemill"), "cache");
    if (!environment.strXdgCacheHome.empty())
        return JoinPath(JoinPath(environment.strXdgCacheHome, "routemill"), "navdata");
    if (!environment.strHome.empty())
        return JoinPath(JoinPath(JoinPath(environment.strHome, ".cache"), "routemill"), "navdata");
    return std::string();
}

namespace {

// Does the work of FindNavSources and lets exceptions pass to it. The order of the blocks is the
// order in which sources are searched, and a path met in an earlier block is not opened again in a
// later one.
bool FindNavSourcesOrThrow(const std::vector<std::string>& namedPaths, const CNavEnvironment& environment,
                           const std::string& strCacheFolder, CFoundNavSources& found, std::string* pstrReason)
{
    CSourceList list(found);
    for (const std::string& strPath : namedPaths) {
        if (!list.IsNew(strPath))
            continue;
        std::unique_ptr<CNavSource> source = OpenNamedPath(strPath, strCacheFolder, pstrReason);
        // Sources opened before the failing path stay in found.
        if (!source)
            return false;
        list.Add(std::move(source));
    }

    // X-Plane 12, then 11, as X-Plane's installer records them.
    const std::string strXPlaneFolder = environment.bWindows ? environment.strLocalAppData
                                        : environment.strHome.empty() ? std::string()
                                                                      : JoinPath(environment.strHome, ".x-plane");
    if (!strXPlaneFolder.empty()) {
        for (const char* pszList : {"x-plane_install_12.txt", "x-plane_install_11.txt"}) {
            const std::string strList = JoinPath(strXPlaneFolder, pszList);
            // Noted whether or not the file exists, because DescribeNoNavData tells the pilot
            // every place tried.
            found.placesLooked.push_back(ShownPath(environment, strList));
            AddXPlaneInstallations(strList, strCacheFolder, list);
        }
    }

    // Little Navmap's databases.
    std::string strConfig = environment.bWindows ? environment.strAppData : environment.strXdgConfigHome;
    // Outside Windows an unset XDG_CONFIG_HOME means "~/.config"; on Windows an empty APPDATA
    // skips Little Navmap altogether.
    if (strConfig.empty() && !environment.bWindows && !environment.strHome.empty())
        strConfig = JoinPath(environment.strHome, ".config");
    if (!strConfig.empty()) {
        const std::string strFolder = JoinPath(JoinPath(strConfig, "ABarthel"), "little_navmap_db");
        found.placesLooked.push_back(ShownPath(environment, strFolder));
        for (const std::string& strPath : OrderLittleNavmapDatabases(strFolder)) {
            if (!list.IsNew(strPath))
                continue;
            std::string strReason;
            std::unique_ptr<CNavSource> source = OpenLittleNavmapDatabase(strPath, &strReason);
            if (source)
                list.Add(std::move(source));
            else
                list.Skip(strPath + ": " + strReason);
        }
    }

    // FlightGear's data, old but better than nothing.
    for (const std::string& strFolder : environment.flightGearFolders) {
        found.placesLooked.push_back(ShownPath(environment, strFolder));
        // The folder test comes first so that only existing folders are recorded as met.
        if (!IsFolder(strFolder) || !list.IsNew(strFolder))
            continue;
        std::string strReason;
        std::unique_ptr<CNavSource> source = CFlightGearSource::Open(strFolder, strCacheFolder, &strReason);
        if (source)
            list.Add(std::move(source));
        else
            list.Skip(strFolder + ": " + strReason);
    }
    // Finding nothing is still success; the caller sees it from an empty found.sources.
    return true;
}

}  // namespace

bool FindNavSources(const std::vector<std::string>& namedPaths, const CNavEnvironment& environment,
                    const std::string& strCacheFolder, CFoundNavSources& found, std::string* pstrReason)
{
    // Results of an earlier search are dropped, so one object can be used again.
    found = CFoundNavSources();
    // The file system checks above report through error codes, but running out of memory, for one,
    // still throws. After an exception found may be partly filled.
    try {
        return FindNavSourcesOrThrow(namedPaths, environment, strCacheFolder, found, pstrReason);
    } catch (const std::exception& error) {
        if (pstrReason)
            *pstrReason = std::string("cannot look for navigation data: ") + error.what();
        return false;
    }
}

std::string DescribeNoNavData(const std::vector<std::string>& placesLooked)
{
    std::string strReason = "no navigation data found: ";
    if (!placesLooked.empty()) {
        strReason += "looked in ";
        // The separator goes before each place but the first, so none trails.
        for (std::size_t i = 0; i < placesLooked.size(); ++i)
            strReason += (i ? ", " : "") + placesLooked[i];
        strReason += "; ";
    }
    return strReason + "name an X-Plane folder, a FlightGear data folder or a Little Navmap database with "
                       "--navdata PATH";
}
