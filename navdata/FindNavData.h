#pragma once

#include <memory>
#include <string>
#include <vector>

#include "navdata/NavSource.h"

// Where the navigation data on this machine is: the paths the pilot names
// first, then what is found without being named, in a fixed order.

// The parts of the environment that say where data and caches are. Filled
// from the real environment by ReadNavEnvironment(); tests make their own.
struct CNavEnvironment {
    std::string strHome;           // "/home/pilot" (Windows: %USERPROFILE%)
    std::string strXdgConfigHome;  // empty when unset
    std::string strXdgCacheHome;   // empty when unset
    std::string strLocalAppData;   // Windows: "C:\Users\pilot\AppData\Local"
    std::string strAppData;        // Windows: "C:\Users\pilot\AppData\Roaming"
    // Folders that may hold FlightGear's data, in the order they are tried:
    // "/usr/share/games/flightgear"; on Windows "C:\Program Files\FlightGear 2020.3\data".
    std::vector<std::string> flightGearFolders;
    bool bWindows = false;  // the folder layout of Windows rather than Linux
};

// This process's environment, with this system's layout.
CNavEnvironment ReadNavEnvironment();

// The folder of Routemill's navigation-data cache: "$XDG_CACHE_HOME/routemill/navdata"
// or "~/.cache/routemill/navdata"; Windows "%LOCALAPPDATA%\Routemill\cache".
// Empty when the environment names no such place.
std::string NavCacheFolder(const CNavEnvironment& environment);

struct CFoundNavSources {
    std::vector<std::unique_ptr<CNavSource>> sources;  // in the order they are to be searched
    // Places searched for data that was not named, for people:
    // "~/.x-plane/x-plane_install_12.txt", "~/.config/ABarthel/little_navmap_db".
    std::vector<std::string> placesLooked;
    // Data found there but not usable: "/opt/X-Plane 12: cannot open ...".
    std::vector<std::string> skipped;
};

// Opens the named paths (each an X-Plane installation folder, a FlightGear
// data folder, a Little Navmap database *.sqlite, or one X-Plane-format data
// file) in their order, then adds the data found by itself: the X-Plane 12,
// then 11 installations listed in x-plane_install_12.txt / _11.txt (in
// ~/.x-plane/, on Windows in %LOCALAPPDATA%), Little Navmap's databases
// (MSFS 2024's first), FlightGear's data last. The same data is not added
// twice. strCacheFolder (may be empty) is given to the sources that index.
// False, with why in *pstrReason, when a named path cannot be used:
// "/tmp/notes.txt: is neither an X-Plane installation, a FlightGear data
// folder, a Little Navmap database nor an X-Plane data file".
bool FindNavSources(const std::vector<std::string>& namedPaths, const CNavEnvironment& environment,
                    const std::string& strCacheFolder, CFoundNavSources& found, std::string* pstrReason);

// The reason for having no data at all: "no navigation data found: looked in
// ~/.x-plane/x-plane_install_12.txt, ...; name an X-Plane folder, a FlightGear
// data folder or a Little Navmap database with --navdata PATH".
std::string DescribeNoNavData(const std::vector<std::string>& placesLooked);
