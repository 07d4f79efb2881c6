/*
 * Creates small Little Navmap databases with SQLite, opens them through OpenLittleNavmapDatabase
 * and checks what FindPoints and Describe give back. MakeDatabase and MakeFrankfurt write the
 * files; LookUp does one whole round of opening, asking and closing, and ShowCandidates turns the
 * answers into text to compare. Other tests check which files are refused and why, and that
 * reading leaves the file and its folder unchanged. The last ones read while another connection
 * holds locks, and with only the right to read.
 */
#include "navdata/LittleNavmapSource.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <charconv>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "TestFiles.h"
#include "navdata/LittleNavmapTables.h"

namespace {

// A path of ours (UTF-8) for std::filesystem, which takes UTF-8 only as char8_t.
std::filesystem::path FsPath(const std::string& strPath)
{
    // Copies byte by byte; only the type changes, which tells std::filesystem that the bytes are
    // UTF-8 and not the system's own encoding.
    return std::filesystem::path(std::u8string(strPath.begin(), strPath.end()));
}

// Frankfurt and around: the same ident in several tables, a fix in two
// regions, a terminal fix, an airport known by its ICAO code only.
constexpr const char* FRANKFURT_ROWS = R"(
INSERT INTO metadata (db_version_major, db_version_minor, airac_cycle) VALUES (16, 1, '2412');
INSERT INTO airport (file_id, ident, icao, region, altitude, lonx, laty) VALUES
    (1, 'EDDF', 'EDDF', 'ED', 364, 8.570556, 50.033333),
    (1, 'XEDQQ', 'EDQQ', NULL, 1000, 11.5, 49.75);
INSERT INTO waypoint (file_id, ident, region, airport_ident, type, lonx, laty) VALUES
    (1, 'ROKIL', 'ED', NULL, 'WN', 8.3, 49.9),
    (1, 'DF410', 'ED', 'EDDF', 'WN', 8.7, 50.1),
    (1, 'ABBEY', 'EG', NULL, 'WN', -1.5, 52.0),
    (1, 'ABBEY', 'K1', NULL, 'WN', -95.25, 38.5),
    (1, 'FFM', 'ED', NULL, 'V', 8.64, 50.05),
    (1, 'NOREG', NULL, NULL, 'WN', 7.0, 51.0),
    (1, 'NOPOS', 'ED', NULL, 'WN', 'unknown', 51.0);
INSERT INTO vor (file_id, ident, region, type, airport_ident, lonx, laty) VALUES
    (1, 'FFM', 'ED', 'H', NULL, 8.637, 50.054),
    (1, 'FRD', 'ED', 'T', NULL, 8.4, 50.3);
INSERT INTO ndb (file_id, ident, region, type, airport_ident, lonx, laty) VALUES
    (1, 'FFM', 'ED', 'HH', NULL, 8.5, 50.0),
    (1, 'OF', 'ED', 'CP', 'EDDF', 8.4, 50.04);
)";

