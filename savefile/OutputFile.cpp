/*
 * Lets content held whole in memory be saved through the piecewise overloads of SaveOutputFile, as
 * a source that gives one piece.
 */
#include "savefile/OutputFile.h"

#include <utility>

namespace {

// The content as one piece.
COutputPieces OnePiece(std::string_view contents, bool& bGiven)
{
    return [contents, &bGiven](std::string& piece) {
        // The flag belongs to the caller, so copies of the function share it; it must outlive
        // them.
        if (std::exchange(bGiven, true))
            return false;
        piece.assign(contents);
        return true;
    };
}

}  // namespace

bool SaveOutputFile(const std::string& path, std::string_view contents, std::string& strError)
{
    bool bGiven = false;
    return SaveOutputFile(path, OnePiece(contents, bGiven), strError);
}

bool SaveOutputFile(COutputFolder& folder, const std::string& strName, std::string_view contents,
                    std::string& strError)
{
    bool bGiven = false;
    return SaveOutputFile(folder, strName, OnePiece(contents, bGiven), strError);
}
