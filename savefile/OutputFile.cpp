#include "savefile/OutputFile.h"

#include <utility>

bool SaveOutputFile(const std::string& path, std::string_view contents, std::string& strError)
{
    bool bGiven = false;
    return SaveOutputFile(
        path,
        [&](std::string& piece) {
            if (std::exchange(bGiven, true))
                return false;
            piece.assign(contents);
            return true;
        },
        strError);
}
