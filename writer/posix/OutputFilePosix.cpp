// SaveOutputFile on POSIX: three ways of putting the new content in place.
//
// - Replace: a temporary file beside the target (".routemill-" and a random
//   suffix), given the earlier file's owner, group, mode and extended
//   attributes, synced, then renamed over the name, and the folder synced.
//   Everything happens relative to the folder, opened once; just before the
//   rename the name must still name the file that was looked at. Used for a
//   new file and for a regular file of one link that the new file can be made
//   the same as, in a folder we may write.
// - In place: otherwise (other links to the file, a folder not ours to write,
//   attributes the new file cannot be given). The earlier content is kept
//   aside (in memory, or in an unlinked temporary file when large), the file
//   is rewritten, truncated and synced; on any failure, and when a signal
//   arrives meanwhile, the earlier content is written back first. A crash or
//   SIGKILL in the middle can leave the file partly written: only this mode
//   cannot keep the promise across a crash.
// - Directly: a device, a pipe or a descriptor has no earlier content to keep.

#include "writer/OutputFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>
#include <utility>

#include "model/SystemError.h"
#include "writer/posix/FileAttributes.h"
#include "writer/posix/OutputPath.h"
#include "writer/posix/TempFileSignals.h"

namespace {

// The earlier content of a file rewritten in place is kept in memory up to
// this size, beyond it in an unlinked temporary file.
constexpr off_t kMemoryBackupLimit = 32 * 1024 * 1024;


class CDescriptor {
public:
    explicit CDescriptor(int fd = -1) : m_fd(fd) {}
    ~CDescriptor() { Close(); }
    CDescriptor(const CDescriptor&) = delete;
    CDescriptor& operator=(const CDescriptor&) = delete;

    int Get() const { return m_fd; }
    void Reset(int fd)
    {
        Close();
        m_fd = fd;
    }
    // 0, or the errno of a failed close.
    int Close()
    {
        const int fd = std::exchange(m_fd, -1);
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    int m_fd;
};

bool WriteAll(int fd, std::string_view data, off_t offset, bool bPositioned, int& nErrno)
{
    while (!data.empty()) {
        const ssize_t n = bPositioned ? ::pwrite(fd, data.data(), data.size(), offset) : ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            nErrno = n == 0 ? EIO : errno;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
        offset += n;
    }
    return true;
}

std::string RandomSuffix()
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[10];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        std::random_device device;
        for (unsigned char& byte : bytes)
            byte = static_cast<unsigned char>(device());
    }
    std::string suffix;
    for (unsigned char byte : bytes)
        suffix += kAlphabet[byte % (sizeof kAlphabet - 1)];
    return suffix;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// File systems that cannot sync a folder (some network and FUSE file
// systems) say so with EINVAL or ENOTSUP: there is nothing more to make durable.
bool SyncFolder(int nFolder, int& nErrno)
{
    if (::fsync(nFolder) == 0 || errno == EINVAL || errno == ENOTSUP)
        return true;
    nErrno = errno;
    return false;
}

class CSaver {
public:
    CSaver(const COutputPieces& pieces, std::string& strError) : m_pieces(pieces), m_strError(strError) {}

    bool Save(const std::string& path);

private:
    enum class Outcome { kDone, kFailed, kInPlace };

    bool Fail(const std::string& strWhat, int nErrno);
    bool AddFailure(const std::string& strWhat, int nErrno);
    bool WriteContent(int fd, bool bPositioned);
    bool WriteAndClose(CDescriptor& fd);
    bool WriteThroughDescriptor();
    bool WriteToDevice();
    Outcome Replace();
    bool CreateTemp(int& nErrno);
    bool RemoveTemp();
    bool StillTheSameName();
    bool RewriteInPlace();
    bool KeepEarlierContent(int fd);
    bool RestoreEarlierContent(int fd);

