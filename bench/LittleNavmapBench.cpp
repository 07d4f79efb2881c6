// A 20-point plan looked up in a Little Navmap database of the real size
// (250,000 waypoints, 40,000 airports, 12,000 VORs and 15,000 NDBs, with the
// indexes it has on ident): opening the database, checking its tables,
// resolving the points and closing it, from the system's file cache and from
// the disk. The goal is 50 ms.

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "navdata/LittleNavmapSource.h"
#include "navdata/LittleNavmapTables.h"

namespace {

constexpr int WAYPOINTS = 250'000, AIRPORTS = 40'000, VORS = 12'000, NDBS = 15'000;

// "AAAAA", "AAAAB", ...: distinct idents of the given length, spread over the alphabet.
std::string MakeIdent(int n, int nLength)
{
    std::string strIdent(static_cast<size_t>(nLength), 'A');
    for (int i = nLength - 1; i >= 0; --i, n /= 26)
        strIdent[static_cast<size_t>(i)] = static_cast<char>('A' + n % 26);
    return strIdent;
}

// Fills one table; every row somewhere on the globe, in a region of two letters.
void FillTable(sqlite3* pDb, const char* pszInsert, int nRows, int nIdentLength)
{
    sqlite3_stmt* pStatement = nullptr;
    sqlite3_prepare_v2(pDb, pszInsert, -1, &pStatement, nullptr);
    for (int i = 0; i < nRows; ++i) {
        const std::string strIdent = MakeIdent(i * 7 % nRows, nIdentLength);
        const std::string strRegion = MakeIdent(i % 600, 2);
        sqlite3_bind_text(pStatement, 1, strIdent.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(pStatement, 2, strRegion.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(pStatement, 3, -179.0 + (i % 3580) * 0.1);
        sqlite3_bind_double(pStatement, 4, -89.0 + (i % 1780) * 0.1);
        sqlite3_step(pStatement);
        sqlite3_reset(pStatement);
    }
    sqlite3_finalize(pStatement);
}

// The database, made once in the temporary folder and removed at the end.
class CLargeDatabase {
public:
    CLargeDatabase()
        : m_strPath((std::filesystem::temp_directory_path() /
                     ("routemill-bench-" + std::to_string(std::random_device()()) + "-little_navmap_msfs24.sqlite"))
                        .string())
    {
        sqlite3* pDb = nullptr;
        sqlite3_open(m_strPath.c_str(), &pDb);
        sqlite3_exec(pDb, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_exec(pDb, LITTLE_NAVMAP_TABLES, nullptr, nullptr, nullptr);
        sqlite3_exec(pDb, "INSERT INTO metadata (db_version_major, db_version_minor, airac_cycle) VALUES (16, 1, '2412')",
                     nullptr, nullptr, nullptr);
        FillTable(pDb,
                  "INSERT INTO waypoint (file_id, ident, region, type, lonx, laty, num_victor_airway, num_jet_airway)"
                  " VALUES (1, ?1, ?2, 'WN', ?3, ?4, 0, 2)",
                  WAYPOINTS, 5);
        FillTable(pDb,
                  "INSERT INTO airport (file_id, ident, icao, region, name, city, country, altitude, lonx, laty)"
                  " VALUES (1, ?1, ?1, ?2, 'Some Airport', 'Some City', 'Some Country', 100, ?3, ?4)",
                  AIRPORTS, 4);
        FillTable(pDb,
                  "INSERT INTO vor (file_id, ident, name, region, type, frequency, range, lonx, laty)"
                  " VALUES (1, ?1, 'Some VOR', ?2, 'H', 114000, 130, ?3, ?4)",
                  VORS, 3);
        FillTable(pDb,
                  "INSERT INTO ndb (file_id, ident, name, region, type, frequency, range, lonx, laty)"
                  " VALUES (1, ?1, 'Some NDB', ?2, 'HH', 35000, 50, ?3, ?4)",
                  NDBS, 2);
        sqlite3_exec(pDb, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(pDb);
    }
    ~CLargeDatabase()
    {
        std::error_code ec;
        std::filesystem::remove(m_strPath, ec);
    }

    const std::string& Path() const { return m_strPath; }

private:
    std::string m_strPath;
};

// Two airports, two VORs, two NDBs and fourteen fixes, all present.
std::vector<CNavRequest> MakePlan()
{
    std::vector<CNavRequest> requests;
    auto add = [&](std::string strIdent, NavPointType nType) {
        CNavRequest request;
        request.strIdent = std::move(strIdent);
        request.nType = nType;
        requests.push_back(request);
    };
    add(MakeIdent(1234, 4), NAVPOINT_AIRPORT);
    for (int i = 0; i < 14; ++i)
        add(MakeIdent(1000 + i * 17'000, 5), NAVPOINT_INTERSECTION);
    add(MakeIdent(500, 3), NAVPOINT_VOR);
    add(MakeIdent(7000, 3), NAVPOINT_VOR);
    add(MakeIdent(60, 2), NAVPOINT_NDB);
    add(MakeIdent(300, 2), NAVPOINT_NDB);
    add(MakeIdent(30'000, 4), NAVPOINT_AIRPORT);
    return requests;
}

// The file's pages dropped from the system's cache, as after a reboot.
void DropFromCache(const std::string& strPath)
{
    const int fd = ::open(strPath.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// state.range(0): 1 for a database read from disk each time, 0 from the cache.
void BM_LittleNavmapOpenAndResolve(benchmark::State& state)
{
    static const CLargeDatabase database;
    const std::vector<CNavRequest> requests = MakePlan();
    size_t nFound = 0;
    for (auto _ : state) {
        if (state.range(0)) {
            state.PauseTiming();
            DropFromCache(database.Path());
            state.ResumeTiming();
        }
        std::string strReason;
        const std::unique_ptr<CNavSource> source = OpenLittleNavmapDatabase(database.Path(), &strReason);
        std::vector<std::vector<CNavCandidate>> candidates;
        if (!source || !source->FindPoints(requests, candidates, &strReason)) {
            state.SkipWithError(strReason.c_str());
            return;
        }
        nFound = 0;
        for (const auto& found : candidates)
            nFound += found.size();
        benchmark::DoNotOptimize(candidates);
    }
    state.counters["candidates"] = static_cast<double>(nFound);
}
BENCHMARK(BM_LittleNavmapOpenAndResolve)->ArgName("from_disk")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
