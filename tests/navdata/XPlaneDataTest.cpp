/*
 * Checks the readers of X-Plane's fix, navaid and airport tables against fixture files and against
 * small files written on the spot. A lookup goes through FindIn, which picks the reader for a
 * table and leaves one candidate list per request; ExpectEntries then compares a list with the
 * expected entries, order included. Most cases are rows of a table, traced by name, so that a
 * failure tells which row it came from. The airport index tests share a private copy of apt.dat
 * and look airports up before and after changing the data or the cache, since the second answer
 * shows whether the index was used, rebuilt or passed over.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "NavDataFiles.h"
#include "TestFiles.h"
#include "text/PathText.h"
#include "navdata/AirportIndex.h"
#include "navdata/LineScanner.h"
#include "navdata/XPlaneData.h"

namespace {

const std::string kDefaultFixes = "xplane12/Resources/default data/earth_fix.dat";
const std::string kDefaultNavaids = "xplane12/Resources/default data/earth_nav.dat";
const std::string kAirports = "xplane12/Global Scenery/Global Airports/Earth nav data/apt.dat";

using CandidateLists = std::vector<std::vector<CNavCandidate>>;

// Selects the reader that FindIn calls, so that one row type can describe lookups in three
// different tables.
enum TableKind { TABLE_FIXES, TABLE_NAVAIDS, TABLE_AIRPORTS };

// Gives the three readers one signature. The cache folder reaches the airport reader alone; the
// fix and navaid readers take no such argument.
bool FindIn(TableKind nTable, const std::string& strPath, const std::vector<CNavRequest>& requests,
            CandidateLists& candidates, std::string* pstrReason, const std::string& strCacheFolder = "")
{
    // Makes one empty list per request and drops the results of an earlier call. The cache tests
    // depend on this, because they pass the same member to lookup after lookup.
    candidates.assign(requests.size(), {});
    switch (nTable) {
    case TABLE_FIXES:
        return FindXPlaneFixes(strPath, requests, candidates, pstrReason);
    case TABLE_NAVAIDS:
        return FindXPlaneNavaids(strPath, requests, candidates, pstrReason);
    default:
        return FindXPlaneAirports(strPath, strCacheFolder, requests, candidates, pstrReason);
    }
}

// One entry a lookup should return, in degrees. An empty region or airport is an expectation too:
// the entry found must have that field empty.
struct CExpectedEntry {
    double dLatitude;
    double dLongitude;
    const char* pszRegion;
    const char* pszAirport;
};

// One lookup with a single request. An empty expected list means that the lookup succeeds and
// finds nothing, which is different from a failure with a reason.
struct CLookupRow {
    const char* pszName;
    TableKind nTable;
    std::string strFile;  // under tests/data/navdata
    CNavRequest request;
    std::vector<CExpectedEntry> expected;
};

// Compares position by position, so entries in another order fail even when the set is the same.
void ExpectEntries(const std::vector<CNavCandidate>& found, const std::vector<CExpectedEntry>& expected)
{
    // Guards the indexing below. A failed ASSERT leaves this helper but not the calling test,
    // which goes on to its next row.
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // The tolerance is a millionth of a degree, about 0.1 m of latitude. It absorbs rounding
        // where a position is computed, such as the middle of two runway ends, and still tells
        // neighbouring points apart.
        EXPECT_NEAR(found[i].dLatitude, expected[i].dLatitude, 1e-6);
        EXPECT_NEAR(found[i].dLongitude, expected[i].dLongitude, 1e-6);
        EXPECT_EQ(found[i].strRegion, expected[i].pszRegion);
        EXPECT_EQ(found[i].strAirport, expected[i].pszAirport);
    }
}

// The rows are built on the first call and then shared by the plain test and the comma locale
// test, so both hold the readers to the same numbers.
const std::vector<CLookupRow>& LookupRows()
{
    static const std::vector<CLookupRow> rows = {
        {"fix in two regions, in the file's order", TABLE_FIXES, kDefaultFixes, Fix("ROKIL"),
         {{49.5, 9.5, "ED", ""}, {46.9, 7.8, "LS", ""}}},
        {"terminal fixes name their airport", TABLE_FIXES, kDefaultFixes, Fix("DF450"),
         {{50.1, 8.4, "ED", "EDDF"}, {48.4, 11.5, "ED", "EDDM"}}},
        {"region and airport asked for do not filter here", TABLE_FIXES, kDefaultFixes, Fix("DF450", "LS", "EDDM"),
         {{50.1, 8.4, "ED", "EDDF"}, {48.4, 11.5, "ED", "EDDM"}}},
        {"identifiers match exactly, case included", TABLE_FIXES, kDefaultFixes, Fix("rokil"), {}},
        {"a fix that is not there", TABLE_FIXES, kDefaultFixes, Fix("NOPE"), {}},
        {"a VOR is not looked for among fixes", TABLE_FIXES, kDefaultFixes, Navaid(NAVPOINT_VOR, "ROKIL"), {}},
        {"VOR and its DME are both entries", TABLE_NAVAIDS, kDefaultNavaids, Navaid(NAVPOINT_VOR, "FFM"),
         {{50.053611111, 8.637222222, "ED", ""}, {50.053611111, 8.637222222, "ED", ""}}},
        {"an ILS's DME, not its localizer", TABLE_NAVAIDS, kDefaultNavaids, Navaid(NAVPOINT_VOR, "IFRE"),
         {{50.04, 8.58, "ED", "EDDF"}}},
        {"a DME alone counts as a VOR", TABLE_NAVAIDS, kDefaultNavaids, Navaid(NAVPOINT_VOR, "NUE"),
         {{49.1, 10.5, "ED", ""}}},
        {"NDB", TABLE_NAVAIDS, kDefaultNavaids, Navaid(NAVPOINT_NDB, "CHA"), {{49.9, 9.0, "ED", ""}}},
        {"an NDB is no VOR", TABLE_NAVAIDS, kDefaultNavaids, Navaid(NAVPOINT_VOR, "CHA"), {}},
        {"airport at its datum", TABLE_AIRPORTS, kAirports, Airport("EDDF"), {{50.033333, 8.570556, "ED", ""}}},
        {"airport without datum: the middle of its runway ends", TABLE_AIRPORTS, kAirports, Airport("EDDM"),
         {{48.3517, 11.775875, "ED", ""}}},
        {"airport by its 1302 icao_code", TABLE_AIRPORTS, kAirports, Airport("EDFE"), {{49.96, 8.64, "", ""}}},
        {"airport by the ident of its header", TABLE_AIRPORTS, kAirports, Airport("XEDX"), {{49.96, 8.64, "", ""}}},
        {"airport whose icao_code comes after its runway", TABLE_AIRPORTS, kAirports, Airport("EDLT"),
         {{49.0, 9.1, "", ""}}},
        {"heliport at its helipad", TABLE_AIRPORTS, kAirports, Airport("EH01"), {{52.1, 4.9, "", ""}}},
        {"seaplane base at the middle of its water runway", TABLE_AIRPORTS, kAirports, Airport("KW01"),
         {{35.04, -106.55, "", ""}}},
        {"600 layout: fixes without regions", TABLE_FIXES, "flightgear/fix.dat", Fix("ROKIL", "ED"),
         {{49.5, 9.5, "", ""}}},
        {"810 layout: navaids without regions", TABLE_NAVAIDS, "flightgear/nav.dat", Navaid(NAVPOINT_NDB, "CHA"),
         {{49.9, 9.0, "", ""}}},
        {"810 layout: an ILS's DME names its airport", TABLE_NAVAIDS, "flightgear/nav.dat",
         Navaid(NAVPOINT_VOR, "IFRE"), {{50.04, 8.58, "", "EDDF"}}},
        {"1000 layout: runway ends", TABLE_AIRPORTS, "flightgear/apt.dat", Airport("EDDM"),
         {{48.3632, 11.77550, "", ""}}},
        {"810 layout: runway centres, taxiways left out", TABLE_AIRPORTS, "apt810.dat", Airport("EDDF"),
         {{50.039425, 8.57035, "", ""}}},
    };
    return rows;
}

TEST(FindXPlanePoints, FindsEveryEntryOfTheTableByIdent)
{
    // Each row opens and reads its file anew with one request. A failed lookup ends the test,
    // while a wrong entry is reported and the remaining rows still run.
    for (const CLookupRow& row : LookupRows()) {
        SCOPED_TRACE(row.pszName);
        CandidateLists candidates;
        std::string strReason;
        ASSERT_TRUE(FindIn(row.nTable, NavFixturePath(row.strFile), {row.request}, candidates, &strReason))
            << strReason;
        ExpectEntries(candidates[0], row.expected);
    }
}

TEST(FindXPlanePoints, AnswersManyRequestsInOneReading)
{
    // The requests are deliberately awkward: a fix put to the airport table, which must stay empty
    // without failing the lookup, and EDDF twice. Both copies need their own answer, so a reader
    // that maps an ident to a single request would leave list 3 or list 4 empty.
    const std::vector<CNavRequest> requests = {Airport("EDDM"), Fix("NOPE"), Airport("EDFE"), Airport("EDDF"),
                                               Airport("EDDF")};
    CandidateLists candidates;
    std::string strReason;
    ASSERT_TRUE(FindIn(TABLE_AIRPORTS, NavFixturePath(kAirports), requests, candidates, &strReason)) << strReason;
    EXPECT_EQ(candidates[0].size(), 1u);
    EXPECT_EQ(candidates[1].size(), 0u);
    EXPECT_EQ(candidates[2].size(), 1u);
    EXPECT_EQ(candidates[3].size(), 1u);
    EXPECT_EQ(candidates[4].size(), 1u);
}

TEST(FindXPlanePoints, NumbersAreReadTheSameInACommaLocale)
{
    // Declared outside the loop so that it lives through every lookup. With a comma as decimal
    // sign, the C library's strtod stops at the point and reads \"49.5\" as 49, which the
    // comparison in ExpectEntries would catch.
    CCommaDecimalLocale locale;
    if (!locale.Active())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    for (const CLookupRow& row : LookupRows()) {
        SCOPED_TRACE(row.pszName);
        CandidateLists candidates;
        std::string strReason;
        ASSERT_TRUE(FindIn(row.nTable, NavFixturePath(row.strFile), {row.request}, candidates, &strReason))
            << strReason;
        ExpectEntries(candidates[0], row.expected);
    }
}

// One file written for the test, with the exact reason its lookup must give.
struct CDamagedRow {
    const char* pszName;
    TableKind nTable;
    // The reasons begin with this bare name, without the temporary folder, so it has to agree with
    // pszReason.
    const char* pszFileName;
    std::string strText;
    CNavRequest request;
    const char* pszReason;  // empty: no failure
};

TEST(FindXPlanePoints, ADamagedRowFailsWithItsFileAndLine)
{
    const std::string strFixHead = "I\n1200 Version - data cycle 2401, metadata FixXP1200.\n";
    const std::string strNavHead = "I\n1200 Version - data cycle 2401, metadata NavXP1200.\n";
    const std::string strAptHead = "I\n1200 Version - data cycle 2401, metadata AptXP1200.\n\n";
    // A complete runway for the airport asked for. It stands after a cut-off runway of another
    // airport, in a row where the lookup has to succeed.
    const std::string strRunway = "100 60.00 1 0 0.25 1 2 1 07C 50.0327 8.5345 0 0 3 2 1 0 25C 50.045 8.5869 0 0 3 2 1 0\n";
    // The rows also draw the line between what is checked and what is passed over. A fix row
    // without a region fails even when another ident is asked for, and damage after a matching fix
    // still fails the lookup. A navaid row of code 4 with one number, or a short runway of an
    // airport not asked for, does not.
    const std::vector<CDamagedRow> rows = {
        {"fix without longitude", TABLE_FIXES, "earth_fix.dat",
         strFixHead + " 49.5 9.5 ROKIL ENRT ED 2097236\n 49.6\n99\n", Fix("ROKIL"),
         "earth_fix.dat line 4: no longitude"},
        {"fix with a latitude that is no number", TABLE_FIXES, "earth_fix.dat",
         strFixHead + " 4x.5 9.5 ROKIL ENRT ED 2097236\n99\n", Fix("ROKIL"), "earth_fix.dat line 3: no latitude"},
        {"fix with a latitude beyond the pole", TABLE_FIXES, "earth_fix.dat",
         strFixHead + " 94.5 9.5 ROKIL ENRT ED 2097236\n99\n", Fix("ROKIL"),
         "earth_fix.dat line 3: latitude out of range"},
        {"fix without region", TABLE_FIXES, "earth_fix.dat", strFixHead + " 49.5 9.5 ROKIL ENRT\n99\n", Fix("OTHER"),
         "earth_fix.dat line 3: no region"},
        {"damage after CR LF lines is counted in lines", TABLE_FIXES, "earth_fix.dat",
         "I\r\n1200 Version - data cycle 2401, metadata FixXP1200.\r\n 49.5 9.5 ROKIL ENRT ED 2097236\r\n"
         " 49.5 ROKIL ENRT ED 2097236\r\n99\r\n",
         Fix("ROKIL"), "earth_fix.dat line 4: no longitude"},
        {"600 fix without ident", TABLE_FIXES, "fix.dat", "I\n600 Version - data cycle 2013.10\n 49.5 9.5\n99\n",
         Fix("ROKIL"), "fix.dat line 3: no identifier"},
        {"navaid without ident", TABLE_NAVAIDS, "earth_nav.dat", strNavHead + "3 50.05 8.63 364 11420 130 1.0\n99\n",
         Navaid(NAVPOINT_VOR, "FFM"), "earth_nav.dat line 3: no identifier"},
        {"a row without a code", TABLE_NAVAIDS, "earth_nav.dat", strNavHead + "x 50.05 8.63\n99\n",
         Navaid(NAVPOINT_VOR, "FFM"), "earth_nav.dat line 3: no row code"},
        {"navaid rows this reader does not use are not checked", TABLE_NAVAIDS, "earth_nav.dat",
         strNavHead + "4 50.05\n99\n", Navaid(NAVPOINT_VOR, "FFM"), ""},
        {"airport header without ident", TABLE_AIRPORTS, "apt.dat", strAptHead + "1 364 0 0\n99\n", Airport("EDDF"),
         "apt.dat line 4: no airport identifier"},
        {"runway of an airport asked for", TABLE_AIRPORTS, "apt.dat",
         strAptHead + "1 364 0 0 EDDF Frankfurt\n100 60.00 1 0 0.25 1 2 1 07C 50.0327\n99\n", Airport("EDDF"),
         "apt.dat line 5: no longitude"},
        {"datum that is no number", TABLE_AIRPORTS, "apt.dat",
         strAptHead + "1 364 0 0 EDDF Frankfurt\n1302 datum_lat 5O.03\n1302 datum_lon 8.57\n99\n", Airport("EDDF"),
         "apt.dat line 5: no latitude"},
        {"runways of airports not asked for are not read", TABLE_AIRPORTS, "apt.dat",
         strAptHead + "1 364 0 0 EDDX Other\n100 60.00 1 0\n1 364 0 0 EDDF Frankfurt\n" + strRunway + "99\n",
         Airport("EDDF"), ""},
        {"no I or A at the start", TABLE_FIXES, "earth_fix.dat", "1200 Version\n 49.5 9.5 ROKIL ENRT ED 1\n99\n",
         Fix("ROKIL"), "earth_fix.dat is not X-Plane navigation data: it does not start with \"I\" or \"A\""},
        {"no version line", TABLE_FIXES, "earth_fix.dat", "A\nVersion 1200\n", Fix("ROKIL"),
         "earth_fix.dat line 2: no version number"},
    };
    for (const CDamagedRow& row : rows) {
        SCOPED_TRACE(row.pszName);
        // A fresh folder for each row, so no file of an earlier row can be read by mistake.
        CTempDir dir;
        const std::string strPath = dir.Path(row.pszFileName);
        WriteFileBytes(strPath, row.strText);
        CandidateLists candidates;
        std::string strReason;
        const bool bFound = FindIn(row.nTable, strPath, {row.request}, candidates, &strReason);
        // Tests the first character: an empty reason begins with the terminating zero and takes
        // the branch that expects success.
        if (*row.pszReason) {
            EXPECT_FALSE(bFound);
            EXPECT_EQ(strReason, row.pszReason);
        } else {
            EXPECT_TRUE(bFound) << strReason;
        }
    }
}

TEST(FindXPlanePoints, AMissingFileIsAReason)
{
    // Nothing is written into the folder, so opening the file is the step that fails.
    CTempDir dir;
    CandidateLists candidates;
    std::string strReason;
    EXPECT_FALSE(FindIn(TABLE_FIXES, dir.Path("earth_fix.dat"), {Fix("ROKIL")}, candidates, &strReason));
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test. The text after the colon is left open and is printed if the test fails.
    EXPECT_EQ(strReason.rfind("cannot open " + dir.Path("earth_fix.dat") + ": ", 0), 0u) << strReason;
}

TEST(FindXPlanePoints, ReadsGzipCompressedFiles)
{
    CTempDir dir;
    const std::string strPath = dir.Path("fix.dat.gz");
    // The result is checked separately in each branch below: with zlib the file must have been
    // written, without it the helper must report false.
    const bool bWritten = WriteGzipFile(strPath, ReadTestData("navdata/flightgear/fix.dat"));
    CandidateLists candidates;
    std::string strReason;
#ifdef ROUTEMILL_HAVE_ZLIB
    ASSERT_TRUE(bWritten);
    ASSERT_TRUE(FindIn(TABLE_FIXES, strPath, {Fix("BETOS")}, candidates, &strReason)) << strReason;
    ExpectEntries(candidates[0], {{49.2, 10.3, "", ""}});
#else
    EXPECT_FALSE(bWritten);
    // Writes the start of a gzip file by hand, as the helper cannot do it in this build. The
    // explicit length of 4 is needed because the last byte is zero and would otherwise end the
    // string.
    WriteFileBytes(strPath, std::string("\x1f\x8b\x08\x00", 4));
    EXPECT_FALSE(FindIn(TABLE_FIXES, strPath, {Fix("BETOS")}, candidates, &strReason));
    EXPECT_EQ(strReason, strPath + ": compressed data is not supported in this build");
#endif
}

// One header with what must be read from it. An empty pszCycle stands for a version line that
// names no cycle.
struct CHeaderRow {
    const char* pszName;
    std::string strText;
    int nVersion;
    const char* pszCycle;
    XPlaneFileKind nKind;
};

TEST(ReadXPlaneFileHeader, TellsTheTableFromMetadataVersionOrFirstRow)
{
    // Three ways to recognise a table are covered. The metadata names it in the first rows; the
    // 600 file has neither metadata nor a data row, so its version must decide; the others are
    // told by their first row. There, 49.5 in first place means fixes, 3 or 2 a navaid and 1 an
    // airport. One airport file has a blank line before that row, which must be skipped.
    const std::vector<CHeaderRow> rows = {
        {"metadata of fixes", "I\n1200 Version - data cycle 2401, build 20240104, metadata FixXP1200. x\n99\n", 1200,
         "2401", XPFILE_FIXES},
        {"metadata of navaids", "I\n1150 Version - data cycle 2312, build 1, metadata NavXP1150.\n99\n", 1150, "2312",
         XPFILE_NAVAIDS},
        {"metadata of airports", "A\r\n1200 Version - data cycle 2401, metadata AptXP1200.\r\n99\r\n", 1200, "2401",
         XPFILE_AIRPORTS},
        {"FlightGear's cycle with a dot", "I\n600 Version - DAFIF data cycle 2013.10, build 20131335.\n99\n", 600,
         "2013.10", XPFILE_FIXES},
        {"1200 fixes by their first row", "I\n1200 Version - data cycle 2401.\n 49.5 9.5 ROKIL ENRT ED 1\n99\n", 1200,
         "2401", XPFILE_FIXES},
        {"1200 navaids by their first row", "I\n1200 Version\n3 50.05 8.63 364 11420 130 1.0 FFM ENRT ED X\n", 1200,
         "", XPFILE_NAVAIDS},
        {"1200 airports by their first row", "I\n1200 Version\n\n1 364 0 0 EDDF Frankfurt\n99\n", 1200, "",
         XPFILE_AIRPORTS},
        {"810 navaids by their first row", "I\n810 Version\n2 49.9 9.0 0 400 50 0.0 CHA CHARLIE NDB\n99\n", 810, "",
         XPFILE_NAVAIDS},
        {"810 airports by their first row", "I\n810 Version\n1 364 1 0 EDDF Frankfurt\n99\n", 810, "",
         XPFILE_AIRPORTS},
    };
    for (const CHeaderRow& row : rows) {
        SCOPED_TRACE(row.pszName);
        CTempDir dir;
        // The neutral file name gives no hint of the table, so the kind has to come from the
        // contents.
        WriteFileBytes(dir.Path("data.dat"), row.strText);
        CXPlaneFileHeader header;
        std::string strReason;
        ASSERT_TRUE(ReadXPlaneFileHeader(dir.Path("data.dat"), header, &strReason)) << strReason;
        EXPECT_EQ(header.nVersion, row.nVersion);
        EXPECT_EQ(header.strCycle, row.pszCycle);
        EXPECT_EQ(header.nKind, row.nKind);
    }
}

// An apt.dat of our own in a folder of its own, with a cache folder beside it.
class CAirportCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_strData = m_dir.Path("apt.dat");
        // Only the path is set; the fixture does not create the folder, so the first lookup starts
        // without one.
        m_strCache = m_dir.Path("cache");
        WriteFileBytes(m_strData, ReadTestData("navdata/" + kAirports));
    }

    // Leaves EDDF in m_candidates[0] and EDFE in m_candidates[1], the order the tests below rely
    // on. The reader gets the same data file and cache folder each time, so one call finds what
    // the call before it left.
    bool Find(std::string* pstrReason)
    {
        return FindIn(TABLE_AIRPORTS, m_strData, {Airport("EDDF"), Airport("EDFE")}, m_candidates, pstrReason,
                      m_strCache);
    }

    // Damages the last airport's row in place: same size, same time.
    void DamageLastAirportKeepingStamp()
    {
        // Taken before the file is written, because writing sets a new time; it is put back as the
        // last step.
        const auto time = std::filesystem::last_write_time(PathOf(m_strData));
        std::string strText = ReadFileBytes(m_strData);
        const std::size_t nRow = strText.find("101 49 1 08 35.04000000");
        ASSERT_NE(nRow, std::string::npos);
        // Three characters replace three, so the size stays the same. \"x01\" is no number, and a
        // reader that comes to this row must fail with \"no row code\".
        strText.replace(nRow, 3, "x01");
        WriteFileBytes(m_strData, strText);
        std::filesystem::last_write_time(PathOf(m_strData), time);
    }

    CTempDir m_dir;
    std::string m_strData;
    std::string m_strCache;
    CandidateLists m_candidates;
};

TEST_F(CAirportCache, IsWrittenOnFirstUseAndReusedWhileTheFileIsUnchanged)
{
    std::string strReason;
    ASSERT_TRUE(Find(&strReason)) << strReason;
    EXPECT_TRUE(std::filesystem::exists(PathOf(AirportIndexPath(m_strCache, m_strData))));

    // With the index, the damaged row of an airport not asked for is never read.
    DamageLastAirportKeepingStamp();
    // This succeeds only if the damaged row is not reached. The same damage makes the lookup fail
    // in the next test, where the changed time rules the index out.
    ASSERT_TRUE(Find(&strReason)) << strReason;
    ExpectEntries(m_candidates[0], {{50.033333, 8.570556, "ED", ""}});
    ExpectEntries(m_candidates[1], {{49.96, 8.64, "", ""}});
}

TEST_F(CAirportCache, IsRebuiltWhenTheFileChanges)
{
    std::string strReason;
    ASSERT_TRUE(Find(&strReason)) << strReason;
    DamageLastAirportKeepingStamp();
    // Five seconds is more than the coarsest common file time step, the two seconds of FAT, so the
    // new time differs on such file systems as well.
    std::filesystem::last_write_time(PathOf(m_strData),
                                     std::filesystem::last_write_time(PathOf(m_strData)) + std::chrono::seconds(5));
    // The failure is the proof of a rebuild: the damaged row belongs to an airport not asked for,
    // so it comes to light when the whole file is read again.
    EXPECT_FALSE(Find(&strReason));
    EXPECT_EQ(strReason, "apt.dat line 32: no row code");
}

TEST_F(CAirportCache, FollowsAnAirportThatMoved)
{
    std::string strReason;
    ASSERT_TRUE(Find(&strReason)) << strReason;
    // Another file of the same size and time: Munich where Frankfurt was.
    const auto time = std::filesystem::last_write_time(PathOf(m_strData));
    std::string strText = ReadFileBytes(m_strData);
    // Each search text is the start of an airport's header row, spacing included, so the offsets
    // mark where one airport's block of rows begins and the one before it ends.
    const std::size_t nFrankfurt = strText.find("1    364 0 0 EDDF");
    const std::size_t nMunich = strText.find("1   1487 0 0 EDDM");
    const std::size_t nAfter = strText.find("1   1000 0 0 XEDX");
    // A single chain also covers texts that were not found. The value npos is the largest
    // possible, so a missing Frankfurt or Munich breaks one of the comparisons; only the last
    // offset needs its own check.
    ASSERT_TRUE(nFrankfurt < nMunich && nMunich < nAfter && nAfter != std::string::npos);
    // Swaps two adjacent blocks: head, Frankfurt, Munich, rest becomes head, Munich, Frankfurt,
    // rest. No byte is added or lost, so the size is unchanged.
    strText = strText.substr(0, nFrankfurt) + strText.substr(nMunich, nAfter - nMunich) +
              strText.substr(nFrankfurt, nMunich - nFrankfurt) + strText.substr(nAfter);
    WriteFileBytes(m_strData, strText);
    std::filesystem::last_write_time(PathOf(m_strData), time);
    // The index from the first lookup still agrees in size and time but describes the old order.
    // The lookup must notice this and return Frankfurt's datum, not Munich's position.
    ASSERT_TRUE(Find(&strReason)) << strReason;
    ExpectEntries(m_candidates[0], {{50.033333, 8.570556, "ED", ""}});
    ExpectEntries(m_candidates[1], {{49.96, 8.64, "", ""}});
}

TEST_F(CAirportCache, ThatCannotBeWrittenOrReadIsOnlySlower)
{
    std::uint64_t nSize = 0;
    std::int64_t nModified = 0;
    // The stamp of the real data file goes into the out-of-order index below, so that its age
    // gives no ground for rejecting it and the order of its idents, EDFE before EDDF, is what
    // remains.
    ASSERT_TRUE(ReadFileStamp(m_strData, nSize, nModified));
    const std::string strStamp = std::to_string(nSize) + " " + std::to_string(nModified);
    const std::vector<std::pair<const char*, std::string>> rows = {
        {"the cache folder is a file", ""},
        {"the cache file is damaged", "routemill airport index 1\n" + m_strData + "\n1 2 3\nEDDF x 4\n"},
        {"the cache file is out of order",
         "routemill airport index 1\n" + m_strData + "\n" + strStamp + " 2\nEDFE 100 4\nEDDF 200 5\n"},
    };
    for (const auto& [pszName, strBytes] : rows) {
        SCOPED_TRACE(pszName);
        // Clears what the row before left, be it the plain file or a folder with an index. It is
        // no error if nothing is there.
        std::filesystem::remove_all(PathOf(m_strCache));
        // Empty bytes mark the case where a plain file takes the folder's place, so that no index
        // can be stored under that path.
        if (strBytes.empty()) {
            WriteFileBytes(m_strCache, "a file where the folder should be");
        } else {
            std::filesystem::create_directories(PathOf(m_strCache));
            WriteFileBytes(AirportIndexPath(m_strCache, m_strData), strBytes);
        }
        std::string strReason;
        // The second round meets whatever the first left in the cache, so the answers must be
        // right both with the planted obstacle and after the reader has dealt with it.
        for (int nTime = 0; nTime < 2; ++nTime) {
            ASSERT_TRUE(Find(&strReason)) << strReason;
            ExpectEntries(m_candidates[0], {{50.033333, 8.570556, "ED", ""}});
            ExpectEntries(m_candidates[1], {{49.96, 8.64, "", ""}});
        }
    }
}

}  // namespace
