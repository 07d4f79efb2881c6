/*
 * Answers identifier searches from a Little Navmap SQLite database that is opened read-only.
 * Opening checks the columns of the tables, builds one prepared statement per point type from the
 * columns found, and hands connection and statements to a source object. A search runs those
 * statements inside one read transaction and turns rows into candidates. SQLite result codes are
 * passed up until they are worded as a reason with the file name in front. Exceptions are caught
 * in the search and in the public function, and become a false or null result.
 */
#include "navdata/LittleNavmapSource.h"

#include <sqlite3.h>

#include <array>
#include <exception>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

namespace {

// Long enough for the planner to commit a write; a scenery library being
// loaded holds the file far longer, and that is reported.
constexpr int BUSY_MILLISECONDS = 2000;

// The v2 close accepts a connection whose statements are not finalized yet: it then lingers until
// the last of them goes, so a late statement cannot make the close fail.
struct CCloseDatabase {
    void operator()(sqlite3* pDb) const { sqlite3_close_v2(pDb); }
};
struct CFinalizeStatement {
    void operator()(sqlite3_stmt* pStatement) const { sqlite3_finalize(pStatement); }
};
using CDatabase = std::unique_ptr<sqlite3, CCloseDatabase>;
using CStatement = std::unique_ptr<sqlite3_stmt, CFinalizeStatement>;

// The tables read, in the order NavPointType numbers them.
struct CTableShape {
    const char* pszTable;
    std::array<const char*, 4> required;  // nullptr-terminated when shorter
    const char* pszRequiredText;          // for the reason
};
// Columns that may be missing (icao, airport_ident, the airports' region) are not listed, since
// MakeLookupSql can do without them.
constexpr std::array<CTableShape, 4> TABLES = {{
    {"airport", {"ident", "lonx", "laty", nullptr}, "ident, lonx, laty"},
    {"waypoint", {"ident", "region", "lonx", "laty"}, "ident, region, lonx, laty"},
    {"vor", {"ident", "region", "lonx", "laty"}, "ident, region, lonx, laty"},
    {"ndb", {"ident", "region", "lonx", "laty"}, "ident, region, lonx, laty"},
}};
// The enum values index TABLES, the column sets and the prepared statements. Reordering
// NavPointType alone would search the wrong table; this stops the build instead.
static_assert(NAVPOINT_AIRPORT == 0 && NAVPOINT_INTERSECTION == 1 && NAVPOINT_VOR == 2 && NAVPOINT_NDB == 3);
// The waypoint table first: a database without it is not Little Navmap's at all.
constexpr std::array<int, 4> CHECK_ORDER = {NAVPOINT_INTERSECTION, NAVPOINT_AIRPORT, NAVPOINT_VOR, NAVPOINT_NDB};

std::string NameOfFile(const std::string& strPath)
{
#ifdef _WIN32
    const size_t nSlash = strPath.find_last_of("/\\");
#else
    const size_t nSlash = strPath.rfind('/');
#endif
    // "/x/db.sqlite" gives "db.sqlite"; a path without a separator is already the name.
    return nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
}

// "file:///home/ann/db.sqlite?mode=ro": read-only however the library was
// built. Every byte a URI could take for syntax is escaped.
std::string MakeReadOnlyUri(std::string strPath)
{
#ifdef _WIN32
    for (char& c : strPath)
        if (c == '\\')
            c = '/';
    // "C:/x" is written "file:///C:/x".
    if (strPath.size() >= 2 && strPath[1] == ':')
        strPath.insert(0, 1, '/');
#endif
    std::string strUri = strPath.starts_with('/') ? "file://" : "file:";
    constexpr std::string_view HEX = "0123456789ABCDEF";
    for (const char c : strPath) {
        // The byte 0xC3 must give 12 and 3 as indexes into HEX, hence "%C3"; where char is signed
        // it would be negative and index outside the digits.
        const unsigned char u = static_cast<unsigned char>(c);
        const bool bPlain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                            std::string_view("-._~/:").find(c) != std::string_view::npos;
        if (bPlain) {
            strUri += c;
        } else {
            strUri += '%';
            strUri += HEX[u >> 4];
            strUri += HEX[u & 15];
        }
    }
    // Added after the loop, so that this question mark stays syntax while one in the path has
    // become %3F.
    return strUri + "?mode=ro";
}

std::string DescribeFailure(sqlite3* pDb, int nResult)
{
    // The low byte is the primary code, and extended codes put their detail above it:
    // SQLITE_BUSY_SNAPSHOT is 517, or 5 + 2 * 256, and is masked to 5, SQLITE_BUSY.
    switch (nResult & 0xff) {
    case SQLITE_NOTADB:
        return "not an SQLite database";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "busy: another program is writing it (try again when it is done)";
    case SQLITE_CANTOPEN:
#ifndef _WIN32
        if (pDb && sqlite3_system_errno(pDb) != 0)
            return "cannot be opened (" + std::generic_category().message(sqlite3_system_errno(pDb)) + ")";
#endif
        return "cannot be opened";
    default:
        // Without a connection only the code is left to describe.
        return pDb ? sqlite3_errmsg(pDb) : sqlite3_errstr(nResult);
    }
}

std::string TextOfColumn(sqlite3_stmt* pStatement, int nColumn)
{
    // The text is fetched before its byte count, because fetching may convert the value to UTF-8
    // and the count must be of that form. SQL NULL comes back as a null pointer and reads as
    // empty. The string is a copy, since SQLite's pointer does not outlive the next step or reset.
    const unsigned char* pText = sqlite3_column_text(pStatement, nColumn);
    if (!pText)
        return {};
    return std::string(reinterpret_cast<const char*>(pText),
                       static_cast<size_t>(sqlite3_column_bytes(pStatement, nColumn)));
}

// The column names of a table (or view); empty when there is none.
int ReadColumnNames(sqlite3* pDb, const char* pszTable, std::set<std::string>& names)
{
    sqlite3_stmt* pRaw = nullptr;
    int nResult = sqlite3_prepare_v2(pDb, "SELECT name FROM pragma_table_info(?1)", -1, &pRaw, nullptr);
    const CStatement statement(pRaw);
    if (nResult != SQLITE_OK)
        return nResult;
    sqlite3_bind_text(pRaw, 1, pszTable, -1, SQLITE_STATIC);
    while ((nResult = sqlite3_step(pRaw)) == SQLITE_ROW)
        names.insert(TextOfColumn(pRaw, 0));
    return nResult == SQLITE_DONE ? SQLITE_OK : nResult;
}

// "little_navmap_msfs24.sqlite" -> "MSFS 2024"; the file name when it names
// no simulator Little Navmap knows.
std::string NameSimulator(const std::string& strFileName)
{
    std::string_view key = strFileName;
    constexpr std::string_view PREFIX = "little_navmap_", SUFFIX = ".sqlite";
    if (!key.starts_with(PREFIX) || !key.ends_with(SUFFIX))
        return strFileName;
    // The prefix has no dot and the suffix starts with one, so they cannot overlap and the length
    // cannot wrap: "little_navmap_xp12.sqlite" has 25 characters, less 14 and 7 leaves "xp12".
    key = key.substr(PREFIX.size(), key.size() - PREFIX.size() - SUFFIX.size());
    if (key == "msfs24")
        return "MSFS 2024";
    if (key == "msfs")
        return "MSFS 2020";
    if (key == "xp12")
        return "X-Plane 12";
    if (key == "xp11")
        return "X-Plane 11";
    // Matched by its start, so that a version may follow: "p3dv5" is named too.
    if (key.starts_with("p3d"))
        return "Prepar3D";
    if (key.starts_with("fsx"))
        return "FSX";
    if (key == "navigraph")
        return "Navigraph";
    return strFileName;
}

// The AIRAC cycle of metadata.airac_cycle, or empty: a database without one
// is read all the same.
std::string ReadCycle(sqlite3* pDb)
{
    std::set<std::string> columns;
    // A failure here counts as no cycle, because the cycle only decorates the description and must
    // not keep the database from opening.
    if (ReadColumnNames(pDb, "metadata", columns) != SQLITE_OK || !columns.contains("airac_cycle"))
        return {};
    sqlite3_stmt* pRaw = nullptr;
    sqlite3_prepare_v2(pDb, "SELECT airac_cycle FROM metadata WHERE airac_cycle IS NOT NULL LIMIT 1", -1, &pRaw,
                       nullptr);
    const CStatement statement(pRaw);
    if (!pRaw || sqlite3_step(pRaw) != SQLITE_ROW)
        return {};
    return TextOfColumn(pRaw, 0);
}

class CLittleNavmapSource final : public CNavSource {
public:
    CLittleNavmapSource(CDatabase pDb, std::string strFileName, std::string strDescription,
                        std::array<CStatement, 4> statements)
        : m_pDb(std::move(pDb)), m_strFileName(std::move(strFileName)),
          m_strDescription(std::move(strDescription)), m_statements(std::move(statements))
    {
    }

