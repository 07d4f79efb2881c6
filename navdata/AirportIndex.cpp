/*
 * Keeps, per data file, a small text file in the cache folder that records where each airport
 * starts, and reads it back only while the data file's size and time are unchanged. Saving and
 * loading meet at the same name because both ask AirportIndexPath for it. Entries must pass
 * through SortAirportIndex before SaveAirportIndex, which writes them as they come, since loading
 * refuses any other order. Whatever does not fit on loading gives false and no entries.
 */
#include "navdata/AirportIndex.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string_view>
#include <system_error>

#include "text/PathText.h"
#include "navdata/LineScanner.h"

namespace {

constexpr std::string_view kFirstLine = "routemill airport index 1";

// Folds in each byte with an exclusive or and a multiplication that wraps modulo 2^64, so a path
// gives the same 16 hex digits in every run. Changing either constant would orphan the index files
// already written.
std::string HashText(const std::string& strText)
{
    std::uint64_t nHash = 1469598103934665603ull;
    for (const unsigned char c : strText) {
        nHash ^= c;
        nHash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(nHash));
    return text;
}

// Succeeds only when the number fills the whole text: "17" passes, while "", "17x", " 17" and a
// value too large for T fail.
template <typename T>
bool ParseWhole(std::string_view text, T& value)
{
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

void SortAirportIndex(std::vector<CAirportIndexEntry>& entries)
{
    std::sort(entries.begin(), entries.end(), [](const CAirportIndexEntry& a, const CAirportIndexEntry& b) {
        return a.strIdent != b.strIdent ? a.strIdent < b.strIdent : a.nOffset < b.nOffset;
    });
}

std::string AirportIndexPath(const std::string& strCacheFolder, const std::string& strDataPath)
{
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(PathOf(strDataPath), ec);
    if (ec)
        absolute = PathOf(strDataPath);
    // "data/../apt.dat" and "apt.dat" hash alike, but links are not followed, so a file reached
    // through a link gets an index of its own.
    const std::string strAbsolute = TextOf(absolute.lexically_normal());
    return TextOf(PathOf(strCacheFolder) / PathOf(TextOf(absolute.filename()) + "-" + HashText(strAbsolute) + ".index"));
}

// The file: the first line, the data file's path, "SIZE MODIFIED COUNT",
// then "IDENT OFFSET LINE" per entry, sorted.
bool LoadAirportIndex(const std::string& strCacheFolder, const std::string& strDataPath, const CFileStamp& stamp,
                      std::vector<CAirportIndexEntry>& entries)
{
    entries.clear();
    if (strCacheFolder.empty())
        return false;
    CLineScanner scanner;
    if (!scanner.Open(AirportIndexPath(strCacheFolder, strDataPath), nullptr) || scanner.IsCompressed())
        return false;
    std::string_view line;
    if (!scanner.NextLine(line) || line != kFirstLine)
        return false;
    // Compared with the path as the caller spelled it, which also turns away the index of another
    // file whose hash happens to be equal.
    if (!scanner.NextLine(line) || line != strDataPath)
        return false;
    if (!scanner.NextLine(line))
        return false;
    const std::string strStamp(line);
    std::uint64_t nSize = 0;
    std::int64_t nModified = 0;
    std::size_t nCount = 0;
    {
        const std::size_t nFirst = strStamp.find(' ');
        // Without this test npos + 1 would wrap to 0 and the search would start again at the first
        // space.
        const std::size_t nSecond = nFirst == std::string::npos ? nFirst : strStamp.find(' ', nFirst + 1);
        if (nSecond == std::string::npos)
            return false;
        const std::string_view text(strStamp);
        if (!ParseWhole(text.substr(0, nFirst), nSize) ||
            !ParseWhole(text.substr(nFirst + 1, nSecond - nFirst - 1), nModified) ||
            !ParseWhole(text.substr(nSecond + 1), nCount))
            return false;
    }
    if (nSize != stamp.nSize || nModified != stamp.nModified)
        return false;
    // The count comes from the file, so a damaged one can reserve no more than 1048576 entries; a
    // longer index still grows as it is read.
    entries.reserve(std::min<std::size_t>(nCount, 1u << 20));
    while (scanner.NextLine(line)) {
        const std::size_t nFirst = line.find(' ');
        const std::size_t nSecond = nFirst == std::string_view::npos ? nFirst : line.find(' ', nFirst + 1);
        CAirportIndexEntry entry;
        if (nSecond == std::string_view::npos || nFirst == 0 ||
            !ParseWhole(line.substr(nFirst + 1, nSecond - nFirst - 1), entry.nOffset) ||
            !ParseWhole(line.substr(nSecond + 1), entry.nLine)) {
            entries.clear();
            return false;
        }
        entry.strIdent.assign(line.substr(0, nFirst));
        // Lookups search it by halves: an index out of order is no index.
        if (!entries.empty() && (entries.back().strIdent > entry.strIdent ||
                                 (entries.back().strIdent == entry.strIdent && entries.back().nOffset > entry.nOffset))) {
            entries.clear();
            return false;
        }
        entries.push_back(std::move(entry));
    }
    // A file cut off between two lines parses cleanly up to its end; only the count shows that
    // entries are gone.
    if (scanner.Failed() || entries.size() != nCount) {
        entries.clear();
        return false;
    }
    return true;
}

bool SaveAirportIndex(const std::string& strCacheFolder, const std::string& strDataPath, const CFileStamp& stamp,
                      const std::vector<CAirportIndexEntry>& entries)
{
    if (strCacheFolder.empty())
        return false;
    std::error_code ec;
    std::filesystem::create_directories(PathOf(strCacheFolder), ec);
    const std::string strTarget = AirportIndexPath(strCacheFolder, strDataPath);
    std::random_device random;
    // The random suffix keeps two processes that save the same index from writing into one
    // temporary file.
    const std::string strTemp = strTarget + ".tmp" + std::to_string(random());
    std::FILE* pFile = OpenFileUtf8(strTemp, "wb");
    if (!pFile)
        return false;
    std::string strText;
    strText.reserve(entries.size() * 24 + 256);
    strText.append(kFirstLine).append("\n").append(strDataPath).append("\n");
    strText.append(std::to_string(stamp.nSize)).append(" ").append(std::to_string(stamp.nModified));
    strText.append(" ").append(std::to_string(entries.size())).append("\n");
    for (const CAirportIndexEntry& entry : entries) {
        strText.append(entry.strIdent).append(" ").append(std::to_string(entry.nOffset));
        strText.append(" ").append(std::to_string(entry.nLine)).append("\n");
    }
    const bool bWritten = std::fwrite(strText.data(), 1, strText.size(), pFile) == strText.size();
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here first.
    const bool bClosed = std::fclose(pFile) == 0;
    if (!bWritten || !bClosed) {
        std::filesystem::remove(PathOf(strTemp), ec);
        return false;
    }
    std::filesystem::rename(PathOf(strTemp), PathOf(strTarget), ec);
    if (ec) {
        // Some systems will not rename over an existing file.
        std::filesystem::remove(PathOf(strTarget), ec);
        // This overwrites the error of the removal, so the result depends on the second rename
        // alone.
        std::filesystem::rename(PathOf(strTemp), PathOf(strTarget), ec);
    }
    if (ec) {
        std::filesystem::remove(PathOf(strTemp), ec);
        return false;
    }
    return true;
}
