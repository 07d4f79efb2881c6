#pragma once

// The three ways the new content takes the place of an output on Windows.
//
// - Replace: a temporary file beside the target, flushed, then ReplaceFileW
//   over an existing file (which keeps its access list, attributes,
//   alternate streams and creation time) or MoveFileExW for a new one; then
//   the folder is flushed, where the file system allows it, so that the new
//   name is on disk as well.
// - In place: a file with other hard links, another owner, or in a folder
//   where no new file may be made. The earlier content is kept aside, the
//   file rewritten, cut and flushed; on any failure, and on a console event
//   meanwhile, the earlier content goes back first. A crash in the middle can
//   leave the file partly written: only this way cannot keep the promise
//   across a crash.
// - Directly: a device such as NUL or CON has no earlier content to keep.
//
// Each says why it failed in the reason given to the constructor; a reason
// that starts with "the new file is in place" means just that.

#include <string>

#include "savefile/OutputFile.h"
#include "savefile/win32/OutputTarget.h"

class CTempFile;

class CPutInPlace {
public:
    CPutInPlace(const COutputTarget& target, const COutputPieces& pieces, std::string& strError);

    enum class Outcome { kDone, kFailed, kRewriteInPlace };
    // kRewriteInPlace: nothing changed; the file is to be rewritten in place.
    Outcome Replace();
    bool RewriteInPlace();
    bool WriteDirectly();

private:
    bool PutTempInPlace(CTempFile& temp);
    void RemoveTemp(CTempFile& temp);

    const COutputTarget& m_target;
    const COutputPieces& m_pieces;
    std::string& m_strError;
};

// Flushes the names in folder to disk: 0, or the error. A file system or a
// folder that does not allow it is no error.
DWORD FlushFolder(const std::wstring& folder);