// Runs the statements in a new database at strPath (or an existing one).
void MakeDatabase(const std::string& strPath, const std::string& strSql)
{
    sqlite3* pDb = nullptr;
    ASSERT_EQ(sqlite3_open_v2(strPath.c_str(), &pDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    char* pszError = nullptr;
    const int nResult = sqlite3_exec(pDb, strSql.c_str(), nullptr, nullptr, &pszError);
    // Copied before the message is freed. The database is closed before the result is checked, so
    // no connection of ours holds the file when the source opens it, even after a failure.
    const std::string strError = pszError ? pszError : "";
    sqlite3_free(pszError);
    sqlite3_close(pDb);
    ASSERT_EQ(nResult, SQLITE_OK) << strError;
}

// The tables must exist before the rows go in. The rows are chosen to catch mix-ups: FFM is in
// three tables at three longitudes, EDQQ is only the icao of an airport whose ident is XEDQQ, and
// NOPOS has a text for its longitude, which SQLite stores as it is.
void MakeFrankfurt(const std::string& strPath)
{
    MakeDatabase(strPath, std::string(LITTLE_NAVMAP_TABLES) + FRANKFURT_ROWS);
}

// Only the ident and the type are set. With no region asked for, an ident found in two regions
// gives both candidates.
CNavRequest Request(const char* pszIdent, NavPointType nType)
{
    CNavRequest request;
    request.strIdent = pszIdent;
    request.nType = nType;
    return request;
}

// "ED 50.033333 8.570556 EDDF" for each candidate: what a caller reads.
std::vector<std::string> ShowCandidates(const std::vector<CNavCandidate>& candidates)
{
    std::vector<std::string> shown;
    for (const CNavCandidate& c : candidates) {
        std::string strShown = c.strRegion;
        for (const double d : {c.dLatitude, c.dLongitude}) {
            char szNumber[32];
            // to_chars ignores the locale, so the decimal sign is a point everywhere. It writes no
            // terminating NUL, hence the text is taken up to result.ptr. The longest coordinate,
            // such as -180.000000, needs 11 of the 32 characters.
            const auto result = std::to_chars(szNumber, szNumber + sizeof szNumber, d, std::chars_format::fixed, 6);
            strShown += " " + std::string(szNumber, result.ptr);
        }
        // An empty region or airport keeps its space: the airport EDQQ, with neither, shows as "
        // 49.750000 11.500000 ". The expected texts depend on these blanks.
        shown.push_back(strShown + " " + c.strAirport);
    }
    return shown;
}

// What a lookup of one point in a database at strPath finds, or the reason.
struct CLookup {
    bool bOpened = false;
    // Says that the query ran, not that the point exists: an unknown ident gives true with nothing
    // shown.
    bool bFound = false;
    std::vector<std::string> shown;
    std::string strReason;
};
CLookup LookUp(const std::string& strPath, const CNavRequest& request)
{
    CLookup lookup;
    // Owned here, so the database is closed again when the function returns, before the caller
    // looks at the file.
    const std::unique_ptr<CNavSource> source = OpenLittleNavmapDatabase(strPath, &lookup.strReason);
    lookup.bOpened = source != nullptr;
    if (!source)
        return lookup;
    std::vector<std::vector<CNavCandidate>> candidates;
    lookup.bFound = source->FindPoints({request}, candidates, &lookup.strReason);
    // One request must give one list of candidates; with another number shown stays empty and the
    // caller's comparison fails.
    if (lookup.bFound && candidates.size() == 1)
        lookup.shown = ShowCandidates(candidates[0]);
    return lookup;
}

// Every request of a plan at once, each answered from the table its type picks.
TEST(LittleNavmapSource, FindsEachPointInTheTableItsTypePicks)
{
    struct CRow {
        const char* pszName;
        CNavRequest request;
        std::vector<std::string> expected;
    };
    // The longitudes tell which table answered for FFM: 8.637 is the vor table, 8.5 the ndb table
    // and 8.64 the waypoint table.
    const CRow rows[] = {
        {"airport by ident", Request("EDDF", NAVPOINT_AIRPORT), {"ED 50.033333 8.570556 "}},
        {"airport by its ICAO code", Request("EDQQ", NAVPOINT_AIRPORT), {" 49.750000 11.500000 "}},
        {"en-route fix", Request("ROKIL", NAVPOINT_INTERSECTION), {"ED 49.900000 8.300000 "}},
        {"terminal fix keeps its airport", Request("DF410", NAVPOINT_INTERSECTION), {"ED 50.100000 8.700000 EDDF"}},
        {"one ident in two regions, in the data's order", Request("ABBEY", NAVPOINT_INTERSECTION),
         {"EG 52.000000 -1.500000 ", "K1 38.500000 -95.250000 "}},
        {"fix without a region", Request("NOREG", NAVPOINT_INTERSECTION), {" 51.000000 7.000000 "}},
        {"fix without coordinates is left out", Request("NOPOS", NAVPOINT_INTERSECTION), {}},
        {"VOR from the vor table", Request("FFM", NAVPOINT_VOR), {"ED 50.054000 8.637000 "}},
        {"NDB from the ndb table", Request("FFM", NAVPOINT_NDB), {"ED 50.000000 8.500000 "}},
        {"the waypoint of the same name", Request("FFM", NAVPOINT_INTERSECTION), {"ED 50.050000 8.640000 "}},
        {"NDB of an airport", Request("OF", NAVPOINT_NDB), {"ED 50.040000 8.400000 EDDF"}},
        {"a VOR is no airport", Request("FRD", NAVPOINT_AIRPORT), {}},
        {"case counts", Request("rokil", NAVPOINT_INTERSECTION), {}},
        {"unknown ident", Request("ZZZZZ", NAVPOINT_INTERSECTION), {}},
    };
    CTempDir dir;
    MakeFrankfurt(dir.Path("little_navmap_msfs24.sqlite"));
    std::string strReason;
    const std::unique_ptr<CNavSource> source =
        OpenLittleNavmapDatabase(dir.Path("little_navmap_msfs24.sqlite"), &strReason);
    ASSERT_TRUE(source) << strReason;

    std::vector<CNavRequest> requests;
    for (const CRow& row : rows)
        requests.push_back(row.request);
    std::vector<std::vector<CNavCandidate>> candidates;
    ASSERT_TRUE(source->FindPoints(requests, candidates, &strReason)) << strReason;
    // A request without a match still gets its own empty list. Without that, the answers after
    // NOPOS would move up and no longer belong to the requests of the same index.
    ASSERT_EQ(candidates.size(), requests.size());
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(rows[i].pszName);
        EXPECT_EQ(ShowCandidates(candidates[i]), rows[i].expected);
    }

    // The same source answers again, the statements reused.
    ASSERT_TRUE(source->FindPoints({Request("ROKIL", NAVPOINT_INTERSECTION)}, candidates, &strReason)) << strReason;
    // The vector still held the 14 lists of the first call, so FindPoints has to replace its
    // contents and not add to them.
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(ShowCandidates(candidates[0]), std::vector<std::string>{"ED 49.900000 8.300000 "});
}

// The simulator from the file name; the cycle from the metadata when it has one.
TEST(LittleNavmapSource, DescribesTheSimulatorAndTheCycle)
{
    struct CRow {
        const char* pszFileName;
        const char* pszMetadata;  // statements after the tables
        const char* pszExpected;
    };
    // The metadata is optional: a number instead of a text for the cycle, a NULL, an empty table,
    // a missing column or no table at all must not stop the database from opening, only leave out
    // the cycle. A file name that is not known is shown whole.
    const CRow rows[] = {
        {"little_navmap_msfs24.sqlite", "INSERT INTO metadata VALUES (16, 1, NULL, 1, '2412', NULL, 'MSFS', NULL);",
         "Little Navmap (MSFS 2024, cycle 2412)"},
        {"little_navmap_msfs.sqlite", "INSERT INTO metadata VALUES (16, 1, NULL, 1, 2401, NULL, 'MSFS', NULL);",
         "Little Navmap (MSFS 2020, cycle 2401)"},
        {"little_navmap_xp12.sqlite", "", "Little Navmap (X-Plane 12)"},
        {"little_navmap_xp11.sqlite", "INSERT INTO metadata VALUES (16, 1, NULL, 1, NULL, NULL, 'XP', NULL);",
         "Little Navmap (X-Plane 11)"},
        {"little_navmap_p3dv5.sqlite", "DROP TABLE metadata;", "Little Navmap (Prepar3D)"},
        {"little_navmap_fsx.sqlite",
         "DROP TABLE metadata; CREATE TABLE metadata (db_version_major integer);"
         "INSERT INTO metadata VALUES (15);",
         "Little Navmap (FSX)"},
        {"little_navmap_navigraph.sqlite", "INSERT INTO metadata VALUES (16, 1, NULL, 1, '2503', NULL, 'NG', NULL);",
         "Little Navmap (Navigraph, cycle 2503)"},
        {"copy of the planner's data.sqlite", "", "Little Navmap (copy of the planner's data.sqlite)"},
    };
    CTempDir dir;
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.pszFileName);
        const std::string strPath = dir.Path(row.pszFileName);
        MakeDatabase(strPath, std::string(LITTLE_NAVMAP_TABLES) + row.pszMetadata);
        std::string strReason;
        const std::unique_ptr<CNavSource> source = OpenLittleNavmapDatabase(strPath, &strReason);
        ASSERT_TRUE(source) << strReason;
        EXPECT_EQ(source->Describe(), row.pszExpected);
        // Also holds for the rows without a cycle: an unknown age does not count as old.
        EXPECT_FALSE(source->IsOld());
    }
}

