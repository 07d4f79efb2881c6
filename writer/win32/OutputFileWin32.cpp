// SaveOutputFile on Windows: the pieces go to a CWin32OutputFile, which
// puts the file in place (writer/win32/Win32OutputFile.cpp).

#include "writer/OutputFile.h"

#include "writer/win32/Win32OutputFile.h"

bool SaveOutputFile(const std::string& path, const COutputPieces& pieces, std::string& strError)
{
    strError.clear();
    CWin32OutputFile output;
    if (!output.Open(path)) {
        strError = output.Error();
        return false;
    }
    std::string piece;
    while (pieces(piece)) {
        if (!output.Write(piece))
            break;  // Commit says why
    }
    if (output.Commit())
        return true;
    strError = output.Error();
    return false;
}
