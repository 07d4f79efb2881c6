// Replace, in place, directly: the three ways of putting the new content at
// the output's name, every call relative to the folder opened once.

#include "savefile/posix/PutInPlace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "savefile/EarlierContent.h"
#include "savefile/posix/Attributes.h"
#include "text/SystemError.h"

namespace {

// The output file as EarlierContent reads and writes it.
class CPosixFileContent : public IFileContent {
public:
    explicit CPosixFileContent(int fd) : m_fd(fd) {}
    explicit CPosixFileContent(CDescriptor owned) : m_owned(std::move(owned)) { m_fd = m_owned.Get(); }

    bool ReadAt(std::uint64_t nOffset, char* p, std::size_t nSize, std::size_t& nRead, unsigned long& nError) override
    {
        for (;;) {
            const ssize_t n = ::pread(m_fd, p, nSize, static_cast<off_t>(nOffset));
            if (n >= 0) {
                nRead = static_cast<std::size_t>(n);
                return true;
            }
            if (errno != EINTR)
                return (nError = static_cast<unsigned long>(errno)), false;
        }
    }
    bool WriteAt(std::uint64_t nOffset, std::string_view data, unsigned long& nError) override
    {
        off_t nReached = 0;
        int nErrno = 0;
        if (WriteAll(m_fd, data, static_cast<off_t>(nOffset), true, nReached, nErrno))
            return true;
        nError = static_cast<unsigned long>(nErrno);
        return false;
    }
    bool GetSize(std::uint64_t& nSize, unsigned long& nError) override
    {
        struct stat st;
        if (::fstat(m_fd, &st) != 0)
            return (nError = static_cast<unsigned long>(errno)), false;
        nSize = static_cast<std::uint64_t>(st.st_size);
        return true;
    }
    bool Truncate(std::uint64_t nSize, unsigned long& nError) override
    {
        return ::ftruncate(m_fd, static_cast<off_t>(nSize)) == 0
            || ((nError = static_cast<unsigned long>(errno)), false);
    }
    bool Sync(unsigned long& nError) override
    {
        return ::fsync(m_fd) == 0 || ((nError = static_cast<unsigned long>(errno)), false);
    }

private:
    CDescriptor m_owned;
    int m_fd = -1;
};

// A large earlier content goes to an unnamed file in TMPDIR (or /tmp).
std::unique_ptr<IFileContent> MakeAside(std::string& strWhere, unsigned long& nError)
{
    const char* pszTmp = std::getenv("TMPDIR");
    strWhere = pszTmp && *pszTmp ? pszTmp : "/tmp";
    CDescriptor fd(::open(strWhere.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (!fd.IsOpen()) {
        // Without O_TMPFILE: a name, removed at once.
        char szName[] = "/.routemill-XXXXXX";
        std::string name = strWhere + szName;
        fd.Reset(::mkostemp(name.data(), O_CLOEXEC));
        if (fd.IsOpen() && ::unlink(name.c_str()) != 0) {
            nError = static_cast<unsigned long>(errno);
            strWhere += ": could not remove the temporary file " + name;
            return nullptr;
        }
    }
    if (!fd.IsOpen()) {
        nError = static_cast<unsigned long>(errno);
        return nullptr;
    }
    return std::make_unique<CPosixFileContent>(std::move(fd));
}

// An exclusive lock on the whole file for as long as fd is open (an open
// file description's lock, else flock's), waiting for another writer's. A
// file system that keeps no locks is written unlocked, as before.
bool LockForRewriting(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    int nResult;
    do
        nResult = ::fcntl(fd, F_OFD_SETLKW, &lock);
    while (nResult != 0 && errno == EINTR);
    if (nResult == 0)
        return true;
    if (errno != EINVAL && errno != ENOLCK && errno != EOPNOTSUPP)
        return false;
    do
        nResult = ::flock(fd, LOCK_EX);
    while (nResult != 0 && errno == EINTR);
    return nResult == 0 || errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL;
}

}  // namespace

CPutInPlace::CPutInPlace(const COutputTarget& target, const COutputPieces& pieces, CInterruptions& interruptions,
                         std::string& strError)
    : m_target(target), m_pieces(pieces), m_interruptions(interruptions), m_strError(strError)
{
}

bool CPutInPlace::Fail(const std::string& strWhat, int nErrno)
{
    // The cause first: a line cut short for want of room keeps it. A late
    // failure keeps its own start, which says the new file is in place.
    if (nErrno == 0)
        m_strError = strWhat;
    else if (strWhat.starts_with(kLateFailure))
        m_strError = strWhat + ": " + SystemErrorText(nErrno);
    else
        m_strError = SystemErrorText(nErrno) + ": " + strWhat;
    return false;
}

// A second failure, said after the first one.
bool CPutInPlace::AddFailure(const std::string& strWhat, int nErrno)
{
    const std::string strFirst = m_strError;
    Fail(strWhat, nErrno);
    if (!strFirst.empty())
        m_strError = strFirst + "; " + m_strError;
    return false;
}

// Writes the pieces in turn: at the end of a descriptor, or from the start
// of the file with positioned writes. Between pieces, a signal waiting while
// signals are blocked (a rewrite in place) stops the writing.
bool CPutInPlace::WriteContent(int fd, bool bPositioned)
{
    int nErrno = 0;
    m_nWritten = 0;
    m_nReached = 0;
    while (m_pieces(m_strPiece)) {
        if (m_interruptions.Pending())
            return Fail("interrupted", 0);
        off_t nReached = 0;
        const bool bOk = WriteAll(fd, m_strPiece, m_nWritten, bPositioned, nReached, nErrno);
        m_nReached = std::max(m_nReached, nReached);
        if (!bOk)
            return Fail("cannot write", nErrno);
        m_nWritten += static_cast<off_t>(m_strPiece.size());
    }
    return true;
}

bool CPutInPlace::WriteThroughOwnDescriptor(int fd)
{
    std::fflush(nullptr);
    return WriteContent(fd, false);
}

bool CPutInPlace::WriteDirectly(CDescriptor& fd)
{
    if (!WriteContent(fd.Get(), false))
        return false;
    const int nErrno = fd.Close();
    return nErrno == 0 || Fail("cannot write", nErrno);
}

CPutInPlace::Outcome CPutInPlace::Replace()
{
    const int nFolder = m_target.folder.Get();
    CTempFile temp(m_interruptions, nFolder, m_target.strFolder);
    // A new file is made with the mode the folder and umask give it, as any
    // program's would be; one that replaces another starts at the owner's
    // bits alone.
    int nErrno = 0;
    if (!temp.Create(m_target.bExists ? 0600 : 0666, nErrno)) {
        if (m_target.bExists && (nErrno == EACCES || nErrno == EPERM))
            return Outcome::kRewriteInPlace;  // a folder we may not write
        Fail("cannot save in " + m_target.strFolder, nErrno);
        return Outcome::kFailed;
    }
    if (m_target.bExists) {
        CDescriptor earlier(::openat(nFolder, m_target.strName.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st;
        const bool bSame = earlier.IsOpen() && ::fstat(earlier.Get(), &st) == 0 && SameFile(st, m_target.earlier);
        if (!bSame || !GiveEarlierAttributes(temp.Get(), earlier.Get(), m_target.earlier))
            return RemoveTemp(temp) ? Outcome::kRewriteInPlace : Outcome::kFailed;
    }

    bool bOk = WriteContent(temp.Get(), false);
    if (bOk && m_target.bExists && !GiveEarlierMode(temp.Get(), m_target.earlier))
        bOk = Fail("cannot give the new file the mode of the earlier one", 0);
    if (bOk && ::fsync(temp.Get()) != 0)
        bOk = Fail("cannot write", errno);
    if (bOk && (nErrno = temp.Close()) != 0)
        bOk = Fail("cannot write", nErrno);
    bOk = bOk && (m_target.bExists ? ReplaceEarlier(temp) : PutNewFile(temp));
    if (!bOk) {
        RemoveTemp(temp);
        return Outcome::kFailed;
    }
    if (!SyncFolder(nFolder, nErrno)) {
        Fail("the new file is in place, but its folder could not be synced", nErrno);
        return Outcome::kFailed;
    }
    return Outcome::kDone;
}

// A new file takes the name only while nobody has it: a file another program
// saved there meanwhile stays.
bool CPutInPlace::PutNewFile(CTempFile& temp)
{
    const int nFolder = m_target.folder.Get();
    const std::string strTaken =
        "another program created " + m_target.Path() + " while the plan was written; it was not replaced";
    if (::renameat2(nFolder, temp.Name().c_str(), nFolder, m_target.strName.c_str(), RENAME_NOREPLACE) == 0) {
        temp.Keep();
        return true;
    }
    if (errno == EEXIST)
        return Fail(strTaken, 0);
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return Fail("cannot save as " + m_target.Path(), errno);
    // A file system without that kind of rename: a second link, which fails
    // when the name is taken, then the temporary name goes.
    if (::linkat(nFolder, temp.Name().c_str(), nFolder, m_target.strName.c_str(), 0) != 0)
        return errno == EEXIST ? Fail(strTaken, 0)
                               : Fail("cannot save as " + m_target.Path(), errno);
    std::string strReason;
    if (!temp.Remove(strReason))
        return Fail("the new file is in place, but " + strReason, 0);
    return true;
}

// The earlier file is replaced only while the name still names it.
bool CPutInPlace::ReplaceEarlier(CTempFile& temp)
{
    if (!StillTheSameName())
        return false;
    const int nFolder = m_target.folder.Get();
    if (::renameat(nFolder, temp.Name().c_str(), nFolder, m_target.strName.c_str()) != 0)
        return Fail("cannot save as " + m_target.Path(), errno);
    temp.Keep();
    return true;
}

bool CPutInPlace::RemoveTemp(CTempFile& temp)
{
    std::string strReason;
    return temp.Remove(strReason) || AddFailure(strReason, 0);
}

// The name still names the file that was looked at: nobody put another file
// there while the new one was written.
bool CPutInPlace::StillTheSameName()
{
    struct stat now;
    if (::fstatat(m_target.folder.Get(), m_target.strName.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Fail("another program removed the file while the plan was written; nothing was replaced", 0)
                               : Fail("cannot look at the file", errno);
    if (!SameFile(now, m_target.earlier))
        return Fail("another file took its place while the plan was written; nothing was replaced", 0);
    return true;
}

bool CPutInPlace::RewriteInPlace()
{
    CDescriptor fd(::openat(m_target.folder.Get(), m_target.strName.c_str(),
                            O_RDWR | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK));
    if (!fd.IsOpen())
        return Fail("cannot open", errno);
    // Another conversion rewriting the same file waits until this one has
    // truncated and synced (and this one for it): the earlier content kept
    // aside is always one whole file, and two writers never interleave.
    if (!LockForRewriting(fd.Get()))
        return Fail("cannot lock the file", errno);
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0)
        return Fail("cannot look at the file", errno);
    if (!SameFile(st, m_target.earlier) || !S_ISREG(st.st_mode))
        return Fail("the file was replaced while it was opened", 0);
    CPosixFileContent file(fd.Get());
    CEarlierContent earlier(MakeAside);
    if (!earlier.Keep(file, static_cast<std::uint64_t>(st.st_size)))
        return Fail(earlier.What(), static_cast<int>(earlier.Error()));

    // From here until the earlier content is back or the new one complete,
    // signals wait; one that arrives stops the rewrite at the next piece.
    // Memory that runs out on the way is a failure like any other: the
    // earlier content goes back first.
    m_interruptions.Block();
    bool bOk = false;
    bool bNoMemory = false;
    m_nReached = 0;
    try {
        bOk = WriteContent(fd.Get(), true);
        if (bOk && m_interruptions.Pending())
            bOk = Fail("interrupted", 0);
        if (bOk && ::ftruncate(fd.Get(), m_nWritten) != 0)
            bOk = Fail("cannot write", errno);
        if (bOk && ::fsync(fd.Get()) != 0)
            bOk = Fail("cannot write", errno);
    } catch (const std::bad_alloc&) {
        bOk = false;
        bNoMemory = true;
    }
    if (bNoMemory)
        m_strError = "out of memory";  // short enough to need no allocation
    try {
        if (!bOk && !earlier.Restore(file, static_cast<std::uint64_t>(m_nReached)))
            AddFailure(earlier.What(), static_cast<int>(earlier.Error()));
    } catch (const std::bad_alloc&) {
        m_strError = "out of memory";
    }
    int nErrno = 0;
    if ((nErrno = fd.Close()) != 0 && bOk)
        bOk = Fail("the new file is in place, but it could not be closed", nErrno);
    m_interruptions.Unblock();
    return bOk;
}
