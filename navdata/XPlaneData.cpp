/*
 * Reads X-Plane's fix, navaid and airport tables, gathering for every request the candidates that
 * bear its identifier; choosing among them is left to the caller. Each search sorts the requests
 * of its own kind, opens the file past its header and streams the rows, appending hits to the
 * candidates slot with the request's index, so that vector must already have a slot per request.
 * Fixes and navaids take one pass. Airports span many rows, so they pass through a collector and
 * may be reached through a cached index of file offsets. A false return carries a reason, and
 * candidates appended before it stay.
 */
#include "navdata/XPlaneData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "navdata/AirportIndex.h"
#include "navdata/LineScanner.h"

namespace {

// Must cover the highest field TakeRow reads, which is index 19 on a runway row, so at least 20
// fields; anything beyond the limit is left unsplit.
constexpr std::size_t kMaxFields = 24;

// Up to nMax fields of line separated by spaces or tabs; returns how many.
std::size_t SplitFields(std::string_view line, std::string_view* pFields, std::size_t nMax)
{
    std::size_t nCount = 0;
    std::size_t i = 0;
    // The fields are views into line and last no longer than its text. Reaching nMax ends the loop
    // with the rest of the line unread, so a return of nMax means "at least that many". Entries
    // past the returned count are not touched, so a reused array still holds views from an earlier
    // row there.
    while (nCount < nMax) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i == line.size())
            break;
        const std::size_t nStart = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        pFields[nCount++] = line.substr(nStart, i - nStart);
    }
    return nCount;
}

// Returns a view into the argument, so nothing is copied and the argument's text must outlive the
// result.
std::string_view TrimText(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A whole field as a number, "." as the decimal point whatever the locale.
bool ParseNumber(std::string_view text, double& dValue)
{
    // std::from_chars takes a minus sign but not a plus, so a leading "+" is dropped first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // The end pointer must reach the end of the field, so "48.5N" fails although it starts with a
    // number. An empty field fails too, and isfinite refuses "inf" and "nan", which from_chars
    // would accept.
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), dValue);
    return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(dValue);
}

// The row code at the start of a line: "100 45.0 ..." -> 100. False for a
// line that does not start with digits.
bool ParseRowCode(std::string_view line, int& nCode)
{
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    nCode = 0;
    const std::size_t nStart = i;
    // Six digits at most, so nCode cannot overflow. With a seventh digit the loop stops in front
    // of it and the test below fails, since neither a blank nor the end follows.
    while (i < line.size() && line[i] >= '0' && line[i] <= '9' && i - nStart < 6)
        nCode = nCode * 10 + (line[i++] - '0');
    // The blank or line end after the digits is what keeps "45.5 ..." from passing as row code 45.
    return i > nStart && (i == line.size() || line[i] == ' ' || line[i] == '\t');
}

// Cuts after the last slash of either kind, so messages show "apt.dat" instead of the whole path;
// a path without one comes back unchanged.
std::string LeafName(const std::string& strPath)
{
    const std::size_t nSlash = strPath.find_last_of("/\\");
    return nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
}

// Returns false in every case, so a caller can set the reason and leave in one return statement.
bool FailAtLine(const std::string& strPath, long nLine, std::string_view what, std::string* pstrReason)
{
    if (pstrReason)
        *pstrReason = LeafName(strPath) + " line " + std::to_string(nLine) + ": " + std::string(what);
    return false;
}

// Gives the full path, unlike FailAtLine, since no line is to blame and the place of the file is
// what helps.
bool FailToRead(const std::string& strPath, std::string* pstrReason)
{
    if (pstrReason)
        *pstrReason = "cannot read " + strPath;
    return false;
}

