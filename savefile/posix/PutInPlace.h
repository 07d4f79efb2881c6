#pragma once

#include <string>

#include "savefile/OutputFile.h"
#include "savefile/posix/Interruptions.h"
#include "savefile/posix/OutputTarget.h"
#include "savefile/posix/TempFile.h"

// The ways of putting the new content at an output's name; SaveOutputFile
// picks one.
//
// - Replace: a temporary file beside the target, given the earlier file's
//   owner, group, extended attributes and mode (that last one only once the
//   content is complete), synced, then renamed over the name, and the folder
//   synced. Just before the rename the name must still name the file that
//   was looked at. A new file takes a name nobody took meanwhile, or fails
//   saying another program created it.
// - In place: the earlier content is kept aside (EarlierContent), the file is
//   rewritten, truncated and synced; on any failure, out of memory included,
//   and when a signal arrives meanwhile, the earlier content is written back
//   first. A crash or SIGKILL in the middle can leave the file partly
//   written: only this way cannot keep the promise across a crash. The file
//   is locked (exclusively, the whole of it) from before its earlier content
//   is kept until it is synced, so a second conversion into the same file
//   waits, then rewrites what the first one wrote: never two interleaved.
// - Directly: a device, a pipe or a descriptor has no earlier content to keep.
//
// Each says why it failed in the reason given to the constructor.
class CPutInPlace {
public:
    CPutInPlace(const COutputTarget& target, const COutputPieces& pieces, CInterruptions& interruptions,
                std::string& strError);

    enum class Outcome { kDone, kFailed, kRewriteInPlace };
    // kRewriteInPlace: the earlier file's identity cannot be given to a new
    // file (nothing was changed); rewrite it in place instead.
    Outcome Replace();
    bool RewriteInPlace();
    // Writes the content through fd, then closes it: a close that fails is
    // a write that failed.
    bool WriteDirectly(CDescriptor& fd);
    // Through one of our own descriptors, after what the program printed.
    bool WriteThroughOwnDescriptor(int fd);

    bool Fail(const std::string& strWhat, int nErrno);

private:
    bool AddFailure(const std::string& strWhat, int nErrno);
    bool WriteContent(int fd, bool bPositioned);
    bool StillTheSameName();
    bool PutNewFile(CTempFile& temp);
    bool ReplaceEarlier(CTempFile& temp);
    bool RemoveTemp(CTempFile& temp);

    const COutputTarget& m_target;
    const COutputPieces& m_pieces;
    CInterruptions& m_interruptions;
    std::string& m_strError;
    std::string m_strPiece;
    off_t m_nWritten = 0;  // the content written so far
    off_t m_nReached = 0;  // how far the writing got, a failed write included
};