    std::string Describe() const override { return m_strDescription; }

    // The transaction is ended on success, failure and exception alike, since SQLite refuses a
    // BEGIN inside an open one and the next call would fail.
    bool FindPoints(const std::vector<CNavRequest>& requests, std::vector<std::vector<CNavCandidate>>& candidates,
                    std::string* pstrReason) override
    {
        try {
            int nResult = FindAll(requests, candidates);
            // Ends the read; nothing was written, so this only lets the lock go.
            sqlite3_exec(m_pDb.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            if (nResult == SQLITE_OK)
                return true;
            if (pstrReason)
                *pstrReason = m_strFileName + ": " + DescribeFailure(m_pDb.get(), nResult);
        } catch (const std::exception&) {
            sqlite3_exec(m_pDb.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            if (pstrReason)
                *pstrReason = m_strFileName + ": out of memory";
        }
        return false;
    }

private:
    // All lookups in one read transaction: one state of the file, its shared
    // lock taken once.
    int FindAll(const std::vector<CNavRequest>& requests, std::vector<std::vector<CNavCandidate>>& candidates)
    {
        // Sized before anything can be skipped, so candidates[i] exists for each request and is
        // empty where nothing was found.
        candidates.assign(requests.size(), {});
        // A plain BEGIN takes no lock yet. The first step of a lookup does, so a busy file shows
        // up there.
        int nResult = sqlite3_exec(m_pDb.get(), "BEGIN", nullptr, nullptr, nullptr);
        for (size_t i = 0; i < requests.size() && nResult == SQLITE_OK; ++i) {
            const CNavRequest& request = requests[i];
            // The type is an array index below; a value outside the enum keeps its empty list.
            if (request.nType < NAVPOINT_AIRPORT || request.nType > NAVPOINT_NDB)
                continue;
            sqlite3_stmt* pStatement = m_statements[request.nType].get();
            // SQLITE_STATIC makes SQLite keep the pointer instead of a copy, so the request must
            // stay unchanged until the bindings are cleared.
            sqlite3_bind_text(pStatement, 1, request.strIdent.data(), static_cast<int>(request.strIdent.size()),
                              SQLITE_STATIC);
            while ((nResult = sqlite3_step(pStatement)) == SQLITE_ROW)
                AddCandidate(pStatement, candidates[i]);
            // A stepped statement must be reset before it can be bound again for a later request
            // of the same type; clearing then drops the pointer to this request's text.
            sqlite3_reset(pStatement);
            sqlite3_clear_bindings(pStatement);
            // SQLITE_DONE is the normal end of the rows. Left as it is, it would stop the loop
            // after the first request.
            if (nResult == SQLITE_DONE)
                nResult = SQLITE_OK;
        }
        return nResult;
    }

    // A row of laty, lonx, region, airport; one without numeric coordinates
    // in range is left out.
    static void AddCandidate(sqlite3_stmt* pStatement, std::vector<CNavCandidate>& found)
    {
        // The types are checked before the values are read, because sqlite3_column_double turns
        // NULL or plain text into 0.0, which would pass as a point at 0, 0.
        for (const int nColumn : {0, 1}) {
            const int nType = sqlite3_column_type(pStatement, nColumn);
            if (nType != SQLITE_FLOAT && nType != SQLITE_INTEGER)
                return;
        }
        CNavCandidate candidate;
        candidate.dLatitude = sqlite3_column_double(pStatement, 0);
        candidate.dLongitude = sqlite3_column_double(pStatement, 1);
        // Phrased as "not in range", so that NaN, for which each comparison is false, is refused
        // too. The limits themselves are accepted.
        if (!(candidate.dLatitude >= -90.0 && candidate.dLatitude <= 90.0 && candidate.dLongitude >= -180.0 &&
              candidate.dLongitude <= 180.0))
            return;
        candidate.strRegion = TextOfColumn(pStatement, 2);
        candidate.strAirport = TextOfColumn(pStatement, 3);
        found.push_back(std::move(candidate));
    }

    // Declared before m_statements, so it is destroyed after them.
    CDatabase m_pDb;
    std::string m_strFileName;
    std::string m_strDescription;
    std::array<CStatement, 4> m_statements;  // by NavPointType
};

// The lookup of one table, from the columns it has: missing optional columns
// read as NULL.
std::string MakeLookupSql(int nType, const std::set<std::string>& columns)
{
    // An airport table with icao but no region gives "SELECT laty, lonx, NULL, NULL FROM airport
    // WHERE ident = ?1 OR icao = ?1". AddCandidate reads the columns by number, so their order
    // must stay; NULL holds the place of a missing one.
    const std::string strTable = TABLES[nType].pszTable;
    const bool bAirport = nType == NAVPOINT_AIRPORT;
    std::string strSql = "SELECT laty, lonx, ";
    strSql += columns.contains("region") ? "region, " : "NULL, ";
    strSql += !bAirport && columns.contains("airport_ident") ? "airport_ident" : "NULL";
    strSql += " FROM " + strTable + " WHERE ident = ?1";
    if (bAirport && columns.contains("icao"))
        strSql += " OR icao = ?1";
    return strSql;
}

std::unique_ptr<CNavSource> OpenDatabase(const std::string& strPath, std::string* pstrReason)
{
    const std::string strFileName = NameOfFile(strPath);
    auto fail = [&](sqlite3* pDb, int nResult, std::string strWhy = {}) -> std::unique_ptr<CNavSource> {
        if (pstrReason)
            *pstrReason = strFileName + ": " + (strWhy.empty() ? DescribeFailure(pDb, nResult) : strWhy);
        return nullptr;
    };

    sqlite3* pRaw = nullptr;
    int nResult = sqlite3_open_v2(MakeReadOnlyUri(strPath).c_str(), &pRaw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                  nullptr);
    // Owned before the result is checked: SQLite usually returns a handle even when opening fails,
    // and it holds the error text and must be closed.
    CDatabase pDb(pRaw);
    if (nResult != SQLITE_OK)
        return fail(pRaw, nResult);
    sqlite3_busy_timeout(pRaw, BUSY_MILLISECONDS);

    // The shape: each table with the columns it is read by.
    std::array<std::set<std::string>, 4> columns;
    // SQLite reads the file only when a statement needs it, so a file that is no database is
    // usually noticed here and not in the open.
    for (const int nType : CHECK_ORDER) {
        nResult = ReadColumnNames(pRaw, TABLES[nType].pszTable, columns[nType]);
        if (nResult != SQLITE_OK)
            return fail(pRaw, nResult);
        // A missing table has an empty column set and therefore fails this same test.
        for (const char* pszColumn : TABLES[nType].required) {
            if (pszColumn && !columns[nType].contains(pszColumn))
                return fail(pRaw, nResult,
                            std::string("not a Little Navmap database (no table ") + TABLES[nType].pszTable +
                                " with " + TABLES[nType].pszRequiredText + ")");
        }
    }

    std::array<CStatement, 4> statements;
    for (int nType = 0; nType < 4; ++nType) {
        sqlite3_stmt* pStatement = nullptr;
        nResult = sqlite3_prepare_v3(pRaw, MakeLookupSql(nType, columns[nType]).c_str(), -1,
                                     SQLITE_PREPARE_PERSISTENT, &pStatement, nullptr);
        statements[nType].reset(pStatement);
        if (nResult != SQLITE_OK)
            return fail(pRaw, nResult);
    }

    std::string strDescription = "Little Navmap (" + NameSimulator(strFileName);
    const std::string strCycle = ReadCycle(pRaw);
    if (!strCycle.empty())
        strDescription += ", cycle " + strCycle;
    strDescription += ")";
    // The source takes over the connection and the statements; pRaw was only a borrowed pointer to
    // it.
    return std::make_unique<CLittleNavmapSource>(std::move(pDb), strFileName, std::move(strDescription),
                                                 std::move(statements));
}

}  // namespace

std::unique_ptr<CNavSource> OpenLittleNavmapDatabase(const std::string& strPath, std::string* pstrReason)
{
    try {
        return OpenDatabase(strPath, pstrReason);
    } catch (const std::exception&) {
        if (pstrReason)
            *pstrReason = NameOfFile(strPath) + ": out of memory";
        return nullptr;
    }
}