// Opens a data file and reads past its "I"/"A" line and its version line.
bool OpenDataFile(const std::string& strPath, CLineScanner& scanner, CXPlaneFileHeader& header,
                  std::string& strVersionLine, std::string* pstrReason)
{
    if (!scanner.Open(strPath, pstrReason))
        return false;
    std::string_view line;
    bool bFirst = true;
    // Skips blank lines ahead of the origin line. The byte order mark is cut from the very first
    // line only, and before the blank test, so a line holding nothing else counts as blank.
    while (scanner.NextLine(line)) {
        if (bFirst && line.substr(0, 3) == "\xEF\xBB\xBF")
            line.remove_prefix(3);
        bFirst = false;
        if (!TrimText(line).empty())
            break;
    }
    const std::string_view origin = TrimText(line);
    // Asked before the content is judged, or a read error would be reported as a file of the wrong
    // kind.
    if (scanner.Failed())
        return FailToRead(strPath, pstrReason);
    if (origin != "I" && origin != "A") {
        if (pstrReason)
            *pstrReason = LeafName(strPath) + " is not X-Plane navigation data: it does not start with \"I\" or \"A\"";
        return false;
    }
    // The version must stand on the very next line; blank lines are not skipped here. A version of
    // 0 is refused along with a line that has no number.
    if (!scanner.NextLine(line) || !ParseRowCode(line, header.nVersion) || header.nVersion == 0) {
        if (scanner.Failed())
            return FailToRead(strPath, pstrReason);
        return FailAtLine(strPath, scanner.LineNumber(), "no version number", pstrReason);
    }
    // Kept as a string of its own because ReadXPlaneFileHeader searches it again after this
    // function has returned.
    strVersionLine.assign(line);
    // A flight plan starts alike, "I" then "3 version" or "1100 Version" and
    // no more; data says what it is after its version ("1100 Version - data
    // cycle 1710, ..."), and no layout of data is older than 600.
    const std::size_t nWord = strVersionLine.find("ersion");
    // Searching "ersion" finds both "Version" and "version", and 6 is its length. "1100 Version"
    // leaves nothing behind the word and is bare; "1100 Version - data cycle 1710" leaves text and
    // is not. A line without the word is bare as well, which matters only for version 1100.
    const bool bBare = nWord == std::string::npos || TrimText(std::string_view(strVersionLine).substr(nWord + 6)).empty();
    if (header.nVersion < 600 || (header.nVersion == 1100 && bBare)) {
        if (pstrReason)
            *pstrReason = LeafName(strPath) + " is not X-Plane navigation data: its version line names no data (a "
                                              "flight plan?)";
        return false;
    }
    // "... data cycle 2401, build ..." or "... DAFIF data cycle 2013.10, ..."
    const std::size_t nCycle = strVersionLine.find("cycle ");
    header.strCycle.clear();
    // Takes digits and dots up to the first other character: "cycle 2401, build" gives "2401" and
    // "cycle 2013.10," gives "2013.10". A full stop that ends the sentence is removed again.
    // Without "cycle " the field stays empty.
    if (nCycle != std::string::npos) {
        std::size_t i = nCycle + 6;
        while (i < strVersionLine.size() && ((strVersionLine[i] >= '0' && strVersionLine[i] <= '9') ||
                                            strVersionLine[i] == '.'))
            header.strCycle += strVersionLine[i++];
        while (!header.strCycle.empty() && header.strCycle.back() == '.')
            header.strCycle.pop_back();
    }
    return true;
}

// The requests of one table, sorted by ident for the lookups of each row.
class CWantedIdents {
public:
    template <typename Predicate>
    CWantedIdents(const std::vector<CNavRequest>& requests, Predicate isWanted)
    {
        // Stores the position in the full request vector, not in the filtered list, because
        // callers use it directly to index candidates. Two requests with the same ident make two
        // entries, so both are served.
        for (std::size_t i = 0; i < requests.size(); ++i)
            if (isWanted(requests[i]))
                m_wanted.emplace_back(requests[i].strIdent, i);
        std::sort(m_wanted.begin(), m_wanted.end());
    }

    bool Empty() const { return m_wanted.empty(); }

    template <typename Action>
    void ForEachRequest(std::string_view ident, Action action) const
    {
        // Equal idents are neighbours after the sort, so the binary search finds the first one and
        // the loop walks the rest. The match is exact, case included, and comparing against the
        // view avoids building a string for each row of the file.
        auto it = std::lower_bound(m_wanted.begin(), m_wanted.end(), ident,
                                   [](const auto& entry, std::string_view text) { return entry.first < text; });
        for (; it != m_wanted.end() && it->first == ident; ++it)
            action(it->second);
    }

    bool Contains(std::string_view ident) const
    {
        bool bFound = false;
        ForEachRequest(ident, [&](std::size_t) { bFound = true; });
        return bFound;
    }

    // For walking the wanted idents themselves, as the index lookup does; an ident asked for twice
    // appears twice.
    const std::vector<std::pair<std::string, std::size_t>>& Entries() const { return m_wanted; }

private:
    std::vector<std::pair<std::string, std::size_t>> m_wanted;
};

// Latitude and longitude fields of a row, checked.
bool ParsePosition(std::string_view latitude, std::string_view longitude, double& dLatitude, double& dLongitude,
                   const char*& pszProblem)
{
    // Both fields are parsed before either range is tested. A missing column arrives as an empty
    // view and ends up as "no latitude" or "no longitude". pszProblem is set only on failure, and
    // the outputs mean something only on success. The limits themselves, 90 and 180, are allowed.
    if (!ParseNumber(latitude, dLatitude)) {
        pszProblem = "no latitude";
        return false;
    }
    if (!ParseNumber(longitude, dLongitude)) {
        pszProblem = "no longitude";
        return false;
    }
    if (dLatitude < -90.0 || dLatitude > 90.0) {
        pszProblem = "latitude out of range";
        return false;
    }
    if (dLongitude < -180.0 || dLongitude > 180.0) {
        pszProblem = "longitude out of range";
        return false;
    }
    return true;
}

// Turns the en-route marker into an empty airport, which is how a candidate says that it belongs
// to no terminal area.
std::string AirportOfColumn(std::string_view text)
{
    return text == "ENRT" ? std::string() : std::string(text);
}

// Wants 99 alone on the line, so a row that begins with 99 and carries more text does not end the
// table.
bool IsEndRow(std::string_view line)
{
    return TrimText(line) == "99";
}

}  // namespace