// Anything else is refused, and the reason says what it lacks.
TEST(LittleNavmapSource, RefusesADatabaseOfAnotherShape)
{
    struct CRow {
        const char* pszName;
        std::string strSql;
        const char* pszReason;
    };
    const std::string strTables = LITTLE_NAVMAP_TABLES;
    // The tables are checked in a fixed order, waypoint before airport, vor and ndb: the first row
    // has none of them and the reason names only waypoint. A table without one of the needed
    // columns is refused in the same words as a missing one.
    const CRow rows[] = {
        {"another program's database", "CREATE TABLE moz_places (id integer primary key, url text);",
         "little_navmap_msfs24.sqlite: not a Little Navmap database (no table waypoint with ident, region, lonx, laty)"},
        {"waypoints without regions",
         "CREATE TABLE waypoint (ident varchar(5), lonx double, laty double);",
         "little_navmap_msfs24.sqlite: not a Little Navmap database (no table waypoint with ident, region, lonx, laty)"},
        {"no airport table", strTables + "DROP TABLE airport;",
         "little_navmap_msfs24.sqlite: not a Little Navmap database (no table airport with ident, lonx, laty)"},
        {"airports without latitudes",
         strTables + "DROP TABLE airport; CREATE TABLE airport (ident varchar(10), icao varchar(10), lonx double);",
         "little_navmap_msfs24.sqlite: not a Little Navmap database (no table airport with ident, lonx, laty)"},
        {"no vor table", strTables + "DROP TABLE vor;",
         "little_navmap_msfs24.sqlite: not a Little Navmap database (no table vor with ident, region, lonx, laty)"},
        {"no ndb table", strTables + "DROP TABLE ndb;",
         "little_navmap_msfs24.sqlite: not a Little Navmap database (no table ndb with ident, region, lonx, laty)"},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.pszName);
        // A new folder for each row, since MakeDatabase adds to an existing file and the second
        // set of tables would clash with the first.
        CTempDir dir;
        MakeDatabase(dir.Path("little_navmap_msfs24.sqlite"), row.strSql);
        std::string strReason;
        // No source is returned on refusal, so the reason is the caller's only way to learn what
        // is wrong.
        EXPECT_FALSE(OpenLittleNavmapDatabase(dir.Path("little_navmap_msfs24.sqlite"), &strReason));
        EXPECT_EQ(strReason, row.pszReason);
    }
}