    const COutputPieces& m_pieces;
    std::string m_strPiece;
    off_t m_nWritten = 0;
    std::string& m_strError;
    COutputTarget m_target;
    CTempFileSignals m_signals;
    CDescriptor m_folder;
    bool m_bExists = false;
    struct stat m_earlier {};
    CDescriptor m_temp;
    std::string m_strTempName;
    std::string m_strBackup;  // the earlier content, in memory
    CDescriptor m_backup;     // or in an unlinked temporary file
    off_t m_nBackupSize = 0;
};

bool CSaver::Fail(const std::string& strWhat, int nErrno)
{
    m_strError = nErrno ? strWhat + ": " + SystemErrorText(nErrno) : strWhat;
    return false;
}

// A second failure, said after the first one.
bool CSaver::AddFailure(const std::string& strWhat, int nErrno)
{
    const std::string strFirst = m_strError;
    Fail(strWhat, nErrno);
    if (!strFirst.empty())
        m_strError = strFirst + "; " + m_strError;
    return false;
}

bool CSaver::Save(const std::string& path)
{
    if (!ResolveOutputPath(path, m_target, m_strError))
        return false;
    if (m_target.bDescriptor)
        return WriteThroughDescriptor();

    m_folder.Reset(::open(m_target.strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (m_folder.Get() < 0)
        return Fail("cannot open the folder " + m_target.strFolder, errno);
    m_bExists = ::fstatat(m_folder.Get(), m_target.strName.c_str(), &m_earlier, AT_SYMLINK_NOFOLLOW) == 0;
    if (!m_bExists && errno != ENOENT)
        return Fail("cannot look at the file", errno);
    if (m_bExists && S_ISLNK(m_earlier.st_mode))
        return Fail("the file was replaced by a link while it was looked at", 0);
    if (m_bExists && S_ISDIR(m_earlier.st_mode))
        return Fail("cannot write", EISDIR);
    if (m_bExists && !S_ISREG(m_earlier.st_mode))
        return WriteToDevice();

    // A file we may not write is not replaced behind its back.
    if (m_bExists && ::faccessat(m_folder.Get(), m_target.strName.c_str(), W_OK, AT_EACCESS) != 0)
        return Fail("cannot write", errno);

    // Replace by rename where that keeps everything the file was; a sticky
    // folder lets only the file's owner (or the folder's) rename over it.
    bool bReplace = !m_bExists || m_earlier.st_nlink == 1;
    if (bReplace && m_bExists) {
        struct stat folder;
        if (::fstat(m_folder.Get(), &folder) != 0)
            return Fail("cannot look at the folder", errno);
        if ((folder.st_mode & S_ISVTX) && ::geteuid() != 0 && m_earlier.st_uid != ::geteuid()
            && folder.st_uid != ::geteuid())
            bReplace = false;
    }
    if (bReplace) {
        const Outcome outcome = Replace();
        if (outcome != Outcome::kInPlace)
            return outcome == Outcome::kDone;
    }
    return RewriteInPlace();
}

// Through a descriptor as the user redirected it: into a pipe or a terminal,
// after what a file opened for appending holds, at the offset of one opened
// for writing. Never renamed over, never truncated.
bool CSaver::WriteThroughDescriptor()
{
    if (m_target.nOwnDescriptor >= 0) {
        // What the program printed before comes first.
        std::fflush(nullptr);
        return WriteContent(m_target.nOwnDescriptor, false);
    }
    // Another process's descriptor, opened anew: a regular file is appended to.
    struct stat st;
    const bool bRegular = ::stat(m_target.strOtherDescriptor.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    CDescriptor fd(::open(m_target.strOtherDescriptor.c_str(),
                          O_WRONLY | O_CLOEXEC | O_NOCTTY | (bRegular ? O_APPEND : 0)));
    if (fd.Get() < 0)
        return Fail("cannot open", errno);
    return WriteAndClose(fd);
}

// A device or a pipe by name. A pipe without a reader fails at once rather
// than blocking the open.
bool CSaver::WriteToDevice()
{
    CDescriptor fd(::openat(m_folder.Get(), m_target.strName.c_str(),
                            O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (fd.Get() < 0)
        return Fail("cannot open", errno);
    ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    return WriteAndClose(fd);
}

// Writes the pieces in turn: at the end of a descriptor, or from the start
// of the file with positioned writes. Between pieces, a signal waiting while
// signals are blocked (a rewrite in place) stops the writing.
bool CSaver::WriteContent(int fd, bool bPositioned)
{
    int nErrno = 0;
    m_nWritten = 0;
    while (m_pieces(m_strPiece)) {
        if (m_signals.Pending())
            return Fail("interrupted", 0);
        if (!WriteAll(fd, m_strPiece, m_nWritten, bPositioned, nErrno))
            return Fail("cannot write", nErrno);
        m_nWritten += static_cast<off_t>(m_strPiece.size());
    }
    return true;
}

// Writes the content to fd, then closes it: a close that fails is a write
// that failed.
bool CSaver::WriteAndClose(CDescriptor& fd)
{
    if (!WriteContent(fd.Get(), false))
        return false;
    const int nErrno = fd.Close();
    return nErrno == 0 || Fail("cannot write", nErrno);
}

CSaver::Outcome CSaver::Replace()
{
    int nErrno = 0;
    if (!CreateTemp(nErrno)) {
        if (m_bExists && (nErrno == EACCES || nErrno == EPERM))
            return Outcome::kInPlace;  // a folder we may not write
        Fail("cannot create a temporary file in " + m_target.strFolder, nErrno);
        return Outcome::kFailed;
    }
    if (m_bExists && !GiveEarlierAttributes(m_temp.Get(), m_target.Path(), m_earlier))
        return RemoveTemp() ? Outcome::kInPlace : Outcome::kFailed;

    bool bOk = WriteContent(m_temp.Get(), false);
    if (bOk && ::fsync(m_temp.Get()) != 0)
        bOk = Fail("cannot write", errno);
    if (bOk && (nErrno = m_temp.Close()) != 0)
        bOk = Fail("cannot write", nErrno);
    bOk = bOk && StillTheSameName();
    if (bOk && ::renameat(m_folder.Get(), m_strTempName.c_str(), m_folder.Get(), m_target.strName.c_str()) != 0)
        bOk = Fail("cannot rename the temporary file to " + m_target.Path(), errno);
    if (!bOk) {
        RemoveTemp();
        return Outcome::kFailed;
    }
    m_signals.Disarm();
    if (!SyncFolder(m_folder.Get(), nErrno)) {
        Fail("the new file is in place, but its folder could not be synced", nErrno);
        return Outcome::kFailed;
    }
    return Outcome::kDone;
}

// A new file beside the target; open() gives it the umask's permissions.
// Signals wait from before it exists until the handler knows it is ours.
bool CSaver::CreateTemp(int& nErrno)
{
    for (int nTry = 0; nTry < 100; ++nTry) {
        m_strTempName = ".routemill-" + RandomSuffix();
        m_signals.Block();
        m_temp.Reset(::openat(m_folder.Get(), m_strTempName.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
        nErrno = errno;
        if (m_temp.Get() >= 0)
            m_signals.Arm(m_folder.Get(), m_target.strFolder, m_strTempName);
        m_signals.Unblock();
        if (m_temp.Get() >= 0)
            return true;
        if (nErrno != EEXIST)
            return false;
    }
    return false;
}

// Closes and removes the temporary file; false, with the reason, when it
// could not be removed.
bool CSaver::RemoveTemp()
{
    m_temp.Close();
    m_signals.Block();
    const bool bRemoved = ::unlinkat(m_folder.Get(), m_strTempName.c_str(), 0) == 0 || errno == ENOENT;
    const int nErrno = errno;
    m_signals.Disarm();
    m_signals.Unblock();
    const std::string folder = m_target.strFolder == "/" ? "" : m_target.strFolder;
    return bRemoved || AddFailure("could not remove the temporary file " + folder + "/" + m_strTempName, nErrno);
}

// The name still names the file that was looked at (or still nothing):
// nobody put another file there while the new one was written.
bool CSaver::StillTheSameName()
{
    struct stat now;
    const bool bExists = ::fstatat(m_folder.Get(), m_target.strName.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
    if (!bExists && errno != ENOENT)
        return Fail("cannot look at the file", errno);
    if (bExists != m_bExists || (bExists && !SameFile(now, m_earlier)))
        return Fail("another file took its place while the plan was written; nothing was replaced", 0);
    return true;
}

bool CSaver::RewriteInPlace()
{
    CDescriptor fd(::openat(m_folder.Get(), m_target.strName.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW));
    if (fd.Get() < 0)
        return Fail("cannot open", errno);
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0)
        return Fail("cannot look at the file", errno);
    if (!SameFile(st, m_earlier) || !S_ISREG(st.st_mode))
        return Fail("the file was replaced while it was opened", 0);
    m_earlier = st;
    if (!KeepEarlierContent(fd.Get()))
        return false;

    // From here until the earlier content is back or the new one complete,
    // signals wait; one that arrives stops the rewrite at the next piece.
    m_signals.Block();
    int nErrno = 0;
    bool bOk = WriteContent(fd.Get(), true);
    if (bOk && m_signals.Pending())
        bOk = Fail("interrupted", 0);
    if (bOk && ::ftruncate(fd.Get(), m_nWritten) != 0)
        bOk = Fail("cannot write", errno);
    if (bOk && ::fsync(fd.Get()) != 0)
        bOk = Fail("cannot write", errno);
    if (!bOk)
        RestoreEarlierContent(fd.Get());
    if ((nErrno = fd.Close()) != 0 && bOk)
        bOk = Fail("the new file is in place, but it could not be closed", nErrno);
    m_signals.Unblock();
    return bOk;
}

bool CSaver::KeepEarlierContent(int fd)
{
    if (m_earlier.st_size > kMemoryBackupLimit) {
        const char* pszTmp = std::getenv("TMPDIR");
        const std::string folder = pszTmp && *pszTmp ? pszTmp : "/tmp";
        m_backup.Reset(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
        if (m_backup.Get() < 0) {
            const std::string name = folder + "/.routemill-" + RandomSuffix();
            m_backup.Reset(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
            if (m_backup.Get() >= 0 && ::unlink(name.c_str()) != 0) {
                const int nErrno = errno;
                m_backup.Close();
                return Fail("cannot keep the earlier content aside: could not remove the temporary file " + name,
                            nErrno);
            }
        }
        if (m_backup.Get() < 0)
            return Fail("cannot keep the earlier content in " + folder, errno);
    } else {
        m_strBackup.reserve(static_cast<std::size_t>(m_earlier.st_size));
    }
    char chunk[64 * 1024];
    m_nBackupSize = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, chunk, sizeof chunk, m_nBackupSize);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail("cannot read the earlier content", errno);
        if (n == 0)
            return true;
        int nErrno = 0;
        if (m_backup.Get() >= 0) {
            if (!WriteAll(m_backup.Get(), std::string_view(chunk, static_cast<std::size_t>(n)), m_nBackupSize, true,
                          nErrno))
                return Fail("cannot keep the earlier content", nErrno);
        } else {
            m_strBackup.append(chunk, static_cast<std::size_t>(n));
        }
        m_nBackupSize += n;
    }
}

// Writes the earlier content back over a file rewritten in place.
bool CSaver::RestoreEarlierContent(int fd)
{
    int nErrno = 0;
    if (m_backup.Get() < 0) {
        WriteAll(fd, m_strBackup, 0, true, nErrno);
    } else {
        char chunk[64 * 1024];
        for (off_t offset = 0; offset < m_nBackupSize && nErrno == 0;) {
            const ssize_t n = ::pread(m_backup.Get(), chunk, sizeof chunk, offset);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                nErrno = n < 0 ? errno : EIO;
            else if (WriteAll(fd, std::string_view(chunk, static_cast<std::size_t>(n)), offset, true, nErrno))
                offset += n;
        }
    }
    if (nErrno == 0 && ::ftruncate(fd, m_nBackupSize) != 0)
        nErrno = errno;
    if (nErrno == 0 && ::fsync(fd) != 0)
        nErrno = errno;
    return nErrno == 0 || AddFailure("the earlier content could not be written back", nErrno);
}

}  // namespace

bool SaveOutputFile(const std::string& path, const COutputPieces& pieces, std::string& strError)
{
    strError.clear();
    return CSaver(pieces, strError).Save(path);
}