// Settles the kind of table from the strongest evidence to the weakest: the name in the version
// line, then a version number tied to one table, then the shape of the first row. A table without
// rows leaves nKind at its default and still returns true.
bool ReadXPlaneFileHeader(const std::string& strPath, CXPlaneFileHeader& header, std::string* pstrReason)
{
    CLineScanner scanner;
    std::string strVersionLine;
    header = CXPlaneFileHeader();
    if (!OpenDataFile(strPath, scanner, header, strVersionLine, pstrReason))
        return false;
    // The metadata names the table: "metadata FixXP1200", "NavXP1150", "AptXP1200".
    if (strVersionLine.find("FixXP") != std::string::npos) {
        header.nKind = XPFILE_FIXES;
        return true;
    }
    if (strVersionLine.find("NavXP") != std::string::npos) {
        header.nKind = XPFILE_NAVAIDS;
        return true;
    }
    if (strVersionLine.find("AptXP") != std::string::npos) {
        header.nKind = XPFILE_AIRPORTS;
        return true;
    }
    // Versions that only one table ever had.
    switch (header.nVersion) {
    case 600: case 1101:
        header.nKind = XPFILE_FIXES;
        return true;
    case 740: case 1150:
        header.nKind = XPFILE_NAVAIDS;
        return true;
    case 850: case 1000: case 1050: case 1100:
        header.nKind = XPFILE_AIRPORTS;
        return true;
    default:
        break;
    }
    // Otherwise the first row: a fix starts with its latitude, a navaid with
    // its code and then its latitude, an airport with "1 ELEVATION".
    std::string_view line;
    // Only the first row that is not blank is looked at. "49.9 8.5 ROKIL" has a dot in field 0, so
    // fixes; "3 49.9 8.5 ..." has it in field 1, so navaids; "1 364 0 0 EDDF" has none in either,
    // so airports.
    while (scanner.NextLine(line)) {
        std::string_view fields[2];
        const std::size_t nFields = SplitFields(line, fields, 2);
        if (nFields == 0)
            continue;
        if (fields[0].find('.') != std::string_view::npos)
            header.nKind = XPFILE_FIXES;
        else if (nFields == 2 && fields[1].find('.') != std::string_view::npos)
            header.nKind = XPFILE_NAVAIDS;
        else
            header.nKind = XPFILE_AIRPORTS;
        return true;
    }
    if (scanner.Failed())
        return FailToRead(strPath, pstrReason);
    return true;
}

bool FindXPlaneFixes(const std::string& strPath, const std::vector<CNavRequest>& requests,
                     std::vector<std::vector<CNavCandidate>>& candidates, std::string* pstrReason)
{
    const CWantedIdents wanted(requests, [](const CNavRequest& r) { return r.nType == NAVPOINT_INTERSECTION; });
    // Without an intersection among the requests the file is not even opened, so a missing or
    // damaged one goes unreported.
    if (wanted.Empty())
        return true;
    CLineScanner scanner;
    CXPlaneFileHeader header;
    std::string strVersionLine;
    if (!OpenDataFile(strPath, scanner, header, strVersionLine, pstrReason))
        return false;
    // 1101 and later: "LAT LON IDENT AIRPORT|ENRT REGION TYPE [NAME]"; 600: "LAT LON IDENT".
    const bool bRegions = header.nVersion >= 1100;
    std::string_view line;
    std::string_view fields[6];
    while (scanner.NextLine(line)) {
        const std::size_t nFields = SplitFields(line, fields, 6);
        if (nFields == 0)
            continue;
        // Has to come before the position check: the end row "99" would otherwise be read as a
        // latitude and fail with "no longitude".
        if (nFields == 1 && fields[0] == "99")
            break;
        double dLatitude = 0.0;
        double dLongitude = 0.0;
        const char* pszProblem = nullptr;
        // Checks each row read, wanted or not, so one malformed row fails the search with its line
        // number. The count guards fields[1], which may still hold a view from an earlier row.
        if (!ParsePosition(fields[0], nFields > 1 ? fields[1] : std::string_view(), dLatitude, dLongitude, pszProblem))
            return FailAtLine(strPath, scanner.LineNumber(), pszProblem, pstrReason);
        if (nFields < 3)
            return FailAtLine(strPath, scanner.LineNumber(), "no identifier", pstrReason);
        // Region data needs five columns. With three the airport column is the first one missing,
        // with four it is the region, and the message says which.
        if (bRegions && nFields < 5)
            return FailAtLine(strPath, scanner.LineNumber(), nFields == 3 ? "no airport or ENRT" : "no region",
                              pstrReason);
        wanted.ForEachRequest(fields[2], [&](std::size_t nRequest) {
            CNavCandidate candidate;
            candidate.dLatitude = dLatitude;
            candidate.dLongitude = dLongitude;
            if (bRegions) {
                candidate.strAirport = AirportOfColumn(fields[3]);
                candidate.strRegion.assign(fields[4]);
            }
            // Fixes sharing an ident are all kept, in file order; telling them apart by region,
            // airport or distance is the caller's part.
            candidates[nRequest].push_back(std::move(candidate));
        });
    }
    if (scanner.Failed())
        return FailToRead(strPath, pstrReason);
    return true;
}

