/*
 * Support for the navigation-data tests: it finds fixture paths, writes and copies files, and
 * builds the requests that a test hands to a source. Every fixture path goes through
 * NavFixturePath, and Airport is built on Navaid.
 */
#include "NavDataFiles.h"

#include <filesystem>

#include "TestFiles.h"
#include "text/PathText.h"

#ifdef ROUTEMILL_HAVE_ZLIB
#include <zlib.h>
#endif

std::string NavFixturePath(std::string_view name)
{
    return TestDataPath(std::string("navdata/") + std::string(name));
}

std::string XPlaneFixtureFolder()
{
    return NavFixturePath("xplane12");
}

bool WriteGzipFile(const std::string& strPath, std::string_view text)
{
#ifdef ROUTEMILL_HAVE_ZLIB
    std::filesystem::create_directories(PathOf(strPath).parent_path());
#ifdef _WIN32
    // A native path is made of wide characters on Windows, so it needs the wide variant of gzopen.
    gzFile file = gzopen_w(PathOf(strPath).c_str(), "wb");
#else
    gzFile file = gzopen(strPath.c_str(), "wb");
#endif
    if (!file)
        return false;
    const int nWritten = gzwrite(file, text.data(), static_cast<unsigned>(text.size()));
    // The close comes first in the condition, so the handle is released even after a short write;
    // buffered output may also fail only there.
    return gzclose(file) == Z_OK && nWritten == static_cast<int>(text.size());
#else
    (void)strPath;
    (void)text;
    return false;
#endif
}

void CopyFolder(const std::string& strFrom, const std::string& strTo)
{
    std::filesystem::copy(PathOf(strFrom), PathOf(strTo), std::filesystem::copy_options::recursive);
}

void WriteFileMakingFolders(const std::string& strPath, std::string_view bytes)
{
    std::filesystem::create_directories(PathOf(strPath).parent_path());
    WriteFileBytes(strPath, bytes);
}

// An empty region or airport leaves that field of the request blank.
CNavRequest Fix(const std::string& strIdent, const std::string& strRegion, const std::string& strAirport)
{
    CNavRequest request;
    request.strIdent = strIdent;
    request.nType = NAVPOINT_INTERSECTION;
    request.strRegion = strRegion;
    request.strAirport = strAirport;
    return request;
}

CNavRequest Navaid(NavPointType nType, const std::string& strIdent)
{
    CNavRequest request;
    request.strIdent = strIdent;
    request.nType = nType;
    return request;
}

CNavRequest Airport(const std::string& strIdent)
{
    return Navaid(NAVPOINT_AIRPORT, strIdent);
}
