/*
 * Builds a home folder with made-up installations and checks which navigation sources
 * FindNavSources finds, in which order, and what it reports when it finds none. The CFakeHome
 * fixture passes every place to look through a CNavEnvironment, so the results do not depend on
 * what the machine has installed. Tests fill the folders or change the environment, call Find,
 * then read the sources, the places looked in and the files skipped from m_found. The last test
 * checks the choice of cache folder from the environment alone.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "NavDataFiles.h"
#include "TestFiles.h"
#include "text/PathText.h"
#include "navdata/FindNavData.h"

namespace {

// strRelative's parts ("a/b/c") joined to strFolder with this system's separator.
std::string Join(const std::string& strFolder, const std::string& strRelative)
{
    std::filesystem::path path = PathOf(strFolder);
    std::size_t nStart = 0;
    // "a/b/c" has 5 characters: the parts start at 0, 2 and 4, and after "c" nStart becomes 6,
    // which ends the loop.
    while (nStart <= strRelative.size()) {
        // find gives npos after the last slash; the smaller of the two makes the last part end
        // with the text.
        const std::size_t nSlash = std::min(strRelative.find('/', nStart), strRelative.size());
        path /= PathOf(strRelative.substr(nStart, nSlash - nStart));
        nStart = nSlash + 1;
    }
    return TextOf(path);
}

// Places in the home folder are shown as "~/..." in the layout of Linux,
// which a Windows build knows only from these tests.
#ifdef _WIN32
#define SKIP_ON_WINDOWS() GTEST_SKIP() << "Linux's layout, shown with ~"
#else
// Still a statement, so the call with its semicolon compiles everywhere. It has to be a macro
// because GTEST_SKIP returns from the function it stands in, which must be the test.
#define SKIP_ON_WINDOWS() (void)0
#endif

// A home folder of our own, with nothing in it unless a test puts it there.
class CFakeHome : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_environment.strHome = m_dir.Path("home");
        // Named but not created, so FlightGear is looked for and not found unless a test writes
        // files there.
        m_environment.flightGearFolders = {m_dir.Path("usr/share/games/flightgear")};
        std::filesystem::create_directories(PathOf(m_environment.strHome));
    }

    // Keeps the order of m_found.sources, which the tests check as the order of preference.
    std::vector<std::string> Descriptions() const
    {
        std::vector<std::string> descriptions;
        for (const auto& source : m_found.sources)
            descriptions.push_back(source->Describe());
        return descriptions;
    }

    // True does not mean that a source was found: an empty home gives true and no sources. False
    // is for a named path that cannot be used, with the cause in m_strReason.
    bool Find(const std::vector<std::string>& named = {})
    {
        return FindNavSources(named, m_environment, m_dir.Path("cache"), m_found, &m_strReason);
    }

    // Declared first and so destroyed last, after the sources in m_found that may still refer to
    // files in it.
    CTempDir m_dir;
    CNavEnvironment m_environment;
    CFoundNavSources m_found;
    std::string m_strReason;
};

TEST_F(CFakeHome, FindsTheXPlaneInstallationsListedByXPlane)
{
    SKIP_ON_WINDOWS();
    CopyFolder(XPlaneFixtureFolder(), m_dir.Path("X-Plane 12"));
    CopyFolder(XPlaneFixtureFolder(), m_dir.Path("X-Plane 11"));
    // Without this folder the copy reports cycle 2401 instead of 2403, which tells the two
    // installations apart below.
    std::filesystem::remove_all(PathOf(m_dir.Path("X-Plane 11")) / "Custom Data");
    // The list names a folder that does not exist, then one with a trailing slash and a CR LF.
    // Neither ending may keep it from being recognised as the installation the other list writes
    // without them.
    WriteFileMakingFolders(Join(m_environment.strHome, ".x-plane/x-plane_install_12.txt"),
                           m_dir.Path("gone") + "\n" + m_dir.Path("X-Plane 12") + "/\r\n");
    // The same installation in both lists counts once.
    WriteFileMakingFolders(Join(m_environment.strHome, ".x-plane/x-plane_install_11.txt"),
                           m_dir.Path("X-Plane 11") + "\n" + m_dir.Path("X-Plane 12") + "\n");
    ASSERT_TRUE(Find()) << m_strReason;
    // The folder gone gives no source and no failure. The copy in the folder "X-Plane 11" is still
    // described as X-Plane 12, so the name of the folder does not decide the description.
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"X-Plane 12 (cycle 2403)", "X-Plane 12 (cycle 2401)"}));
    EXPECT_EQ(m_found.placesLooked,
              (std::vector<std::string>{"~/.x-plane/x-plane_install_12.txt", "~/.x-plane/x-plane_install_11.txt",
                                        "~/.config/ABarthel/little_navmap_db",
                                        m_dir.Path("usr/share/games/flightgear")}));
}

TEST_F(CFakeHome, PutsTheNamedPathsFirstAndFlightGearLast)
{
#ifndef ROUTEMILL_HAVE_ZLIB
    GTEST_SKIP() << "FlightGear's data is compressed; no zlib in this build";
#endif
    const std::string strFlightGear = m_environment.flightGearFolders[0];
    ASSERT_TRUE(WriteGzipFile(Join(strFlightGear, "Navaids/fix.dat.gz"), ReadTestData("navdata/flightgear/fix.dat")));
    // The same installation is also named in the call below. It must appear once, in the place it
    // was named.
    WriteFileMakingFolders(Join(m_environment.strHome, ".x-plane/x-plane_install_12.txt"), XPlaneFixtureFolder());
    const std::string strNamedFile = NavFixturePath("flightgear/nav.dat");
    ASSERT_TRUE(Find({strNamedFile, XPlaneFixtureFolder()})) << m_strReason;
    // The order of the named paths is kept, and a single data file is described by its path,
    // having no installation to be called after.
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{strNamedFile + " (cycle 2013.10)", "X-Plane 12 (cycle 2403)",
                                                        "FlightGear (cycle 2013.10)"}));
    EXPECT_TRUE(m_found.sources[2]->IsOld());
}

TEST_F(CFakeHome, TriesLittleNavmapsDatabasesMsfs2024First)
{
    // Takes the place of ~/.config, as the folder expected in placesLooked at the end shows.
    m_environment.strXdgConfigHome = m_dir.Path("config");
    const std::string strFolder = Join(m_environment.strXdgConfigHome, "ABarthel/little_navmap_db");
    // Written in a mixed order, so the order found cannot come from the order of creation. The
    // user data, the logbook and other.sqlite must not be tried, and so not appear among the
    // skipped either.
    for (const char* pszName : {"little_navmap_xp12.sqlite", "little_navmap_userdata.sqlite", "little_navmap_zz.sqlite",
                                "little_navmap_msfs.sqlite", "little_navmap_msfs24.sqlite", "little_navmap_logbook.sqlite",
                                "little_navmap_aa.sqlite", "other.sqlite"})
        WriteFileMakingFolders(Join(strFolder, pszName), "SQLite format 3");
    // Succeeds although no file is usable: what the search comes upon by itself is skipped, while
    // a named path of the same kind fails, as the next test shows.
    ASSERT_TRUE(Find()) << m_strReason;
    // Files that only start like SQLite: each is tried in order and said why it is skipped.
    std::vector<std::string> expected;
    // The known simulators come first, then names it does not know in alphabetical order. The file
    // name appears twice in each message because the full path is put in front of a reason that
    // already starts with it.
    for (const char* pszName : {"little_navmap_msfs24.sqlite", "little_navmap_msfs.sqlite", "little_navmap_xp12.sqlite",
                                "little_navmap_aa.sqlite", "little_navmap_zz.sqlite"})
        expected.push_back(Join(strFolder, pszName) + ": " + pszName + ": not an SQLite database");
    EXPECT_EQ(m_found.skipped, expected);
    EXPECT_EQ(m_found.placesLooked[2], strFolder);
}

TEST_F(CFakeHome, RefusesANamedPathThatHoldsNoData)
{
    CTempDir files;
    WriteFileBytes(files.Path("notes.txt"), "EDDF ROKIL EDDM\n");
    WriteFileBytes(files.Path("little_navmap_msfs24.sqlite"), "SQLite format 3");
    std::filesystem::create_directories(PathOf(files.Path("empty")));
    // Each kind of path gets its own reason. A folder is not compared with single files, a text
    // file also gets the data reader's complaint in brackets, and a file named .sqlite gets only
    // the database's reason, which starts with the file name and not the path.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {files.Path("missing"), files.Path("missing") + ": no such file or folder"},
        {files.Path("empty"),
         files.Path("empty") + ": is neither an X-Plane installation nor a FlightGear data folder"},
        {files.Path("notes.txt"),
         files.Path("notes.txt") + ": is neither an X-Plane installation, a FlightGear data folder, a Little Navmap "
                                   "database nor an X-Plane data file (notes.txt is not X-Plane navigation data: it "
                                   "does not start with \"I\" or \"A\")"},
        {files.Path("little_navmap_msfs24.sqlite"), "little_navmap_msfs24.sqlite: not an SQLite database"},
    };
    for (const auto& [strPath, strExpected] : rows) {
        SCOPED_TRACE(strPath);
        EXPECT_FALSE(Find({strPath}));
        EXPECT_EQ(m_strReason, strExpected);
    }
}

TEST_F(CFakeHome, WithNothingFoundSaysWhereItLookedAndHowToNameData)
{
    SKIP_ON_WINDOWS();
    ASSERT_TRUE(Find()) << m_strReason;
    // Having no data is not a failure of the search itself; DescribeNoNavData makes the message
    // from the places looked in.
    EXPECT_TRUE(m_found.sources.empty());
    EXPECT_EQ(DescribeNoNavData(m_found.placesLooked),
              "no navigation data found: looked in ~/.x-plane/x-plane_install_12.txt, "
              "~/.x-plane/x-plane_install_11.txt, ~/.config/ABarthel/little_navmap_db, " +
                  m_dir.Path("usr/share/games/flightgear") +
                  "; name an X-Plane folder, a FlightGear data folder or a Little Navmap database with --navdata PATH");
}

TEST_F(CFakeHome, OnWindowsLooksInLocalAppDataAndAppData)
{
    // A value and not a compile-time switch, so the Windows places are tested on every system.
    m_environment.bWindows = true;
    m_environment.strLocalAppData = m_dir.Path("Local");
    m_environment.strAppData = m_dir.Path("Roaming");
    // Leaves three places to look in, which is why the list below has no FlightGear entry.
    m_environment.flightGearFolders.clear();
    WriteFileMakingFolders(Join(m_environment.strLocalAppData, "x-plane_install_12.txt"), XPlaneFixtureFolder() + "\r\n");
    ASSERT_TRUE(Find()) << m_strReason;
    EXPECT_EQ(Descriptions(), std::vector<std::string>{"X-Plane 12 (cycle 2403)"});
    EXPECT_EQ(m_found.placesLooked,
              (std::vector<std::string>{Join(m_environment.strLocalAppData, "x-plane_install_12.txt"),
                                        Join(m_environment.strLocalAppData, "x-plane_install_11.txt"),
                                        Join(m_environment.strAppData, "ABarthel/little_navmap_db")}));
}

TEST(NavCacheFolder, FollowsTheSystemsCachePlaces)
{
    CNavEnvironment environment;
    environment.strHome = "/home/pilot";
    EXPECT_EQ(NavCacheFolder(environment), Join("/home/pilot", ".cache/routemill/navdata"));
    // Replaces the home's .cache folder as a whole, so ".cache" is gone from the expected path.
    environment.strXdgCacheHome = "/var/cache/pilot";
    EXPECT_EQ(NavCacheFolder(environment), Join("/var/cache/pilot", "routemill/navdata"));
    // From here the local application data decides, although the home and XDG values are still
    // set.
    environment.bWindows = true;
    environment.strLocalAppData = "C:/Users/pilot/AppData/Local";
    EXPECT_EQ(NavCacheFolder(environment), Join(environment.strLocalAppData, "Routemill/cache"));
    // With no place known the result is empty, and no path relative to the current folder is made
    // up.
    EXPECT_EQ(NavCacheFolder(CNavEnvironment()), "");
}

}  // namespace