bool FindXPlaneNavaids(const std::string& strPath, const std::vector<CNavRequest>& requests,
                       std::vector<std::vector<CNavCandidate>>& candidates, std::string* pstrReason)
{
    // VORs and NDBs are kept in separate lists so that an NDB row cannot answer a request for a
    // VOR with the same ident, or the other way round.
    const CWantedIdents wantedVors(requests, [](const CNavRequest& r) { return r.nType == NAVPOINT_VOR; });
    const CWantedIdents wantedNdbs(requests, [](const CNavRequest& r) { return r.nType == NAVPOINT_NDB; });
    if (wantedVors.Empty() && wantedNdbs.Empty())
        return true;
    CLineScanner scanner;
    CXPlaneFileHeader header;
    std::string strVersionLine;
    if (!OpenDataFile(strPath, scanner, header, strVersionLine, pstrReason))
        return false;
    // 1150 and later: "CODE LAT LON ELEV FREQ RANGE VAR IDENT AIRPORT|ENRT REGION NAME...";
    // 810: "CODE LAT LON ELEV FREQ RANGE VAR IDENT NAME...".
    const bool bRegions = header.nVersion >= 1100;
    // The last column needed is the region at index 9, or in the older layout the identifier at
    // index 7.
    const std::size_t nNeeded = bRegions ? 10 : 8;
    std::string_view line;
    std::string_view fields[10];
    while (scanner.NextLine(line)) {
        int nCode = 0;
        if (!ParseRowCode(line, nCode)) {
            if (TrimText(line).empty())
                continue;
            return FailAtLine(strPath, scanner.LineNumber(), "no row code", pstrReason);
        }
        if (nCode == 99 && IsEndRow(line))
            break;
        // Rows 12 and 13 answer VOR requests just as row 3 does. When an ident stands on both a 3
        // row and a 12 row, the request gets two candidates; nothing here merges them.
        const CWantedIdents* pWanted = nCode == 2 ? &wantedNdbs : (nCode == 3 || nCode == 12 || nCode == 13)
                                                                      ? &wantedVors : nullptr;
        // Rows of other codes are dropped before they are split, so their columns are never
        // checked.
        if (!pWanted)
            continue;
        const std::size_t nFields = SplitFields(line, fields, 10);
        double dLatitude = 0.0;
        double dLongitude = 0.0;
        const char* pszProblem = nullptr;
        if (!ParsePosition(nFields > 1 ? fields[1] : std::string_view(), nFields > 2 ? fields[2] : std::string_view(),
                           dLatitude, dLongitude, pszProblem))
            return FailAtLine(strPath, scanner.LineNumber(), pszProblem, pstrReason);
        if (nFields < 8)
            return FailAtLine(strPath, scanner.LineNumber(), "no identifier", pstrReason);
        // Can be true only for the layout with regions, since fewer than 8 fields has been dealt
        // with above: 8 fields lack the airport, 9 lack the region.
        if (nFields < nNeeded)
            return FailAtLine(strPath, scanner.LineNumber(), nFields == 8 ? "no airport or ENRT" : "no region",
                              pstrReason);
        pWanted->ForEachRequest(fields[7], [&](std::size_t nRequest) {
            CNavCandidate candidate;
            candidate.dLatitude = dLatitude;
            candidate.dLongitude = dLongitude;
            if (bRegions) {
                candidate.strAirport = AirportOfColumn(fields[8]);
                candidate.strRegion.assign(fields[9]);
            } else if (nCode == 12 || nCode == 13) {
                // An ILS's DME names its airport: "12 ... IFRA EDDF 25R DME-ILS".
                const std::string_view trimmed = TrimText(line);
                // The ending is tested on the whole line because splitting stops at 10 fields and
                // a longer name would hide it. In this layout field 8 is normally the first word
                // of the name, so it is taken as an airport only with that ending. The region
                // stays empty.
                if (nFields > 8 && trimmed.size() >= 7 && trimmed.substr(trimmed.size() - 7) == "DME-ILS")
                    candidate.strAirport.assign(fields[8]);
            }
            candidates[nRequest].push_back(std::move(candidate));
        });
    }
    if (scanner.Failed())
        return FailToRead(strPath, pstrReason);
    return true;
}

namespace {

// An airport being read, row by row from its header to the next one.
class CAirportRows {
public:
    CAirportRows(const std::string& strPath, int nVersion) : m_strPath(strPath), m_nVersion(nVersion) {}

    // A header row: "1 364 0 0 EDDF Frankfurt Main". bWanted: read its
    // position rows from the start.
    bool Start(std::string_view line, std::uint64_t nOffset, long nLine, bool bWanted, std::string* pstrReason)
    {
        // Clears what the previous airport left behind, since one object serves the whole scan.
        // The helipad coordinates need no reset because they count only while m_bHelipad is set.
        std::string_view fields[5];
        if (SplitFields(line, fields, 5) < 5)
            return FailAtLine(m_strPath, nLine, "no airport identifier", pstrReason);
        m_strIdent.assign(fields[4]);
        m_strIcao.clear();
        m_strRegion.clear();
        m_nOffset = nOffset;
        m_nLine = nLine;
        m_bOpen = true;
        m_bWanted = bWanted;
        m_bSkippedRows = false;
        m_strDatumLatitude.clear();
        m_strDatumLongitude.clear();
        m_nDatumLatitudeLine = m_nDatumLongitudeLine = 0;
        m_dSumLatitude = m_dSumLongitude = 0.0;
        m_dFirstLongitude = 0.0;
        m_nEnds = 0;
        m_bHelipad = false;
        return true;
    }

