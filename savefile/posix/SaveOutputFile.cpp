// SaveOutputFile on POSIX: looks at what the path names (OutputTarget) and
// picks the way of putting the new content there (PutInPlace):
//
// - a descriptor, a device or a pipe: directly;
// - a new file: replace (a temporary file renamed to a name nobody took);
// - a regular file of one link that the new file can be made the same as,
//   in a folder we may write: replace;
// - any other regular file (other links, a folder not ours to write, an
//   append-only folder, attributes a new file cannot be given): in place.
//
// A read-only file is refused, for root too. Memory that runs out is a
// failure with its reason; the earlier file stays.

#include "savefile/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "savefile/posix/Attributes.h"
#include "savefile/posix/Interruptions.h"
#include "savefile/posix/OutputTarget.h"
#include "savefile/posix/PutInPlace.h"
#include "savefile/posix/TempFile.h"
#include "text/PathText.h"

struct COutputFolder::CState {
    std::string strPath;  // as given
    CDescriptor folder;   // open for reading; not open when it could not be
    std::string strFolder;
    bool bDescriptorFolder = false;
};

namespace {

class CSaver {
public:
    CSaver(const COutputPieces& pieces, std::string& strError)
        : m_put(m_target, pieces, m_interruptions, strError), m_strError(strError)
    {
    }

    bool Save(const std::string& path);
    bool SaveIn(const COutputFolder::CState& folder, const std::string& strName);

private:
    bool SaveFound();
    enum class Found { kWritten, kFailed, kRegular };
    Found WriteToDevice();
    bool WriteThroughOtherDescriptor();
    bool SaveRegular();

    COutputTarget m_target;
    CInterruptions m_interruptions;
    CPutInPlace m_put;
    std::string& m_strError;
};

bool CSaver::Save(const std::string& path)
{
    return FindOutputTarget(path, m_target, m_strError) && SaveFound();
}

bool CSaver::SaveIn(const COutputFolder::CState& folder, const std::string& strName)
{
    const std::string path = TextOf(PathOf(folder.strPath) / PathOf(strName));
    if (!folder.folder.IsOpen())
        return Save(path);
    switch (FindOutputTargetIn(folder.folder.Get(), folder.strFolder, folder.bDescriptorFolder, strName, m_target,
                               m_strError)) {
    case FoundInFolder::kFound: return SaveFound();
    case FoundInFolder::kFailed: return false;
    case FoundInFolder::kWalk: break;
    }
    return Save(path);
}

bool CSaver::SaveFound()
{
    if (m_target.bDescriptor) {
        return m_target.nOwnDescriptor >= 0 ? m_put.WriteThroughOwnDescriptor(m_target.nOwnDescriptor)
                                            : WriteThroughOtherDescriptor();
    }
    if (!m_target.bExists) {
        if (IsAppendOnlyFolder(m_target.folder.Get()))
            return m_put.Fail("the folder is append-only, where a half-written file could not be removed: "
                              "cannot save in " + m_target.strFolder,
                              0);
        return m_put.Replace() == CPutInPlace::Outcome::kDone;
    }
    if (!S_ISREG(m_target.earlier.st_mode)) {
        const Found found = WriteToDevice();
        if (found != Found::kRegular)
            return found == Found::kWritten;
    }
    return SaveRegular();
}

bool CSaver::SaveRegular()
{
    // A read-only file is not replaced behind its back, whoever asks.
    if ((m_target.earlier.st_mode & 0222) == 0)
        return m_put.Fail("cannot write", EACCES);
    if (::faccessat(m_target.folder.Get(), m_target.strName.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
        return m_put.Fail("cannot write", errno);

    // Replace by rename where that keeps everything the file was; a sticky
    // folder lets only the file's owner (or the folder's) rename over it.
    bool bReplace = m_target.earlier.st_nlink == 1 && !IsAppendOnlyFolder(m_target.folder.Get());
    if (bReplace) {
        struct stat folder;
        if (::fstat(m_target.folder.Get(), &folder) != 0)
            return m_put.Fail("cannot look at the folder", errno);
        if ((folder.st_mode & S_ISVTX) && ::geteuid() != 0 && m_target.earlier.st_uid != ::geteuid()
            && folder.st_uid != ::geteuid())
            bReplace = false;
    }
    if (bReplace) {
        const CPutInPlace::Outcome outcome = m_put.Replace();
        if (outcome != CPutInPlace::Outcome::kRewriteInPlace)
            return outcome == CPutInPlace::Outcome::kDone;
    }
    return m_put.RewriteInPlace();
}

// Another process's descriptor, opened anew: a regular file is appended to.
// A pipe without a reader fails at once, as a named one does, rather than
// blocking the open until somebody reads.
bool CSaver::WriteThroughOtherDescriptor()
{
    struct stat st;
    const bool bRegular = ::stat(m_target.strOtherDescriptor.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    CDescriptor fd(::open(m_target.strOtherDescriptor.c_str(),
                          O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (bRegular ? O_APPEND : 0)));
    if (!fd.IsOpen())
        return m_put.Fail("cannot open", errno);
    ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    return m_put.WriteDirectly(fd);
}

// A device or a pipe by name, never truncated. What is opened must be what
// was looked at: a regular file put there meanwhile goes the safe way. A pipe
// without a reader fails at once rather than blocking the open.
CSaver::Found CSaver::WriteToDevice()
{
    CDescriptor fd(::openat(m_target.folder.Get(), m_target.strName.c_str(),
                            O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (!fd.IsOpen())
        return m_put.Fail("cannot open", errno), Found::kFailed;
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0)
        return m_put.Fail("cannot look at the file", errno), Found::kFailed;
    if (!SameFile(st, m_target.earlier)) {
        if (!S_ISREG(st.st_mode))
            return m_put.Fail("the file was replaced while it was opened", 0), Found::kFailed;
        m_target.earlier = st;
        return Found::kRegular;
    }
    ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    return m_put.WriteDirectly(fd) ? Found::kWritten : Found::kFailed;
}

}  // namespace

COutputFolder::COutputFolder() : m_pState(std::make_unique<CState>()) {}
COutputFolder::~COutputFolder() = default;

bool COutputFolder::Open(const std::string& path, std::string& strError)
{
    strError.clear();
    try {
        m_pState->strPath = path;
        return FindOutputFolder(path, m_pState->folder, m_pState->strFolder, m_pState->bDescriptorFolder, strError);
    } catch (const std::bad_alloc&) {
        strError = "out of memory";
        return false;
    }
}

bool SaveOutputFile(COutputFolder& folder, const std::string& strName, const COutputPieces& pieces,
                    std::string& strError)
{
    strError.clear();
    try {
        return CSaver(pieces, strError).SaveIn(*folder.m_pState, strName);
    } catch (const std::bad_alloc&) {
        strError = "out of memory";
        return false;
    }
}

bool SaveOutputFile(const std::string& path, const COutputPieces& pieces, std::string& strError)
{
    strError.clear();
    try {
        return CSaver(pieces, strError).Save(path);
    } catch (const std::bad_alloc&) {
        strError = "out of memory";
        return false;
    }
}