TEST(LittleNavmapSource, RefusesWhatIsNotSqlite)
{
    struct CRow {
        const char* pszName;
        const char* pszBytes;  // nullptr: no file
        const char* pszReason;
    };
    // In the damaged header the std::string made below ends at the NUL. The file then has "SQLite
    // format 3" followed by an x, where the sixteenth byte of a real header is a NUL.
    const CRow rows[] = {
        {"text", "I NAVDATA\n1100 Version\n", "little_navmap_msfs24.sqlite: not an SQLite database"},
        {"a damaged header", "SQLite format 3\0garbage", "little_navmap_msfs24.sqlite: not an SQLite database"},
        {"an empty file is an empty database", "",
         "little_navmap_msfs24.sqlite: not a Little Navmap database (no table waypoint with ident, region, lonx, laty)"},
        {"no file", nullptr, "little_navmap_msfs24.sqlite: cannot be opened"},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.pszName);
        CTempDir dir;
        if (row.pszBytes) {
            std::string strBytes = row.pszBytes;
            // A whole first page, so that SQLite reads the header and not a short file.
            strBytes.resize(4096, 'x');
            // Undoes the padding for the row with empty text, which needs a file of no bytes.
            // SQLite opens such a file as a database without tables, so it is refused for the
            // missing table and not for its format.
            if (*row.pszBytes == '\0')
                strBytes.clear();
            WriteFileBytes(dir.Path("little_navmap_msfs24.sqlite"), strBytes);
        }
        std::string strReason;
        EXPECT_FALSE(OpenLittleNavmapDatabase(dir.Path("little_navmap_msfs24.sqlite"), &strReason));
        // Only the start is compared, so more detail may follow the fixed words.
        EXPECT_TRUE(strReason.starts_with(row.pszReason)) << strReason;
    }
}