    // Any other row of the airport. bMetadataOnly: only "1302" rows matter,
    // because the airport is not (yet) asked for.
    bool TakeRow(int nCode, std::string_view line, long nLine, std::string* pstrReason)
    {
        std::string_view fields[kMaxFields];
        if (nCode == 1302) {
            // Three fields are the code, the key and the first word of the value. These rows are
            // taken even for an airport not asked for, as the ICAO code in them may be what makes
            // it wanted.
            const std::size_t nFields = SplitFields(line, fields, 3);
            if (nFields < 3)
                return true;  // a key without a value, as real files have
            if (fields[1] == "icao_code")
                m_strIcao.assign(fields[2]);
            else if (fields[1] == "region_code")
                m_strRegion.assign(fields[2]);
            else if (fields[1] == "datum_lat") {
                // Kept as text with its line number, because it is parsed only in Finish, where an
                // error must still name the row it came from.
                m_strDatumLatitude.assign(fields[2]);
                m_nDatumLatitudeLine = nLine;
            } else if (fields[1] == "datum_lon") {
                m_strDatumLongitude.assign(fields[2]);
                m_nDatumLongitudeLine = nLine;
            }
            return true;
        }
        const bool bPositionRow = nCode == 100 || nCode == 101 || nCode == 102 || (nCode == 10 && m_nVersion < 1000);
        if (!bPositionRow)
            return true;
        // Remembers that a runway or helipad went by unread. If the airport turns out to be wanted
        // later, ScanAllAirports sees from this that its sums are incomplete.
        if (!m_bWanted) {
            m_bSkippedRows = true;
            return true;
        }
        const std::size_t nFields = SplitFields(line, fields, kMaxFields);
        // Reads a column that the row does not have as empty, which ParsePosition then reports, so
        // short rows need no length check in each case.
        auto field = [&](std::size_t i) { return i < nFields ? fields[i] : std::string_view(); };
        const char* pszProblem = nullptr;
        double dLatitude = 0.0;
        double dLongitude = 0.0;
        switch (nCode) {
        case 100:  // "100 WIDTH SURF SHOULDER SMOOTH CENTRE EDGE AUTODIST NUM1 LAT1 LON1 ... NUM2 LAT2 LON2 ..."
            if (!ParsePosition(field(9), field(10), dLatitude, dLongitude, pszProblem))
                return FailAtLine(m_strPath, nLine, pszProblem, pstrReason);
            AddEnd(dLatitude, dLongitude, 1);
            if (!ParsePosition(field(18), field(19), dLatitude, dLongitude, pszProblem))
                return FailAtLine(m_strPath, nLine, pszProblem, pstrReason);
            AddEnd(dLatitude, dLongitude, 1);
            return true;
        case 101:  // "101 WIDTH BUOYS NUM1 LAT1 LON1 NUM2 LAT2 LON2"
            if (!ParsePosition(field(4), field(5), dLatitude, dLongitude, pszProblem))
                return FailAtLine(m_strPath, nLine, pszProblem, pstrReason);
            AddEnd(dLatitude, dLongitude, 1);
            if (!ParsePosition(field(7), field(8), dLatitude, dLongitude, pszProblem))
                return FailAtLine(m_strPath, nLine, pszProblem, pstrReason);
            AddEnd(dLatitude, dLongitude, 1);
            return true;
        case 102:  // "102 H1 LAT LON HEADING LENGTH WIDTH ..."
            if (!ParsePosition(field(2), field(3), dLatitude, dLongitude, pszProblem))
                return FailAtLine(m_strPath, nLine, pszProblem, pstrReason);
            // Only the first helipad is kept, and Finish uses it only for an airport with neither
            // a datum nor a runway.
            if (!m_bHelipad) {
                m_bHelipad = true;
                m_dHelipadLatitude = dLatitude;
                m_dHelipadLongitude = dLongitude;
            }
            return true;
        default:  // "10 LAT LON NUM HEADING ...": the centre of a runway, or of a taxiway ("xxx")
            if (!ParsePosition(field(1), field(2), dLatitude, dLongitude, pszProblem))
                return FailAtLine(m_strPath, nLine, pszProblem, pstrReason);
            if (field(3).empty())
                return FailAtLine(m_strPath, nLine, "no runway number", pstrReason);
            if (field(3).substr(0, 3) != "xxx")
                AddEnd(dLatitude, dLongitude, 2);  // the middle of both ends
            return true;
        }
    }

