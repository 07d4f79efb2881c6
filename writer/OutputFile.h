#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

// The output file of one conversion: where the bytes go and how they are put
// in place. The FP format knows nothing of this; it writes to Stream().
//
// The rule: after any call, the output path holds the earlier file byte for
// byte or the complete new file, and the user's file keeps its identity (its
// other links, owner, group and mode).
//
//   COutputFile output;
//   if (!output.Open(path)) ... output.Error()
//   WriteTo(output.Stream());
//   if (!output.Commit()) ... output.Error()
//
// How the new content is put in place:
// - Replace: the new content goes to a temporary file in the same folder
//   (".routemill-" and a random suffix), which is synced, given the earlier
//   file's owner, group and mode, renamed over the path, and the folder synced.
//   Used for a new file, and for a regular file with one link whose owner,
//   group and mode the new file can be given, in a folder we may write.
// - In place: otherwise (another name links to the file, the folder is not
//   ours to write, the file belongs to someone else). The earlier content is
//   kept aside first (in memory, or in an unlinked temporary file when large),
//   then the file is rewritten, truncated and synced; on any failure the
//   earlier content is written back. A crash or SIGKILL in the middle of this
//   can leave the file partly written: only this mode cannot promise the rule
//   across a crash.
// - Directly: a device or a pipe, which has no earlier content to keep.
//
// Symbolic links are followed to the file they name; a link itself is never
// replaced. Every error other than "does not exist" while looking at the path
// fails the conversion before anything changes. While a temporary file
// exists, SIGINT, SIGTERM and SIGHUP remove it before the program ends; while
// a file is rewritten in place they are held until the earlier content is
// back. SIGXFSZ and SIGPIPE are ignored while writing, so a file-size limit
// or a closed pipe is a write error.
//
// One output file at a time per process: the signal handling is global.
class COutputFile {
public:
    COutputFile();
    ~COutputFile();  // abandons an output that was not committed
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // Looks at path and prepares the new content. Nothing at path changes.
    // False, with Error(), when path cannot be written.
    bool Open(const std::string& path);

    // Where the new content goes, between Open and Commit.
    std::ostream& Stream();

    // Puts the new content in place. False, with Error(), when it could not
    // be; the path then holds its earlier content.
    bool Commit();

    // Drops the new content; the path keeps its earlier content.
    void Abandon();

    // Why the last Open or Commit failed: what went wrong, with the system's
    // error text, such as "cannot write: No space left on device".
    const std::string& Error() const;

    class CImpl;

private:
    std::unique_ptr<CImpl> m_pImpl;
};

// Which file a path names (symbolic links followed), so that two paths can be
// told to name the same file.
struct CFileIdentity {
    std::uint64_t nDevice = 0;
    std::uint64_t nInode = 0;
    bool operator==(const CFileIdentity&) const = default;
    bool operator<(const CFileIdentity& other) const
    {
        return nDevice != other.nDevice ? nDevice < other.nDevice : nInode < other.nInode;
    }
};

// False when path names no file (or cannot be looked at).
bool GetFileIdentity(const std::string& path, CFileIdentity& identity);

// True when path names an existing folder (symbolic links followed).
bool IsExistingFolder(const std::string& path);
