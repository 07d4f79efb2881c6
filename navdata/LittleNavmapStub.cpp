#include "navdata/LittleNavmapSource.h"

// This build reads no SQLite databases.
std::unique_ptr<CNavSource> OpenLittleNavmapDatabase(const std::string&, std::string* pstrReason)
{
    if (pstrReason)
        *pstrReason = "Little Navmap databases are not supported in this build";
    return nullptr;
}