    // The airport's position once all its rows are read; false without a
    // datum, a runway or a helipad.
    bool Finish(CNavCandidate& candidate, bool& bHasPosition, std::string* pstrReason)
    {
        m_bOpen = false;
        bHasPosition = true;
        candidate = CNavCandidate();
        candidate.strRegion = m_strRegion;
        // The datum wins over runways and helipad, but only when both halves are there; a lone
        // latitude falls through to the runways. A datum that does not parse or is out of range is
        // an error and not a reason to fall back.
        if (!m_strDatumLatitude.empty() && !m_strDatumLongitude.empty()) {
            if (!ParseNumber(m_strDatumLatitude, candidate.dLatitude) || std::fabs(candidate.dLatitude) > 90.0)
                return FailAtLine(m_strPath, m_nDatumLatitudeLine, "no latitude", pstrReason);
            if (!ParseNumber(m_strDatumLongitude, candidate.dLongitude) || std::fabs(candidate.dLongitude) > 180.0)
                return FailAtLine(m_strPath, m_nDatumLongitudeLine, "no longitude", pstrReason);
            return true;
        }
        if (m_nEnds > 0) {
            // Averages the runway ends. Ends at 179.98 and -179.94 are stored as 0 and 0.08
            // relative to the first, their mean is 0.04, and 180.02 wraps to -179.98. A plain mean
            // of the two would give 0.02, on the other side of the globe.
            candidate.dLatitude = m_dSumLatitude / m_nEnds;
            double dLongitude = m_dFirstLongitude + m_dSumLongitude / m_nEnds;
            if (dLongitude > 180.0)
                dLongitude -= 360.0;
            else if (dLongitude < -180.0)
                dLongitude += 360.0;
            candidate.dLongitude = dLongitude;
            return true;
        }
        if (m_bHelipad) {
            candidate.dLatitude = m_dHelipadLatitude;
            candidate.dLongitude = m_dHelipadLongitude;
            return true;
        }
        // An airport without any position is no error: the return stays true and FinishAirport
        // leaves the airport out.
        bHasPosition = false;
        return true;
    }

    bool IsOpen() const { return m_bOpen; }
    bool IsWanted() const { return m_bWanted; }
    // Affects only the rows still to come; position rows already passed over are not recovered,
    // which is what SkippedRows reports.
    void SetWanted() { m_bWanted = true; }
    bool SkippedRows() const { return m_bSkippedRows; }
    const std::string& Ident() const { return m_strIdent; }
    const std::string& Icao() const { return m_strIcao; }
    std::uint64_t Offset() const { return m_nOffset; }
    long Line() const { return m_nLine; }

private:
    // Longitudes are summed relative to the first end, so that an airport on
    // the antimeridian is not placed half a world away.
    void AddEnd(double dLatitude, double dLongitude, int nWeight)
    {
        if (m_nEnds == 0)
            m_dFirstLongitude = dLongitude;
        // Brings the difference into -180 to 180, the short way round. Row 10 gives the centre of
        // a runway and adds it with weight 2, so it counts as much as the two separate ends of a
        // 100 or 101 row.
        double dRelative = dLongitude - m_dFirstLongitude;
        if (dRelative > 180.0)
            dRelative -= 360.0;
        else if (dRelative < -180.0)
            dRelative += 360.0;
        m_dSumLatitude += dLatitude * nWeight;
        m_dSumLongitude += dRelative * nWeight;
        m_nEnds += nWeight;
    }

