/*
 * Checks the sources that stand above the table readers: a whole X-Plane installation, a single
 * data file and a FlightGear data folder. Each test opens a source on a folder or file, which
 * either yields an object or a reason, and then asks for its description, its age and some points.
 * Most lookups go through FirstEntries, which reduces the answer to one position per request.
 * Tests that change an installation do so on a temporary copy, or build a small one, so the shared
 * fixture stays as it is. The last test passes a source to ResolveRoute and follows a plan to its
 * placed points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "NavDataFiles.h"
#include "TestFiles.h"
#include "text/PathText.h"
#include "navdata/ResolveRoute.h"
#include "navdata/XPlaneSource.h"

namespace {

using CandidateLists = std::vector<std::vector<CNavCandidate>>;

// The first entry found for each request; NaN latitude where none.
std::vector<std::pair<double, double>> FirstEntries(CNavSource& source, const std::vector<CNavRequest>& requests)
{
    // Starts without any lists: unlike the table readers' tests, this leaves it to FindPoints to
    // make one list per request.
    CandidateLists candidates;
    std::string strReason;
    // Reports a failed lookup without leaving the helper, which returns a value and therefore
    // cannot use ASSERT.
    EXPECT_TRUE(source.FindPoints(requests, candidates, &strReason)) << strReason;
    std::vector<std::pair<double, double>> entries;
    for (const auto& found : candidates)
        entries.emplace_back(found.empty() ? std::nan("") : found[0].dLatitude,
                             found.empty() ? std::nan("") : found[0].dLongitude);
    // Positions follow the order of the requests. Callers test for a missing point with isnan,
    // because NaN is not equal to anything, itself included.
    return entries;
}

TEST(CXPlaneSource, TakesCustomDataOverTheDefaultAndNamesItsCycle)
{
    std::string strReason;
    auto source = CXPlaneSource::Open(XPlaneFixtureFolder(), "", &strReason);
    ASSERT_TRUE(source) << strReason;
    EXPECT_EQ(source->Describe(), "X-Plane 12 (cycle 2403)");
    EXPECT_FALSE(source->IsOld());
    // Fixes from Custom Data only; navaids and airports from their own files.
    const auto entries = FirstEntries(*source, {Fix("ROKIL", "ED"), Fix("NEWER"), Fix("TAFEN"),
                                                Navaid(NAVPOINT_VOR, "FFM"), Airport("EDDF")});
    // The latitude shows which file answered: ROKIL is at 49.51 in the custom fixes and at 49.5 in
    // the default ones.
    EXPECT_DOUBLE_EQ(entries[0].first, 49.51);
    EXPECT_DOUBLE_EQ(entries[1].first, 49.4);
    // TAFEN is in the default fixes, at 50.08, but not in the custom ones. Its absence shows that
    // a custom table replaces the default table and is not merged with it.
    EXPECT_TRUE(std::isnan(entries[2].first));
    EXPECT_DOUBLE_EQ(entries[3].first, 50.053611111);
    EXPECT_DOUBLE_EQ(entries[4].first, 50.033333);
}

TEST(CXPlaneSource, WithoutCustomDataReadsTheDefault)
{
    CTempDir dir;
    const std::string strFolder = dir.Path("X-Plane 12");
    // Works on a copy, since the next step deletes a folder that other tests need in the fixture.
    CopyFolder(XPlaneFixtureFolder(), strFolder);
    std::filesystem::remove_all(PathOf(strFolder) / "Custom Data");
    std::string strReason;
    auto source = CXPlaneSource::Open(strFolder, "", &strReason);
    ASSERT_TRUE(source) << strReason;
    // Without the custom files the cycle falls back from 2403 to 2401, in step with the positions
    // checked below.
    EXPECT_EQ(source->Describe(), "X-Plane 12 (cycle 2401)");
    const auto entries = FirstEntries(*source, {Fix("ROKIL", "ED"), Fix("TAFEN")});
    EXPECT_DOUBLE_EQ(entries[0].first, 49.5);
    EXPECT_DOUBLE_EQ(entries[1].first, 50.08);
}

TEST(CXPlaneSource, AnXPlane11InstallationKeepsItsAirportsInCustomScenery)
{
    CTempDir dir;
    const std::string strFolder = dir.Path("X-Plane 11");
    WriteFileMakingFolders(TextOf(PathOf(strFolder) / "Resources/default data/earth_fix.dat"),
                           "I\n1101 Version - data cycle 2312, build 20231201, metadata FixXP1101.\n"
                           " 49.5 9.5 ROKIL ENRT ED 2097236\n99\n");
    // Puts the airports under Custom Scenery, the one place in this installation where they can be
    // found. No earth_nav.dat is written at all.
    WriteFileMakingFolders(TextOf(PathOf(strFolder) / "Custom Scenery/Global Airports/Earth nav data/apt.dat"),
                           ReadTestData("navdata/flightgear/apt.dat"));
    std::string strReason;
    auto source = CXPlaneSource::Open(strFolder, "", &strReason);
    ASSERT_TRUE(source) << strReason;
    EXPECT_EQ(source->Describe(), "X-Plane 11 (cycle 2312)");
    const auto entries = FirstEntries(*source, {Fix("ROKIL"), Airport("EDDF"), Navaid(NAVPOINT_VOR, "FFM")});
    EXPECT_DOUBLE_EQ(entries[0].first, 49.5);
    EXPECT_NEAR(entries[1].first, 50.03885, 1e-9);
    // A missing navaid table is not an error: the request stays without an entry, while the fix
    // and the airport beside it are found.
    EXPECT_TRUE(std::isnan(entries[2].first));
}

TEST(CXPlaneSource, AFolderWithoutDataIsRefused)
{
    CTempDir dir;
    std::string strReason;
    // Open returns an empty pointer on failure, and the reason names the folder exactly as it was
    // passed in.
    EXPECT_FALSE(CXPlaneSource::Open(dir.Path(""), "", &strReason));
    EXPECT_EQ(strReason, dir.Path("") + " is not an X-Plane installation: no Resources/default data/earth_fix.dat");
}

TEST(CXPlaneSource, ADamagedFileFailsTheLookupWithItsLine)
{
    CTempDir dir;
    const std::string strFolder = dir.Path("X-Plane 12");
    CopyFolder(XPlaneFixtureFolder(), strFolder);
    // Damages the custom fixes, which take precedence over the default ones. Row 3 is sound and
    // already answers the request; row 4 lacks its longitude.
    WriteFileBytes(TextOf(PathOf(strFolder) / "Custom Data/earth_fix.dat"),
                   "I\n1200 Version - data cycle 2403, metadata FixXP1200.\n 49.5 9.5 ROKIL ENRT ED 1\n 49.5\n99\n");
    std::string strReason;
    auto source = CXPlaneSource::Open(strFolder, "", &strReason);
    // Opening succeeds in spite of the damage, so a source that opened may still fail later. The
    // bad row comes to light in the lookup, which does not stop at the first match.
    ASSERT_TRUE(source) << strReason;
    CandidateLists candidates;
    EXPECT_FALSE(source->FindPoints({Fix("ROKIL")}, candidates, &strReason));
    EXPECT_EQ(strReason, "earth_fix.dat line 4: no longitude");
}

// One data file opened by itself, with the description and age expected of it and one point it
// must contain.
struct CFileRow {
    const char* pszName;
    std::string strFile;
    const char* pszDescribedAs;  // after the path
    bool bOld;
    CNavRequest request;
    double dLatitude;
};

TEST(CXPlaneFileSource, HoldsTheTableItsHeaderNames)
{
    const std::vector<CFileRow> rows = {
        {"fixes", "xplane12/Resources/default data/earth_fix.dat", " (X-Plane 12, cycle 2401)", false, Fix("TAFEN"),
         50.08},
        {"navaids", "xplane12/Resources/default data/earth_nav.dat", " (X-Plane 12, cycle 2401)", false,
         Navaid(NAVPOINT_NDB, "CHA"), 49.9},
        {"airports", "xplane12/Global Scenery/Global Airports/Earth nav data/apt.dat", " (X-Plane 12, cycle 2401)",
         false, Airport("EDDF"), 50.033333},
        {"FlightGear's fixes", "flightgear/fix.dat", " (cycle 2013.10)", true, Fix("OLDER"), 49.9},
        {"old airports", "apt810.dat", " (cycle 2008.05)", true, Airport("EDDF"), 50.039425},
    };
    for (const CFileRow& row : rows) {
        SCOPED_TRACE(row.pszName);
        const std::string strPath = NavFixturePath(row.strFile);
        std::string strReason;
        auto source = CXPlaneFileSource::Open(strPath, "", &strReason);
        ASSERT_TRUE(source) << strReason;
        EXPECT_EQ(source->Describe(), strPath + row.pszDescribedAs);
        EXPECT_EQ(source->IsOld(), row.bOld);
        // The two extra requests ask for a fix and an airport whatever table the file holds.
        // FirstEntries expects the lookup to succeed, so requests for another table must be passed
        // over quietly; only the first answer is compared.
        const auto entries = FirstEntries(*source, {row.request, Fix("ROKIL"), Airport("EDDM")});
        EXPECT_NEAR(entries[0].first, row.dLatitude, 1e-9);
    }
}

TEST(CXPlaneFileSource, RefusesWhatIsNoNavigationData)
{
    CTempDir dir;
    WriteFileBytes(dir.Path("notes.txt"), "Frankfurt to Munich\n");
    std::string strReason;
    EXPECT_FALSE(CXPlaneFileSource::Open(dir.Path("notes.txt"), "", &strReason));
    // The reason gives the file name without its folder, in contrast to Describe, which begins
    // with the full path.
    EXPECT_EQ(strReason, "notes.txt is not X-Plane navigation data: it does not start with \"I\" or \"A\"");
}

#ifdef ROUTEMILL_HAVE_ZLIB
// FlightGear's data folder as Debian installs it, the files compressed.
bool MakeFlightGearFolder(const std::string& strFolder, bool bWithCycle)
{
    // Takes the plain text from the fixtures and, if asked, removes the cycle from it. This is
    // done to each of the three files, so none is left to supply a cycle.
    auto text = [&](const char* pszName) {
        std::string strText = ReadTestData(std::string("navdata/flightgear/") + pszName);
        if (!bWithCycle) {
            const std::size_t nCycle = strText.find("data cycle 2013.10, ");
            // The text searched for is 20 characters long, comma and space included. Each file
            // must contain it, because erasing at npos throws.
            strText.erase(nCycle, 20);
        }
        return strText;
    };
    // Stops at the first file that cannot be written, so true means that the folder is complete.
    return WriteGzipFile(TextOf(PathOf(strFolder) / "Navaids/fix.dat.gz"), text("fix.dat")) &&
           WriteGzipFile(TextOf(PathOf(strFolder) / "Navaids/nav.dat.gz"), text("nav.dat")) &&
           WriteGzipFile(TextOf(PathOf(strFolder) / "Airports/apt.dat.gz"), text("apt.dat"));
}
#endif

TEST(CFlightGearSource, ReadsTheCompressedOldLayouts)
{
    CTempDir dir;
    const std::string strFolder = dir.Path("flightgear");
    std::string strReason;
#ifdef ROUTEMILL_HAVE_ZLIB
    ASSERT_TRUE(MakeFlightGearFolder(strFolder, true));
    auto source = CFlightGearSource::Open(strFolder, dir.Path("cache"), &strReason);
    ASSERT_TRUE(source) << strReason;
    EXPECT_EQ(source->Describe(), "FlightGear (cycle 2013.10)");
    EXPECT_TRUE(source->IsOld());
    CandidateLists candidates;
    ASSERT_TRUE(source->FindPoints({Fix("BETOS", "ED"), Navaid(NAVPOINT_VOR, "IFRE"), Airport("EDDM")}, candidates,
                                   &strReason))
        << strReason;
    ASSERT_EQ(candidates[0].size(), 1u);
    EXPECT_DOUBLE_EQ(candidates[0][0].dLatitude, 49.2);
    // The request named region ED, yet the entry has none, since the 600 layout carries no
    // regions. An empty region must not keep the fix from being returned.
    EXPECT_EQ(candidates[0][0].strRegion, "");
    ASSERT_EQ(candidates[1].size(), 1u);
    EXPECT_EQ(candidates[1][0].strAirport, "EDDF");
    ASSERT_EQ(candidates[2].size(), 1u);
    EXPECT_NEAR(candidates[2][0].dLatitude, 48.3632, 1e-9);
#else
    // One file is enough here, as Open already fails on it. The length is given because the last
    // byte is zero.
    WriteFileMakingFolders(TextOf(PathOf(strFolder) / "Navaids/fix.dat.gz"), std::string("\x1f\x8b\x08\x00", 4));
    EXPECT_FALSE(CFlightGearSource::Open(strFolder, "", &strReason));
    // Looks for the message anywhere in the reason, so the text around it is left open.
    EXPECT_NE(strReason.find("compressed data is not supported in this build"), std::string::npos) << strReason;
#endif
}

TEST(CFlightGearSource, WithoutACycleSaysOldData)
{
#ifdef ROUTEMILL_HAVE_ZLIB
    CTempDir dir;
    ASSERT_TRUE(MakeFlightGearFolder(dir.Path("fg"), false));
    std::string strReason;
    auto source = CFlightGearSource::Open(dir.Path("fg"), "", &strReason);
    ASSERT_TRUE(source) << strReason;
    // With no cycle in any of the files, the words \"old data\" take its place in the description.
    EXPECT_EQ(source->Describe(), "FlightGear (old data)");
#else
    GTEST_SKIP() << "no zlib in this build";
#endif
}

// The whole way: the fixture installation's files placing a plan.
TEST(CXPlaneSource, PlacesAPlanWithTheResolver)
{
    std::string strReason;
    auto source = CXPlaneSource::Open(XPlaneFixtureFolder(), "", &strReason);
    ASSERT_TRUE(source) << strReason;
    std::vector<CRoutePoint> points(5);
    points[0].request = Airport("EDDF");
    // An ident alone does not settle this point: the default fixes list DF450 at 50.1 for EDDF and
    // at 48.4 for EDDM. Region and airport are given so that the resolver can choose, and 50.1 is
    // expected below.
    points[1].request = Fix("DF450", "ED", "EDDF");
    points[2].request = Fix("ROKIL", "ED");
    // The navaid table lists FFM twice at the same position, as a VOR and as its DME. The plan
    // must still get one place for it.
    points[3].request = Navaid(NAVPOINT_VOR, "FFM");
    points[4].request = Airport("EDDM");
    // Waypoints are numbered from 1 while the vector counts from 0.
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i].nWaypoint = static_cast<int>(i) + 1;
    CResolvedRoute route;
    // The resolver gets a plain pointer; the source stays owned by this test and has to outlive
    // the call.
    ASSERT_TRUE(ResolveRoute(points, {source.get()}, {}, route, &strReason)) << strReason;
    EXPECT_DOUBLE_EQ(route.points[1].dLatitude, 50.1);
    EXPECT_DOUBLE_EQ(route.points[2].dLatitude, 49.51);
    EXPECT_DOUBLE_EQ(route.points[3].dLatitude, 50.053611111);
    EXPECT_NEAR(route.points[4].dLatitude, 48.3517, 1e-9);
    // A full success also leaves a line among the warnings, naming the data used. Comparing the
    // whole vector makes sure that nothing else was reported.
    EXPECT_EQ(route.warnings, std::vector<std::string>{"5 of 5 waypoints placed from X-Plane 12 navigation data (cycle 2403)"});
}

}  // namespace
