// Plans that name their waypoints without coordinates (MSFS 2024), placed
// from navigation data of our own making in each format the pilot may have.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "LittleNavmapTables.h"
#include "NavDataFiles.h"
#include "TestFiles.h"
#include "convert/ConvertPlan.h"
#include "convert/NavDataChoice.h"
#include "model/FlightPlan.h"
#include "navdata/ResolveRoute.h"
#include "readers/DetectInputKind.h"

namespace {

// Where the made-up data puts the route EDDF CINDY NEKLO FFM ROKIL MBG EDDM.
struct CPlace {
    const char* name;
    double dLatitude;
    double dLongitude;
};
// In the order of flight, since ExpectRouteAt compares by index: entry i here is waypoint i of the
// plan.
const CPlace kRoute[] = {
    {"EDDF", 50.033333, 8.570556}, {"CINDY", 49.95, 8.80}, {"NEKLO", 49.80, 9.30},         {"FFM", 49.60, 9.90},
    {"ROKIL", 49.20, 10.50},       {"MBG", 48.80, 11.20},  {"EDDM", 48.353889, 11.786111},
};

std::string RouteData()
{
    return NavFixturePath("eddf-eddm/xplane12");
}

// With an empty list a read has no data to search, which shows either that a plan needs none or
// how a read fails without it.
CNavDataChoice OnlyThese(std::vector<std::string> paths)
{
    return {std::move(paths), false};
}

bool Read(const std::string& strPlan, const CNavDataChoice& choice, CFlightPlan& plan, std::string& strReason,
          std::string& strWarning)
{
    // The kind is worked out from the plan file itself, so the MSFS 2020 and 2024 plans go through
    // this one call. On false strReason holds the cause; on true strWarning may still have
    // something to tell the pilot.
    return ReadFlightPlan(DetectInputKind(strPlan), plan, strPlan, &strReason, &strWarning, &choice);
}

void ExpectRouteAt(const CFlightPlan& plan, double dToleranceNm)
{
    // Stops the loop from indexing past a shorter plan. An ASSERT leaves only this helper, so the
    // calling test goes on after a failure here.
    ASSERT_EQ(plan.m_waypoints.size(), std::size(kRoute));
    for (std::size_t i = 0; i < std::size(kRoute); ++i) {
        SCOPED_TRACE(kRoute[i].name);
        const CWaypoint& waypoint = *plan.m_waypoints[i];
        EXPECT_EQ(waypoint.m_strName, kRoute[i].name);
        EXPECT_TRUE(waypoint.m_bPlaced);
        EXPECT_LE(DistanceNm(waypoint.m_dLatitude, waypoint.m_dLongitude, kRoute[i].dLatitude, kRoute[i].dLongitude),
                  dToleranceNm);
    }
}

// A Little Navmap database with the route's points, NEKLO twice.
void WriteLittleNavmapDatabase(const std::string& strPath)
{
    sqlite3* pDb = nullptr;
    ASSERT_EQ(sqlite3_open_v2(strPath.c_str(), &pDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    // The second NEKLO lies at 52.0 N 13.0 E, more than 130 nautical miles north of the one at
    // 49.80 N 9.30 E. Only nearness to the rest of the route can pick the right one, as both have
    // the same ident, region and type.
    const std::string strSql =
        std::string(LITTLE_NAVMAP_TABLES) +
        "INSERT INTO metadata (db_version_major, db_version_minor, airac_cycle) VALUES (15, 1, '2412');"
        "INSERT INTO airport (file_id, ident, icao, altitude, lonx, laty) VALUES "
        "(1, 'EDDF', 'EDDF', 364, 8.570556, 50.033333), (1, 'EDDM', 'EDDM', 1487, 11.786111, 48.353889);"
        "INSERT INTO waypoint (file_id, ident, region, airport_ident, type, lonx, laty) VALUES "
        "(1, 'CINDY', 'ED', 'EDDF', 'WN', 8.80, 49.95), (1, 'NEKLO', 'ED', NULL, 'WN', 9.30, 49.80),"
        "(1, 'NEKLO', 'ED', NULL, 'WN', 13.0, 52.0), (1, 'ROKIL', 'ED', NULL, 'WN', 10.50, 49.20);"
        "INSERT INTO vor (file_id, ident, region, type, lonx, laty) VALUES (1, 'FFM', 'ED', 'H', 9.90, 49.60);"
        "INSERT INTO ndb (file_id, ident, region, type, lonx, laty) VALUES (1, 'MBG', 'ED', 'HH', 11.20, 48.80);";
    char* pszError = nullptr;
    const int nResult = sqlite3_exec(pDb, strSql.c_str(), nullptr, nullptr, &pszError);
    // Copied before sqlite3_free releases the message, and checked only after the close, so that a
    // failed statement does not leave the database open.
    const std::string strError = pszError ? pszError : "";
    sqlite3_free(pszError);
    sqlite3_close(pDb);
    ASSERT_EQ(nResult, SQLITE_OK) << strError;
}

// FlightGear's data: X-Plane's older layouts, without regions, compressed.
bool WriteFlightGearData(const std::string& strFolder)
{
    // Starts with a space because each file puts its own layout number in front: "600" gives the
    // line "600 Version - data cycle 2013.10, ...". The cycle the test expects in the source's
    // description is read from this line.
    const std::string strHeader = " Version - data cycle 2013.10, build 20131335, metadata. Made up for Routemill's tests.\n";
    // Returns false as soon as one file cannot be written, which the caller takes as a build
    // without zlib. The airport rows give no position, only the runway ends do: EDDF's lie at 8.55
    // and 8.591112 E, whose middle is 8.570556, the longitude in kRoute. EDDM's 11.75 and
    // 11.822222 give 11.786111 in the same way.
    return WriteGzipFile(strFolder + "/Navaids/fix.dat.gz", "I\n600" + strHeader +
                                                                " 49.950000  008.800000 CINDY\n"
                                                                " 49.800000  009.300000 NEKLO\n"
                                                                " 49.200000  010.500000 ROKIL\n99\n") &&
           WriteGzipFile(strFolder + "/Navaids/nav.dat.gz",
                         "I\n810" + strHeader +
                             "3  49.600000  009.900000    900 11420 130    1.000 FFM  MADE-UP VOR-DME\n"
                             "2  48.800000  011.200000      0   400  50    0.000 MBG  MADE-UP NDB\n99\n") &&
           WriteGzipFile(strFolder + "/Airports/apt.dat.gz",
                         "I\n1000" + strHeader + "\n"
                             "1    364 1 0 EDDF Made-up Main\n"
                             "100 60.00 1 0 0.25 1 2 1 07C  50.03333300  008.55000000 0.00 0.00 3 2 1 0 25C  "
                             "50.03333300  008.59111200 0.00 0.00 3 2 1 0\n"
                             "1   1487 1 0 EDDM Made-up Munich\n"
                             "100 60.00 1 0 0.25 1 2 1 08L  48.35388900  011.75000000 0.00 0.00 3 2 1 0 26R  "
                             "48.35388900  011.82222200 0.00 0.00 3 2 1 0\n99\n");
}

// The same MSFS 2024 plan placed from each kind of data; each waypoint names
// where it came from, and the warnings say so.
TEST(PlaceWaypoints, FromEachKindOfData)
{
    CTempDir dir;
    WriteLittleNavmapDatabase(dir.Path("little_navmap_msfs24.sqlite"));
    const bool bFlightGear = WriteFlightGearData(dir.Path("flightgear"));
    struct {
        const char* name;
        std::string path;
        std::string source;
        // Set for FlightGear, and decides three things below: the row may be skipped, NEKLO has no
        // second candidate, and the note on the waypoint must speak of old data.
        bool bOld;
    } const rows[] = {
        {"X-Plane", RouteData(), "X-Plane 12 (cycle 2401)", false},
        {"Little Navmap", dir.Path("little_navmap_msfs24.sqlite"), "Little Navmap (MSFS 2024, cycle 2412)", false},
        {"FlightGear", dir.Path("flightgear"), "FlightGear (cycle 2013.10)", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Goes on to the next row instead of skipping the test, so the other kinds of data still
        // count.
        if (row.bOld && !bFlightGear) {
            std::cout << "no zlib in this build: FlightGear's compressed data not tried\n";
            continue;
        }
        CFlightPlan plan;
        std::string strReason;
        std::string strWarning;
        // The row's path is the only data given, so a waypoint cannot be placed from another row's
        // source.
        ASSERT_TRUE(Read(TestDataPath("msfs2024_EDDF-EDDM.pln"), OnlyThese({row.path}), plan, strReason, strWarning))
            << strReason;
        // A hundredth of a nautical mile is about 18.5 metres: room for rounding and for the
        // middle of a runway, but not for another point of the same name.
        ExpectRouteAt(plan, 0.01);
        for (const auto& waypoint : plan.m_waypoints)
            EXPECT_EQ(waypoint->m_strSource, row.source);
        // Only the first line of the warning is compared. The source is cut at " (" to put the
        // words between its name and its cycle: "X-Plane 12 (cycle 2401)" becomes "7 of 7
        // waypoints placed from X-Plane 12 navigation data (cycle 2401)".
        EXPECT_EQ(strWarning.substr(0, strWarning.find('\n')),
                  "7 of 7 waypoints placed from " + row.source.substr(0, row.source.find(" (")) +
                      " navigation data" + row.source.substr(row.source.find(" (")));
        // Of the two NEKLOs in the data, the one on the route; FlightGear has one only.
        EXPECT_EQ(plan.m_waypoints[2]->m_strPlacedNote.find("2 in the data, the one nearest the route taken") !=
                      std::string::npos,
                  !row.bOld);
        EXPECT_EQ(plan.m_waypoints[2]->m_strPlacedNote.find("old data") != std::string::npos, row.bOld);
        // The procedures are named in the plan but do not become waypoints, so the pilot has to be
        // told, whichever data placed the rest.
        EXPECT_NE(strWarning.find("the departure ANEK3F from runway 25C, the arrival BETO1A and the RNAV approach 26L "
                                  "are not in the FP file"),
                  std::string::npos)
            << strWarning;
    }
}

// The route saved by MSFS 2020, with its own coordinates, and by MSFS 2024,
// placed from data that has the points where the 2020 plan has them: the
// same FP waypoints, within a hundredth of a mile.
TEST(PlaceWaypoints, SameRouteAsMsfs2020SavesIt)
{
    CFlightPlan plan2020;
    CFlightPlan plan2024;
    std::string strReason;
    std::string strWarning;
    // No data is given on purpose: if this plan needed any, the read would fail as it does for the
    // 2024 plan in the next test.
    ASSERT_TRUE(Read(TestDataPath("msfs2020_EDDF-EDDM.pln"), OnlyThese({}), plan2020, strReason, strWarning))
        << strReason;
    EXPECT_EQ(strWarning, "");  // its own coordinates: no data searched, nothing to say
    ASSERT_TRUE(Read(TestDataPath("msfs2024_EDDF-EDDM.pln"), OnlyThese({RouteData()}), plan2024, strReason,
                     strWarning))
        << strReason;
    ExpectRouteAt(plan2020, 0.01);
    // Checked again because a failed ASSERT in ExpectRouteAt does not end this test, and the loop
    // indexes both plans.
    ASSERT_EQ(plan2020.m_waypoints.size(), plan2024.m_waypoints.size());
    for (std::size_t i = 0; i < plan2020.m_waypoints.size(); ++i) {
        const CWaypoint& a = *plan2020.m_waypoints[i];
        const CWaypoint& b = *plan2024.m_waypoints[i];
        EXPECT_EQ(a.m_strName, b.m_strName);
        // Compared with each other as well as with kRoute: two points each within 0.01 of the same
        // place could still be 0.02 apart.
        EXPECT_LE(DistanceNm(a.m_dLatitude, a.m_dLongitude, b.m_dLatitude, b.m_dLongitude), 0.01) << a.m_strName;
        // An empty source marks a position that came with the plan and not from navigation data.
        EXPECT_EQ(a.m_strSource, "");
    }
}

// Never a guess: what cannot be placed fails the read and says why.
TEST(PlaceWaypoints, WhatCannotBePlacedFailsTheRead)
{
    CTempDir dir;
    // Data without ROKIL, and with MBG only on the other side of the world.
    const std::string strData = dir.Path("xp");
    // The edits below go into a copy, so the fixture the other tests read stays whole.
    CopyFolder(RouteData(), strData);
    const std::string strFixes = strData + "/Resources/default data/earth_fix.dat";
    std::string fixes = ReadFileBytes(strFixes);
    // Cuts ROKIL's whole row: from its first column to the newline after "ROKIL ENRT ED", with 1
    // added to take the newline too, so no blank line is left behind. If the row is not in the
    // fixture, erase gets npos as its start and throws instead of quietly testing unchanged data.
    fixes.erase(fixes.find(" 49.200000000   10.500000000 ROKIL"), fixes.find('\n', fixes.find("ROKIL ENRT ED")) -
                                                                       fixes.find(" 49.200000000   10.500000000 ROKIL") + 1);
    WriteFileBytes(strFixes, fixes);
    const std::string strNavaids = strData + "/Resources/default data/earth_nav.dat";
    std::string navaids = ReadFileBytes(strNavaids);
    // Both texts are 28 characters long, the minus sign taking the place of the leading space, so
    // the columns after the coordinates do not move.
    navaids.replace(navaids.find(" 48.800000000   11.200000000"), 28, "-33.900000000  151.200000000");
    WriteFileBytes(strNavaids, navaids);
    CFlightPlan plan;
    std::string strReason;
    std::string strWarning;
    // Two waypoints fail for different reasons, ROKIL being absent and MBG present but far off the
    // route. One reason has to name both, so the pilot need not mend them one at a time.
    EXPECT_FALSE(Read(TestDataPath("msfs2024_EDDF-EDDM.pln"), OnlyThese({strData}), plan, strReason, strWarning));
    // Waypoints are counted from 1 for the pilot: ROKIL is kRoute[4], so it is waypoint 5. The
    // sources searched are named as well.
    EXPECT_NE(strReason.find("waypoint 5 (ROKIL, ED, intersection) is not in the navigation data searched: "
                             "X-Plane 12 (cycle 2401)"),
              std::string::npos)
        << strReason;
    EXPECT_NE(strReason.find("waypoint 6 (MBG, ED, NDB)"), std::string::npos) << strReason;

    // No data at all: where Routemill looked, and how to name data.
    CFlightPlan other;
    EXPECT_FALSE(Read(TestDataPath("msfs2024_EDDF-EDDM.pln"), OnlyThese({}), other, strReason, strWarning));
    EXPECT_NE(strReason.find("no navigation data found"), std::string::npos) << strReason;
    EXPECT_NE(strReason.find("--navdata PATH"), std::string::npos) << strReason;
    // Whatever waypoints the failed read leaves, none may pass for placed while it has no source
    // and a latitude of 0, which would be a default taken for a position.
    for (const auto& waypoint : other.m_waypoints)
        EXPECT_FALSE(waypoint->m_bPlaced && waypoint->m_strSource.empty() && waypoint->m_dLatitude == 0.0);
}

// A plan of only procedures flies from airport to airport, and says what it leaves out.
TEST(PlaceWaypoints, OnlyProceduresGiveTheTwoAirports)
{
    CFlightPlan plan;
    std::string strReason;
    std::string strWarning;
    ASSERT_TRUE(Read(TestDataPath("msfs2024_procedures_only.pln"), OnlyThese({RouteData()}), plan, strReason,
                     strWarning))
        << strReason;
    // Must hold before the two waypoints are indexed.
    ASSERT_EQ(plan.m_waypoints.size(), 2u);
    EXPECT_EQ(plan.m_waypoints[0]->m_strName, "EDDF");
    EXPECT_EQ(plan.m_waypoints[1]->m_strName, "EDDM");
    // The total counts only the waypoints that go into the FP file, so procedures left out do not
    // look like failures to place something.
    EXPECT_NE(strWarning.find("2 of 2 waypoints placed from X-Plane 12 navigation data (cycle 2401)"), std::string::npos)
        << strWarning;
    EXPECT_NE(strWarning.find("the departure ANEK3F from runway 25C, the arrival BETO1A and the RNAV approach 26L are "
                              "not in the FP file"),
              std::string::npos)
        << strWarning;
}

}  // namespace