    // A reference, so the path given to the constructor must outlive this object.
    const std::string& m_strPath;
    int m_nVersion;
    std::string m_strIdent;
    std::string m_strIcao;
    std::string m_strRegion;
    std::uint64_t m_nOffset = 0;
    long m_nLine = 0;
    bool m_bOpen = false;
    bool m_bWanted = false;
    bool m_bSkippedRows = false;
    std::string m_strDatumLatitude;
    std::string m_strDatumLongitude;
    long m_nDatumLatitudeLine = 0;
    long m_nDatumLongitudeLine = 0;
    double m_dSumLatitude = 0.0;
    double m_dSumLongitude = 0.0;
    double m_dFirstLongitude = 0.0;
    // The sum of the weights, not a count of rows, and so the divisor of both sums; 0 means no
    // runway has been read.
    int m_nEnds = 0;
    bool m_bHelipad = false;
    double m_dHelipadLatitude = 0.0;
    double m_dHelipadLongitude = 0.0;
};

// Land airports, seaplane bases and heliports each open with a code of their own; any of the three
// also ends the airport before it.
bool IsAirportHeader(int nCode)
{
    return nCode == 1 || nCode == 16 || nCode == 17;
}

// The offset identifies the airport within the file. Both names are kept because a request may use
// either the header's ident or the ICAO code.
struct CFoundAirport {
    std::uint64_t nOffset = 0;
    std::string strIdent;
    std::string strIcao;
    CNavCandidate candidate;
};

// Ends the airport being read: keeps it when it is asked for and placed.
bool FinishAirport(CAirportRows& airport, std::vector<CFoundAirport>& found, std::string* pstrReason)
{
    // Lets the scan call this at every header: before the first airport none is open, and one that
    // was not asked for is simply passed over.
    if (!airport.IsOpen() || !airport.IsWanted()) {
        return true;
    }
    CFoundAirport entry;
    bool bHasPosition = false;
    entry.nOffset = airport.Offset();
    entry.strIdent = airport.Ident();
    entry.strIcao = airport.Icao();
    if (!airport.Finish(entry.candidate, bHasPosition, pstrReason))
        return false;
    if (bHasPosition)
        found.push_back(std::move(entry));
    return true;
}

// Reads the one airport whose header is at nOffset, all its rows.
// bStillThere false: no airport header there, or not the one expected by
// its ident or code (the file changed).
bool ReadAirportAt(CLineScanner& scanner, const std::string& strPath, int nVersion, std::uint64_t nOffset,
                   long nLine, const std::string& strExpected, std::vector<CFoundAirport>& found, bool& bStillThere,
                   std::string* pstrReason)
{
    bStillThere = false;
    // An offset that cannot be reached counts as a changed file, not as an error: the return is
    // true with bStillThere false, and the caller falls back to a full scan.
    if (!scanner.SeekTo(nOffset, nLine))
        return true;
    std::string_view line;
    int nCode = 0;
    // Tells a read error, which fails, from a line that is just not an airport header, which
    // returns true with bStillThere false.
    if (!scanner.NextLine(line) || !ParseRowCode(line, nCode) || !IsAirportHeader(nCode))
        return !scanner.Failed() || FailToRead(strPath, pstrReason);
    CAirportRows airport(strPath, nVersion);
    if (!airport.Start(line, nOffset, nLine, true, pstrReason))
        return false;
    bStillThere = true;
    while (scanner.NextLine(line)) {
        if (!ParseRowCode(line, nCode)) {
            if (TrimText(line).empty())
                continue;
            return FailAtLine(strPath, scanner.LineNumber(), "no row code", pstrReason);
        }
        if (IsAirportHeader(nCode) || (nCode == 99 && IsEndRow(line)))
            break;
        if (!airport.TakeRow(nCode, line, scanner.LineNumber(), pstrReason))
            return false;
    }
    if (scanner.Failed())
        return FailToRead(strPath, pstrReason);
    // Can be checked only after all rows are read, since the ICAO code may stand in any 1302 row.
    // An empty strExpected skips the check, for offsets noted in the same scan.
    if (!strExpected.empty() && airport.Ident() != strExpected && airport.Icao() != strExpected) {
        bStillThere = false;
        return true;
    }
    return FinishAirport(airport, found, pstrReason);
}

// Reads the whole file once: the airports asked for, and every airport's
// start for the index (when one is wanted).
bool ScanAllAirports(CLineScanner& scanner, const std::string& strPath, int nVersion, const CWantedIdents& wanted,
                     std::vector<CAirportIndexEntry>* pIndex, std::vector<CFoundAirport>& found,
                     std::string* pstrReason)
{
    CAirportRows airport(strPath, nVersion);
    std::vector<std::pair<std::uint64_t, long>> again;  // wanted only after a "1302 icao_code" row
    std::string_view line;
    int nCode = 0;
    while (scanner.NextLine(line)) {
        if (!ParseRowCode(line, nCode)) {
            if (TrimText(line).empty())
                continue;
            return FailAtLine(strPath, scanner.LineNumber(), "no row code", pstrReason);
        }
        if (IsAirportHeader(nCode)) {
            // A header is the only sign that the airport before it is complete, so that one is
            // finished before Start wipes its data. The last airport has no header after it and is
            // finished behind the loop.
            if (!FinishAirport(airport, found, pstrReason))
                return false;
            if (!airport.Start(line, scanner.LineOffset(), scanner.LineNumber(), false, pstrReason))
                return false;
            // Marked right after the header, before any runway row, so an airport asked for by its
            // ident never needs a second reading.
            if (wanted.Contains(airport.Ident()))
                airport.SetWanted();
            if (pIndex)
                pIndex->push_back({airport.Ident(), airport.Offset(), airport.Line()});
            continue;
        }
        if (nCode == 99 && IsEndRow(line))
            break;
        if (!airport.IsOpen())
            continue;
        // Compared with the state after TakeRow, this shows the one row that brought in the ICAO
        // code, so the steps below run once per airport and not on each later row.
        const bool bHadIcao = !airport.Icao().empty();
        if (!airport.TakeRow(nCode, line, scanner.LineNumber(), pstrReason))
            return false;
        // A code that differs from the ident gets an index entry of its own with the same offset,
        // so a later lookup finds the airport under either name.
        if (!bHadIcao && !airport.Icao().empty() && airport.Icao() != airport.Ident()) {
            if (pIndex)
                pIndex->push_back({airport.Icao(), airport.Offset(), airport.Line()});
            if (!airport.IsWanted() && wanted.Contains(airport.Icao())) {
                airport.SetWanted();
                // If no position row has gone by yet, the remaining rows are read as usual and no
                // second reading is needed. Datum rows are taken in either case.
                if (airport.SkippedRows())
                    again.emplace_back(airport.Offset(), airport.Line());
            }
        }
    }
    if (scanner.Failed())
        return FailToRead(strPath, pstrReason);
    if (!FinishAirport(airport, found, pstrReason))
        return false;
    if (again.empty())
        return true;
    // Read again from their headers the few airports whose runways came
    // before the row that named them.
    found.erase(std::remove_if(found.begin(), found.end(), [&](const CFoundAirport& entry) {
        // These airports may already be in found with only the runways that followed their code.
        // Left there, they would appear twice, once at a wrong position.
        return std::any_of(again.begin(), again.end(), [&](const auto& start) { return start.first == entry.nOffset; });
    }), found.end());
    for (const auto& [nOffset, nLine] : again) {
        bool bStillThere = false;
        if (!ReadAirportAt(scanner, strPath, nVersion, nOffset, nLine, std::string(), found, bStillThere,
                           pstrReason))
            return false;
    }
    return true;
}

}  // namespace

