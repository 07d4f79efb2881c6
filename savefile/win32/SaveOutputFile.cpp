// SaveOutputFile on Windows: looks at the path and picks the way the new
// content takes its place (savefile/win32/PutInPlace.h).
//
// Paths are 8-bit strings in the process code page, which the programs'
// manifests set to UTF-8; every call to the system takes them as UTF-16.
// A read-only file is refused. A file another program holds open (a virus
// scanner, an editor) is tried again for a short while. Reasons carry the
// system's text from FormatMessageW, once, and never the output path: the
// caller names it.

#include "savefile/OutputFile.h"

#include <new>

#include "savefile/win32/Interruptions.h"
#include "savefile/win32/OutputTarget.h"
#include "savefile/win32/PutInPlace.h"
#include "savefile/win32/TempFile.h"
#include "savefile/win32/WindowsCalls.h"
#include "text/PathText.h"
#include "text/WindowsErrorText.h"

namespace {

bool Save(const std::string& path, const COutputPieces& pieces, std::string& strError)
{
    COutputTarget target;
    if (!FindOutputTarget(path, target, strError))
        return false;
    if (target.IsFolder()) {
        strError = "is a folder";
        return false;
    }
    // A read-only file is the user's word that it stays as it is.
    if (target.IsReadOnly()) {
        strError = "the file is read-only: cannot write";
        return false;
    }

    const CInterruptions interruptions;
    CPutInPlace put(target, pieces, strError);
    if (target.bDevice)
        return put.WriteDirectly();

    // Replaced, unless another name links to the file: ReplaceFileW would
    // leave that name with the earlier content.
    bool bReplace = !target.HasOtherNames();

    // A file we may not write is not replaced behind its back (its access
    // list says so, or another program holds it and does not let go). One we
    // may write but not delete is rewritten in place.
    if (target.bExists) {
        DWORD nError = RetryWhileHeld(Waiting::kWhileShared, [&] {
            const DWORD nProbe = ProbeForWriting(target, bReplace);
            ::SetLastError(nProbe);
            return nProbe == 0;
        });
        if (bReplace && nError == ERROR_ACCESS_DENIED && ProbeForWriting(target, false) == 0) {
            bReplace = false;
            nError = 0;
        }
        if (nError != 0) {
            strError = FailureText("cannot write", nError);
            return false;
        }
    }

    if (bReplace) {
        const CPutInPlace::Outcome outcome = put.Replace();
        if (outcome != CPutInPlace::Outcome::kRewriteInPlace)
            return outcome == CPutInPlace::Outcome::kDone;
    }
    return put.RewriteInPlace();
}

}  // namespace

bool SaveOutputFile(const std::string& path, const COutputPieces& pieces, std::string& strError)
{
    strError.clear();
    try {
        return Save(path, pieces, strError);
    } catch (const std::bad_alloc&) {
        // What was changed is put back on the way out; a rewrite in place
        // puts back the earlier content itself.
        strError = "out of memory";
        return false;
    }
}

// A folder on Windows is its path: each output in it is saved by its path,
// which Windows looks up again in any case (ReplaceFileW takes names).
struct COutputFolder::CState {
    std::string strPath;
};

COutputFolder::COutputFolder() : m_pState(std::make_unique<CState>()) {}
COutputFolder::~COutputFolder() = default;

bool COutputFolder::Open(const std::string& path, std::string& strError)
{
    strError.clear();
    m_pState->strPath = path;
    return true;
}

bool SaveOutputFile(COutputFolder& folder, const std::string& strName, const COutputPieces& pieces,
                    std::string& strError)
{
    strError.clear();
    try {
        return SaveOutputFile(TextOf(PathOf(folder.m_pState->strPath) / PathOf(strName)), pieces, strError);
    } catch (const std::bad_alloc&) {
        strError = "out of memory";
        return false;
    }
}