// The path goes into a URI: what URIs take for syntax stays part of the name.
TEST(LittleNavmapSource, OpensAPathWithUriSyntaxInIt)
{
    CTempDir dir;
#ifdef _WIN32
    // Windows does not allow a question mark in file names, so the query part is tried only
    // elsewhere.
    const char* pszFolder = "Flight data #1 100% Zürich";
#else
    // Unescaped, "#" would start a fragment and cut the path short, "%" would start an escape, and
    // "?mode=rwc" would be read as a setting that lets SQLite write and create files.
    const char* pszFolder = "Flight data #1 100% Zürich ?mode=rwc&x";
#endif
    std::filesystem::create_directory(FsPath(dir.Path(pszFolder)));
    const std::string strPath = dir.Path(std::string(pszFolder) + "/little_navmap_msfs24.sqlite");
    // Written through the plain path, not a URI, so the lookup has to arrive at the same file by
    // its own route.
    MakeFrankfurt(strPath);
    const CLookup lookup = LookUp(strPath, Request("ROKIL", NAVPOINT_INTERSECTION));
    ASSERT_TRUE(lookup.bFound) << lookup.strReason;
    EXPECT_EQ(lookup.shown, std::vector<std::string>{"ED 49.900000 8.300000 "});
}

// What is in a folder, name and size: the database must be left as it was,
// and nothing beside it (no -journal, -wal or -shm).
std::vector<std::string> ListFolder(const std::string& strFolder)
{
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(FsPath(strFolder)))
        entries.push_back(entry.path().filename().string() + " " + std::to_string(entry.file_size()));
    // directory_iterator gives no promised order, so two lists of the same folder could differ
    // without this.
    std::sort(entries.begin(), entries.end());
    return entries;
}

TEST(LittleNavmapSource, LeavesTheFileAsItWas)
{
    CTempDir dir;
    std::filesystem::create_directory(FsPath(dir.Path("db")));
    const std::string strPath = dir.Path("db/little_navmap_msfs24.sqlite");
    MakeFrankfurt(strPath);
    const std::vector<std::string> before = ListFolder(dir.Path("db"));
    const std::string strBytes = ReadFileBytes(strPath);
    // Taken after the database is written and before the first lookup, so any change must come
    // from reading.
    const auto modified = std::filesystem::last_write_time(FsPath(strPath));

    {
        // This source is closed again inside LookUp; the one opened below stays open.
        const CLookup lookup = LookUp(strPath, Request("ROKIL", NAVPOINT_INTERSECTION));
        ASSERT_TRUE(lookup.bFound) << lookup.strReason;
        // Open while the folder is looked at too.
        std::string strReason;
        const std::unique_ptr<CNavSource> source = OpenLittleNavmapDatabase(strPath, &strReason);
        ASSERT_TRUE(source) << strReason;
        std::vector<std::vector<CNavCandidate>> candidates;
        ASSERT_TRUE(source->FindPoints({Request("EDDF", NAVPOINT_AIRPORT)}, candidates, &strReason)) << strReason;
        // Checked while the connection is open after a query, when a journal or shared memory file
        // would be there to see.
        EXPECT_EQ(ListFolder(dir.Path("db")), before);
    }
    // Once more after the source is closed at the end of the block, since closing may write or
    // leave something too.
    EXPECT_EQ(ListFolder(dir.Path("db")), before);
    EXPECT_EQ(ReadFileBytes(strPath), strBytes);
    EXPECT_EQ(std::filesystem::last_write_time(FsPath(strPath)), modified);
}