// Takes one of two ways to the same list: seeking to the offsets of a cached index, or scanning
// the whole file and writing that index. Both fill found, which is then handed out to the
// requests.
bool FindXPlaneAirports(const std::string& strPath, const std::string& strCacheFolder,
                        const std::vector<CNavRequest>& requests,
                        std::vector<std::vector<CNavCandidate>>& candidates, std::string* pstrReason)
{
    const CWantedIdents wanted(requests, [](const CNavRequest& r) { return r.nType == NAVPOINT_AIRPORT; });
    if (wanted.Empty())
        return true;
    CLineScanner scanner;
    CXPlaneFileHeader header;
    std::string strVersionLine;
    if (!OpenDataFile(strPath, scanner, header, strVersionLine, pstrReason))
        return false;

    // With an index of this very state of the file, only the airports asked
    // for are read; else the whole file, making the index on the way.
    std::vector<CFoundAirport> found;
    CFileStamp stamp;
    // The index serves for seeking by byte offset and is tied to the file's size and modification
    // stamp, so it is used only for an uncompressed file whose stamp can be read, and only with a
    // cache folder.
    const bool bIndexable = !strCacheFolder.empty() && !scanner.IsCompressed() &&
                            ReadFileStamp(strPath, stamp.nSize, stamp.nModified);
    std::vector<CAirportIndexEntry> index;
    const bool bLoaded = bIndexable && LoadAirportIndex(strCacheFolder, strPath, stamp, index);
    // Kept apart from bLoaded: bIndexed turns false when an entry proves stale, while bLoaded
    // still tells that the scanner may have been moved away from the start.
    bool bIndexed = bLoaded;
    if (bIndexed) {
        std::vector<const CAirportIndexEntry*> starts;
        for (const auto& entry : wanted.Entries()) {
            // Relies on the index being sorted by ident. An ident it does not contain counts as
            // absent from the file, and no scan follows.
            auto it = std::lower_bound(index.begin(), index.end(), entry.first,
                                       [](const CAirportIndexEntry& e, const std::string& s) { return e.strIdent < s; });
            for (; it != index.end() && it->strIdent == entry.first; ++it)
                starts.push_back(&*it);
        }
        // File order lets the reads move forward and puts equal offsets side by side, as
        // std::unique needs. Repeats arise when an airport is asked for twice or by both names. It
        // does not matter which entry survives, because ReadAirportAt accepts the ident or the
        // code.
        std::sort(starts.begin(), starts.end(), [](const CAirportIndexEntry* a, const CAirportIndexEntry* b) {
            return a->nOffset < b->nOffset;
        });
        starts.erase(std::unique(starts.begin(), starts.end(),
                                 [](const CAirportIndexEntry* a, const CAirportIndexEntry* b) {
                                     return a->nOffset == b->nOffset;
                                 }),
                     starts.end());
        for (const CAirportIndexEntry* pStart : starts) {
            bool bStillThere = false;
            if (!ReadAirportAt(scanner, strPath, header.nVersion, pStart->nOffset, pStart->nLine, pStart->strIdent,
                               found, bStillThere, pstrReason))
                return false;
            // One stale entry discredits the whole index, so airports already read through it are
            // thrown away below as well.
            if (!bStillThere) {
                bIndexed = false;
                break;
            }
        }
    }
    if (!bIndexed) {
        found.clear();
        index.clear();
        CLineScanner rescanner;
        CLineScanner* pScanner = &scanner;
        // ScanAllAirports expects a scanner standing just past the version line. The first one
        // still does when no index was loaded; after seeks it may not, so a fresh one is opened.
        if (bLoaded) {
            // The index pointed at no airport: read the file from its start.
            if (!OpenDataFile(strPath, rescanner, header, strVersionLine, pstrReason))
                return false;
            pScanner = &rescanner;
        }
        if (!ScanAllAirports(*pScanner, strPath, header.nVersion, wanted, bIndexable ? &index : nullptr, found,
                             pstrReason))
            return false;
        if (bIndexable) {
            // Sorted before it is saved, as the binary search of a later call depends on it. The
            // airports of this call are already in found.
            SortAirportIndex(index);
            SaveAirportIndex(strCacheFolder, strPath, stamp, index);
        }
    }

    // Airports read a second time were appended at the end, so this restores file order and gives
    // the same sequence with or without the index.
    std::sort(found.begin(), found.end(),
              [](const CFoundAirport& a, const CFoundAirport& b) { return a.nOffset < b.nOffset; });
    for (const CFoundAirport& airport : found) {
        auto give = [&](std::size_t nRequest) { candidates[nRequest].push_back(airport.candidate); };
        wanted.ForEachRequest(airport.strIdent, give);
        // The comparison keeps an airport whose code equals its ident from being given twice to
        // one request. A request can still get several airports, such as one with that ident and
        // another with that ICAO code.
        if (!airport.strIcao.empty() && airport.strIcao != airport.strIdent)
            wanted.ForEachRequest(airport.strIcao, give);
    }
    return true;
}
