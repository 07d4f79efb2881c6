#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Puts a new file at an output path, whole or not at all. The FP format
// knows nothing of this: it hands over its text in one call, as one piece or
// piece by piece (so that a large plan never needs to be in memory whole).
//
// The promise, on every platform: after the call the output path holds its
// earlier file byte for byte or the complete new content, never a part of
// it; the user's file keeps its identity (its other links, owner, group,
// mode, extended attributes and access lists); no temporary file is left
// behind, also when the program is interrupted (Ctrl+C, a terminal closed,
// a termination request). Symbolic links are followed to the file they name;
// a link itself is never replaced, and another user's link in a folder
// everyone may write (such as /tmp) is refused. A read-only file is refused,
// for an administrator too. Memory that runs out is a failure like the others
// ("out of memory"), never the end of the program.
//
// A path that names a device, a pipe or one of the process's descriptors
// (/dev/stdout, /dev/fd/N) has no earlier file to keep: the content goes
// there as the user redirected it, after what a file opened for appending
// already holds.
//
// False, with the reason in strError, its cause first ("No space left on
// device: cannot write"), when the content could not be put in place. A
// reason that starts with kLateFailure is a late failure: the new content is
// at the path, but could not be made durable (its cause comes last).
//
// One output at a time per process: the interrupt handling is global.
inline constexpr std::string_view kLateFailure = "the new file is in place";
bool SaveOutputFile(const std::string& path, std::string_view contents, std::string& strError);

// The content piece by piece: each call puts the next piece in piece
// (replacing what it held) and returns false when there is none left.
using COutputPieces = std::function<bool(std::string& piece)>;
bool SaveOutputFile(const std::string& path, const COutputPieces& pieces, std::string& strError);

// A folder that a run of outputs goes into (routemill-convert -d DIR): its
// path looked up once, as the folder of an output path is (links followed
// with the same rules), and the folder held open, so that each output in it
// is found by its name alone. Saving NAME in it keeps every promise above
// and gives the same result, and the same reasons, as saving the path
// FOLDER/NAME would; a NAME that is a link is followed as that path's would
// be. A folder that could not be opened (Open false, with the reason) still
// takes outputs: each is then saved by its path, and fails or not as it would.
class COutputFolder {
public:
    COutputFolder();
    ~COutputFolder();
    COutputFolder(const COutputFolder&) = delete;
    COutputFolder& operator=(const COutputFolder&) = delete;

    bool Open(const std::string& path, std::string& strError);

    struct CState;
    std::unique_ptr<CState> m_pState;
};

// strName: one file name, without a folder ("KSEA-KPDX.FP").
bool SaveOutputFile(COutputFolder& folder, const std::string& strName, std::string_view contents,
                    std::string& strError);
bool SaveOutputFile(COutputFolder& folder, const std::string& strName, const COutputPieces& pieces,
                    std::string& strError);