// A database being written by the planner: an open write transaction does not
// keep it from being read (the state before it); one that holds the file
// whole makes the read fail with a reason after a short wait, never hang,
// and the next read after it works.
TEST(LittleNavmapSource, ReadsBesideAWriterOrSaysItIsBusy)
{
    CTempDir dir;
    const std::string strPath = dir.Path("little_navmap_msfs24.sqlite");
    MakeFrankfurt(strPath);
    sqlite3* pWriter = nullptr;
    ASSERT_EQ(sqlite3_open_v2(strPath.c_str(), &pWriter, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    auto execute = [pWriter](const char* pszSql) { return sqlite3_exec(pWriter, pszSql, nullptr, nullptr, nullptr); };

    // An immediate transaction reserves the right to write but still lets others read, and the
    // change stays with the writer until it commits. The lookup must therefore see the old 49.9
    // and not 0.
    ASSERT_EQ(execute("BEGIN IMMEDIATE; UPDATE waypoint SET laty = 0 WHERE ident = 'ROKIL';"), SQLITE_OK);
    CLookup lookup = LookUp(strPath, Request("ROKIL", NAVPOINT_INTERSECTION));
    EXPECT_TRUE(lookup.bFound) << lookup.strReason;
    EXPECT_EQ(lookup.shown, std::vector<std::string>{"ED 49.900000 8.300000 "});
    // Puts ROKIL back and frees the lock, so the next part starts from the same database.
    ASSERT_EQ(execute("ROLLBACK"), SQLITE_OK);

    std::string strReason;
    // Opened before the file is locked, so that the lock is met by FindPoints and not by opening.
    const std::unique_ptr<CNavSource> source = OpenLittleNavmapDatabase(strPath, &strReason);
    ASSERT_TRUE(source) << strReason;
    // An exclusive lock cannot be had while another connection is reading, so this also shows that
    // an open source holds no read lock between calls.
    ASSERT_EQ(execute("BEGIN EXCLUSIVE; UPDATE waypoint SET laty = 1 WHERE ident = 'ROKIL';"), SQLITE_OK);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::vector<CNavCandidate>> candidates;
    EXPECT_FALSE(source->FindPoints({Request("ROKIL", NAVPOINT_INTERSECTION)}, candidates, &strReason));
    EXPECT_EQ(strReason, "little_navmap_msfs24.sqlite: busy: another program is writing it (try again when it is done)");
    // Far more than the short wait should take; it only tells a wait from a hang, even on a slow
    // machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    // Here the database is opened while it is locked. Whether opening or asking fails, the caller
    // must get the same reason.
    lookup = LookUp(strPath, Request("ROKIL", NAVPOINT_INTERSECTION));
    EXPECT_FALSE(lookup.bFound);
    EXPECT_EQ(lookup.strReason,
              "little_navmap_msfs24.sqlite: busy: another program is writing it (try again when it is done)");
    // Committed and not rolled back, so the latitude becomes 1. The last lookup can only show
    // 1.000000 if the source reads the file again after its failure and keeps no earlier answer.
    ASSERT_EQ(execute("COMMIT"), SQLITE_OK);
    sqlite3_close(pWriter);

    ASSERT_TRUE(source->FindPoints({Request("ROKIL", NAVPOINT_INTERSECTION)}, candidates, &strReason)) << strReason;
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(ShowCandidates(candidates[0]), std::vector<std::string>{"ED 1.000000 8.300000 "});
}

// The planner committing a write while the lookup starts: the lookup waits
// for it and reads what was committed.
TEST(LittleNavmapSource, WaitsForAWriteBeingCommitted)
{
    CTempDir dir;
    const std::string strPath = dir.Path("little_navmap_msfs24.sqlite");
    MakeFrankfurt(strPath);
    std::string strReason;
    const std::unique_ptr<CNavSource> source = OpenLittleNavmapDatabase(strPath, &strReason);
    ASSERT_TRUE(source) << strReason;
    sqlite3* pWriter = nullptr;
    ASSERT_EQ(sqlite3_open_v2(strPath.c_str(), &pWriter, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // Takes the lock before the thread starts, so the lookup is sure to find the file locked.
    ASSERT_EQ(sqlite3_exec(pWriter, "BEGIN EXCLUSIVE; UPDATE waypoint SET laty = 2 WHERE ident = 'ROKIL';", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // Holds the lock for 300 milliseconds, which the lookup has to sit out. From here until the
    // join only this thread uses pWriter.
    std::thread commit([pWriter] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(pWriter, "COMMIT", nullptr, nullptr, nullptr);
    });
    std::vector<std::vector<CNavCandidate>> candidates;
    // Kept in a variable and checked after the join: an ASSERT failing here would leave the test
    // with the thread still running, and destroying a joinable std::thread ends the program.
    const bool bFound = source->FindPoints({Request("ROKIL", NAVPOINT_INTERSECTION)}, candidates, &strReason);
    commit.join();
    sqlite3_close(pWriter);
    ASSERT_TRUE(bFound) << strReason;
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(ShowCandidates(candidates[0]), std::vector<std::string>{"ED 2.000000 8.300000 "});
}

#ifndef _WIN32
void Chmod(const std::string& strPath, std::filesystem::perms perms)
{
    // Sets exactly these rights; adding to the old ones would leave the right to write in place.
    std::filesystem::permissions(strPath, perms, std::filesystem::perm_options::replace);
}

// A folder and a file nobody may write (which root still may, so as root the
// next test is the one that tells).
TEST(LittleNavmapSource, ReadsInAReadOnlyFolder)
{
    CTempDir dir;
    std::filesystem::create_directory(FsPath(dir.Path("db")));
    const std::string strPath = dir.Path("db/little_navmap_msfs24.sqlite");
    MakeFrankfurt(strPath);
    using std::filesystem::perms;
    Chmod(strPath, perms::owner_read | perms::group_read | perms::others_read);
    // Reading the folder lets ListFolder list it, and the execute right lets the database in it be
    // opened. Without the right to write, SQLite cannot create a file beside it.
    Chmod(dir.Path("db"), perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec);
    const std::vector<std::string> before = ListFolder(dir.Path("db"));

    const CLookup lookup = LookUp(strPath, Request("DF410", NAVPOINT_INTERSECTION));
    ASSERT_TRUE(lookup.bFound) << lookup.strReason;
    EXPECT_EQ(lookup.shown, std::vector<std::string>{"ED 50.100000 8.700000 EDDF"});
    EXPECT_EQ(ListFolder(dir.Path("db")), before);
}

// Another user (uid 65534), who may read the database and enter its folder,
// nothing more: the lookup in a child process that has dropped to that user.
TEST(LittleNavmapSource, ReadsAsAnotherUserWhoMayOnlyRead)
{
    // Only root may change to another user, so other users skip this test.
    if (::geteuid() != 0)
        GTEST_SKIP() << "becoming another user needs root";
    CTempDir dir;
    std::filesystem::create_directory(FsPath(dir.Path("db")));
    const std::string strPath = dir.Path("db/little_navmap_msfs24.sqlite");
    MakeFrankfurt(strPath);
    using std::filesystem::perms;
    // In octal, readable is 0744. Without the owner's execute right it gives 0644 for the file,
    // and with execute for group and others it gives 0755 for the folders.
    const perms readable = perms::owner_all | perms::group_read | perms::others_read;
    const perms enterable = readable | perms::group_exec | perms::others_exec;
    Chmod(strPath, readable & ~perms::owner_exec);
    Chmod(dir.Path("db"), enterable);
    // The temporary folder itself needs this too, because the other user must be able to enter
    // each folder on the way to the database.
    Chmod(dir.Path(""), enterable);
    const std::vector<std::string> before = ListFolder(dir.Path("db"));

    int fds[2];
    // Made before the fork, so both processes have its two ends and the child can send its answer
    // back.
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit on both ways out. That runs no destructors and no test
    // reporting, so dir is not cleaned up by the child while the parent still needs it.
    if (pid == 0) {
        ::close(fds[0]);
        // The groups go first and the user last: once the process is no longer root, it may not
        // change its groups. Exit code 2 tells the parent that the change failed, not the lookup.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(2);
        const CLookup lookup = LookUp(strPath, Request("ROKIL", NAVPOINT_INTERSECTION));
        // A failure travels as text through the same pipe, so the comparison in the parent shows
        // the reason.
        const std::string strAnswer =
            lookup.bFound && !lookup.shown.empty() ? lookup.shown[0] : "failed: " + lookup.strReason;
        (void)!::write(fds[1], strAnswer.data(), strAnswer.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string strAnswer;
    char buffer[512];
    // read gives 0 only when no process has the writing end open, which is why the parent closes
    // its own copy first; otherwise this loop would wait forever after the child has gone.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        strAnswer.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int nStatus = 0;
    // Waited for only after the pipe is read to its end, so a child with a long answer cannot be
    // stuck writing while the parent waits for it.
    ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << "the child could not become uid 65534";
    EXPECT_EQ(strAnswer, "ED 49.900000 8.300000 ");
    EXPECT_EQ(ListFolder(dir.Path("db")), before);
}
#endif

}  // namespace
