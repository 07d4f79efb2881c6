// COutputFile on POSIX. A Windows version would sit beside this file
// (ReplaceFileW for a file with an earlier version, MoveFileExW with
// MOVEFILE_WRITE_THROUGH for a new one) behind the same header.

#include "writer/OutputFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <streambuf>
#include <string_view>
#include <system_error>

namespace {

// ---------------------------------------------------------------------------
// Signals. The handler may run on any thread of the process, so what it reads
// is lock-free atomic or written before it is armed.

constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kIgnoredSignals[] = {SIGXFSZ, SIGPIPE};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

char g_szTempPath[4352];          // the temporary file to remove
char g_szCleanupFailed[4480];     // what to say when it cannot be removed
std::size_t g_nCleanupFailedLength = 0;
std::atomic<bool> g_bTempArmed{false};   // g_szTempPath names our temporary file
std::atomic<bool> g_bHolding{false};     // a rewrite in place: hold the signal
std::atomic<int> g_nPendingSignal{0};    // held signal, delivered when released
struct sigaction g_previousTerminating[std::size(kTerminatingSignals)];
bool g_bInstalled[std::size(kTerminatingSignals)];

void RemoveTempFromHandler()
{
    if (!g_bTempArmed.exchange(false))
        return;
    if (::unlink(g_szTempPath) != 0 && errno != ENOENT) {
        [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, g_szCleanupFailed, g_nCleanupFailedLength);
    }
}

extern "C" void OnTerminatingSignal(int nSignal)
{
    const int nSavedErrno = errno;
    if (g_bHolding.load()) {
        g_nPendingSignal.store(nSignal);
        errno = nSavedErrno;
        return;
    }
    RemoveTempFromHandler();
    // Then whatever the signal did before: end the program, as a rule.
    for (std::size_t i = 0; i < std::size(kTerminatingSignals); ++i) {
        if (kTerminatingSignals[i] == nSignal && g_bInstalled[i]) {
            ::sigaction(nSignal, &g_previousTerminating[i], nullptr);
            g_bInstalled[i] = false;
        }
    }
    ::raise(nSignal);
    errno = nSavedErrno;
}

// Signals arriving between Hold and Release wait; a held one is delivered
// (temporary file removed first) on Release.
void HoldSignals()
{
    g_bHolding.store(true);
}

void ReleaseSignals()
{
    g_bHolding.store(false);
    if (const int nSignal = g_nPendingSignal.exchange(0))
        OnTerminatingSignal(nSignal);
}

// Installs the handlers for one output file and puts back what was there.
class CSignalGuard {
public:
    CSignalGuard()
    {
        g_nPendingSignal.store(0);
        struct sigaction action {};
        action.sa_handler = OnTerminatingSignal;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kTerminatingSignals); ++i) {
            struct sigaction current {};
            ::sigaction(kTerminatingSignals[i], nullptr, &current);
            if (current.sa_handler == SIG_IGN)
                continue;  // ignored by whoever started us (nohup): leave it so
            g_bInstalled[i] = ::sigaction(kTerminatingSignals[i], &action, &g_previousTerminating[i]) == 0;
        }
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        for (std::size_t i = 0; i < std::size(kIgnoredSignals); ++i)
            ::sigaction(kIgnoredSignals[i], &ignore, &m_previousIgnored[i]);
    }

    ~CSignalGuard()
    {
        // A signal held during a rewrite in place now does what it does.
        g_bTempArmed.store(false);
        ReleaseSignals();
        for (std::size_t i = 0; i < std::size(kIgnoredSignals); ++i)
            ::sigaction(kIgnoredSignals[i], &m_previousIgnored[i], nullptr);
        for (std::size_t i = 0; i < std::size(kTerminatingSignals); ++i) {
            if (g_bInstalled[i])
                ::sigaction(kTerminatingSignals[i], &g_previousTerminating[i], nullptr);
            g_bInstalled[i] = false;
        }
    }

    CSignalGuard(const CSignalGuard&) = delete;
    CSignalGuard& operator=(const CSignalGuard&) = delete;

private:
    struct sigaction m_previousIgnored[std::size(kIgnoredSignals)];
};

bool SignalPending()
{
    return g_nPendingSignal.load() != 0;
}

// Names the temporary file for the handler, before it exists.
bool PrepareTempPath(const std::string& path)
{
    if (path.size() >= sizeof g_szTempPath)
        return false;
    std::memcpy(g_szTempPath, path.c_str(), path.size() + 1);
    const std::string message = std::string(program_invocation_short_name)
        + ": could not remove the temporary file " + path + "\n";
    std::memcpy(g_szCleanupFailed, message.data(), message.size());
    g_nCleanupFailedLength = message.size();
    return true;
}

// ---------------------------------------------------------------------------
// Small helpers.

std::string SystemText(int nErrno)
{
    return std::system_category().message(nErrno);
}

std::string FolderOf(const std::string& absolutePath)
{
    const std::size_t slash = absolutePath.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : absolutePath.substr(0, slash);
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

bool WriteAll(int fd, const char* data, std::size_t size, off_t offset, bool bPositioned)
{
    while (size > 0) {
        const ssize_t n = bPositioned ? ::pwrite(fd, data, size, offset) : ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

// Follows the symbolic links of path to the file it names, which need not
// exist yet; its folder must. False, with nErrno, for any other error: a link
// that cannot be read, a loop, a folder that cannot be looked at.
bool ResolveOutputPath(const std::string& path, std::string& resolved, int& nErrno)
{
    namespace fs = std::filesystem;
    std::string current = path;
    for (int nHops = 0; nHops <= 40; ++nHops) {
        if (char* pszResolved = ::realpath(current.c_str(), nullptr)) {
            resolved = pszResolved;
            std::free(pszResolved);
            return true;
        }
        if (errno != ENOENT) {
            nErrno = errno;
            return false;
        }
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                nErrno = errno;
                return false;
            }
            // The file does not exist yet; its folder must.
            const fs::path currentPath(current);
            const std::string name = currentPath.filename().string();
            const std::string folder = currentPath.has_parent_path() ? currentPath.parent_path().string() : ".";
            if (name.empty()) {
                nErrno = ENOENT;
                return false;
            }
            char* pszFolder = ::realpath(folder.c_str(), nullptr);
            if (!pszFolder) {
                nErrno = errno;
                return false;
            }
            const std::string resolvedFolder = pszFolder;
            std::free(pszFolder);
            resolved = (resolvedFolder == "/" ? "" : resolvedFolder) + "/" + name;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            nErrno = ENOENT;  // something on the way went missing meanwhile
            return false;
        }
        // A link to a file that does not exist yet: follow it by hand.
        std::error_code error;
        const fs::path target = fs::read_symlink(current, error);
        if (error) {
            nErrno = error.value();
            return false;
        }
        current = target.is_absolute() ? target.string() : (fs::path(current).parent_path() / target).string();
    }
    nErrno = ELOOP;
    return false;
}

// A buffered stream buffer over a descriptor. Records the first error, and
// fails once a terminating signal is waiting, so that a rewrite in place
// stops early and puts the earlier content back.
class CFdOutputBuffer : public std::streambuf {
public:
    CFdOutputBuffer() { Reset(-1); }

    void Reset(int fd)
    {
        m_nFd = fd;
        m_nErrno = 0;
        m_nWritten = 0;
        setp(m_buffer, m_buffer + sizeof m_buffer);
    }

    // Forgets what is buffered and not yet written.
    void Discard() { setp(m_buffer, m_buffer + sizeof m_buffer); }

    int Errno() const { return m_nErrno; }
    off_t Written() const { return m_nWritten; }

protected:
    int_type overflow(int_type ch) override
    {
        if (sync() != 0)
            return traits_type::eof();
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }

    int sync() override
    {
        const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
        if (m_nErrno == 0 && SignalPending())
            m_nErrno = EINTR;
        if (m_nErrno == 0 && size > 0) {
            if (m_nFd < 0)
                m_nErrno = EBADF;
            else if (WriteAll(m_nFd, pbase(), size, 0, false))
                m_nWritten += static_cast<off_t>(size);
            else
                m_nErrno = errno;
        }
        setp(m_buffer, m_buffer + sizeof m_buffer);
        return m_nErrno == 0 ? 0 : -1;
    }

private:
    int m_nFd = -1;
    int m_nErrno = 0;
    off_t m_nWritten = 0;
    char m_buffer[64 * 1024];
};

// The earlier content of a file rewritten in place is kept in memory up to
// this size, beyond it in an unlinked temporary file.
constexpr off_t kMemoryBackupLimit = 32 * 1024 * 1024;

enum class Mode { kNone, kReplace, kInPlace, kDirect };

}  // namespace

class COutputFile::CImpl {
public:
    CImpl() : m_stream(&m_buffer) {}
    ~CImpl() { Abandon(); }

    bool Open(const std::string& path);
    bool Commit();
    void Abandon();

    std::ostream& Stream() { return m_stream; }
    const std::string& Error() const { return m_strError; }

private:
    bool Fail(std::string strWhat, int nErrno);
    bool AppendError(const std::string& strWhat, int nErrno);
    bool Prepare(const std::string& path);
    bool CreateTemp(int& nErrno);
    bool GiveEarlierIdentity();
    bool RemoveTemp();
    bool OpenInPlace();
    bool KeepEarlierContent();
    bool RestoreEarlierContent();
    bool SyncFolder();
    void CloseAll();

    std::string m_strError;
    Mode m_mode = Mode::kNone;
    int m_nFd = -1;
    std::string m_strTarget;  // the path with its links resolved
    std::string m_strTemp;
    bool m_bExists = false;
    struct stat m_earlier {};

    std::string m_strBackup;  // the earlier content, in memory
    int m_nBackupFd = -1;     // or in an unlinked temporary file
    off_t m_nBackupSize = 0;

    CFdOutputBuffer m_buffer;
    std::ostream m_stream;
    std::unique_ptr<CSignalGuard> m_pSignals;
};

bool COutputFile::CImpl::Fail(std::string strWhat, int nErrno)
{
    m_strError = nErrno ? strWhat + ": " + SystemText(nErrno) : std::move(strWhat);
    return false;
}

// A second failure, said after the first one.
bool COutputFile::CImpl::AppendError(const std::string& strWhat, int nErrno)
{
    const std::string strFirst = m_strError;
    Fail(strWhat, nErrno);
    if (!strFirst.empty())
        m_strError = strFirst + "; " + m_strError;
    return false;
}

bool COutputFile::CImpl::Open(const std::string& path)
{
    Abandon();
    m_strError.clear();
    m_stream.clear();
    if (Prepare(path))
        return true;
    CloseAll();
    m_pSignals.reset();
    return false;
}

// Chooses how the new content is put in place and opens what it is written to.
bool COutputFile::CImpl::Prepare(const std::string& path)
{
    if (path.empty())
        return Fail("no output file given", 0);

    int nErrno = 0;
    if (!ResolveOutputPath(path, m_strTarget, nErrno))
        return Fail("cannot follow the path", nErrno);

    m_bExists = ::stat(m_strTarget.c_str(), &m_earlier) == 0;
    if (!m_bExists && errno != ENOENT)
        return Fail("cannot look at the file", errno);
    if (m_bExists && S_ISDIR(m_earlier.st_mode))
        return Fail("cannot write", EISDIR);

    m_pSignals = std::make_unique<CSignalGuard>();

    // A device or a pipe has nothing to keep: write to it directly. A pipe
    // without a reader fails at once rather than blocking the open.
    if (m_bExists && !S_ISREG(m_earlier.st_mode)) {
        m_nFd = ::open(m_strTarget.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (m_nFd < 0)
            return Fail("cannot open", errno);
        ::fcntl(m_nFd, F_SETFL, ::fcntl(m_nFd, F_GETFL) & ~O_NONBLOCK);
        m_mode = Mode::kDirect;
        m_buffer.Reset(m_nFd);
        return true;
    }

    // A file we may not write is not replaced behind its back.
    if (m_bExists && ::faccessat(AT_FDCWD, m_strTarget.c_str(), W_OK, AT_EACCESS) != 0)
        return Fail("cannot write", errno);

    // Replace by rename where that keeps everything the file was; a sticky
    // folder lets only the file's owner (or the folder's) rename over it.
    bool bReplace = !m_bExists || m_earlier.st_nlink == 1;
    if (bReplace && m_bExists) {
        struct stat folder;
        if (::stat(FolderOf(m_strTarget).c_str(), &folder) != 0)
            return Fail("cannot look at the folder", errno);
        if ((folder.st_mode & S_ISVTX) && ::geteuid() != 0 && m_earlier.st_uid != ::geteuid()
            && folder.st_uid != ::geteuid())
            bReplace = false;
    }
    if (bReplace) {
        if (CreateTemp(nErrno)) {
            if (!m_bExists || GiveEarlierIdentity()) {
                m_mode = Mode::kReplace;
                m_buffer.Reset(m_nFd);
                return true;
            }
            if (!RemoveTemp())
                return false;
        } else if (!m_bExists || (nErrno != EACCES && nErrno != EPERM)) {
            return Fail("cannot create a temporary file in " + FolderOf(m_strTarget), nErrno);
        }
    }

    if (!OpenInPlace())
        return false;
    m_mode = Mode::kInPlace;
    m_buffer.Reset(m_nFd);
    return true;
}

// A new file beside the target; open() gives it the umask's permissions.
bool COutputFile::CImpl::CreateTemp(int& nErrno)
{
    const std::string folder = FolderOf(m_strTarget);
    for (int nTry = 0; nTry < 100; ++nTry) {
        m_strTemp = (folder == "/" ? "" : folder) + "/.routemill-" + RandomSuffix();
        if (!PrepareTempPath(m_strTemp)) {
            nErrno = ENAMETOOLONG;
            return false;
        }
        // Held until the handler knows the file is ours to remove.
        HoldSignals();
        m_nFd = ::open(m_strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        nErrno = errno;
        if (m_nFd >= 0)
            g_bTempArmed.store(true);
        ReleaseSignals();
        if (m_nFd >= 0)
            return true;
        if (nErrno != EEXIST)
            return false;
    }
    return false;
}

// The new file takes the earlier one's owner, group and mode, or the file is
// rewritten in place instead.
bool COutputFile::CImpl::GiveEarlierIdentity()
{
    struct stat st;
    if (::fstat(m_nFd, &st) != 0)
        return false;
    if ((st.st_uid != m_earlier.st_uid || st.st_gid != m_earlier.st_gid)
        && ::fchown(m_nFd, m_earlier.st_uid, m_earlier.st_gid) != 0)
        return false;
    if (::fchmod(m_nFd, m_earlier.st_mode & 07777) != 0 || ::fstat(m_nFd, &st) != 0)
        return false;
    return st.st_uid == m_earlier.st_uid && st.st_gid == m_earlier.st_gid
        && (st.st_mode & 07777) == (m_earlier.st_mode & 07777);
}

// Closes and removes the temporary file; false, with the reason, when it
// could not be removed.
bool COutputFile::CImpl::RemoveTemp()
{
    if (m_nFd >= 0)
        ::close(m_nFd);
    m_nFd = -1;
    if (!g_bTempArmed.exchange(false))
        return true;
    if (::unlink(m_strTemp.c_str()) != 0 && errno != ENOENT)
        return AppendError("could not remove the temporary file " + m_strTemp, errno);
    return true;
}

bool COutputFile::CImpl::OpenInPlace()
{
    m_nFd = ::open(m_strTarget.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (m_nFd < 0)
        return Fail("cannot open", errno);
    struct stat st;
    if (::fstat(m_nFd, &st) != 0)
        return Fail("cannot look at the file", errno);
    if (st.st_dev != m_earlier.st_dev || st.st_ino != m_earlier.st_ino || !S_ISREG(st.st_mode))
        return Fail("the file was replaced while it was opened", 0);
    m_earlier = st;
    if (!KeepEarlierContent())
        return false;
    // From here until the earlier content is back or the new one complete,
    // signals wait.
    HoldSignals();
    return true;
}

bool COutputFile::CImpl::KeepEarlierContent()
{
    char chunk[64 * 1024];
    m_nBackupSize = 0;
    if (m_earlier.st_size > kMemoryBackupLimit) {
        const char* pszTmp = std::getenv("TMPDIR");
        const std::string folder = pszTmp && *pszTmp ? pszTmp : "/tmp";
        m_nBackupFd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (m_nBackupFd < 0) {
            std::string name = folder + "/.routemill-" + RandomSuffix();
            m_nBackupFd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (m_nBackupFd >= 0 && ::unlink(name.c_str()) != 0) {
                const int nErrno = errno;
                ::close(m_nBackupFd);
                m_nBackupFd = -1;
                return Fail("cannot keep the earlier content aside: could not remove the temporary file " + name,
                            nErrno);
            }
        }
        if (m_nBackupFd < 0)
            return Fail("cannot keep the earlier content in " + folder, errno);
    } else {
        m_strBackup.reserve(static_cast<std::size_t>(m_earlier.st_size));
    }
    for (;;) {
        const ssize_t n = ::pread(m_nFd, chunk, sizeof chunk, m_nBackupSize);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail("cannot read the earlier content", errno);
        if (n == 0)
            return true;
        if (m_nBackupFd >= 0) {
            if (!WriteAll(m_nBackupFd, chunk, static_cast<std::size_t>(n), m_nBackupSize, true))
                return Fail("cannot keep the earlier content", errno);
        } else {
            m_strBackup.append(chunk, static_cast<std::size_t>(n));
        }
        m_nBackupSize += n;
    }
}

// Writes the earlier content back over a file rewritten in place.
bool COutputFile::CImpl::RestoreEarlierContent()
{
    int nErrno = 0;
    if (m_nBackupFd < 0) {
        if (!WriteAll(m_nFd, m_strBackup.data(), m_strBackup.size(), 0, true))
            nErrno = errno;
    } else {
        char chunk[64 * 1024];
        for (off_t offset = 0; offset < m_nBackupSize && nErrno == 0;) {
            const ssize_t n = ::pread(m_nBackupFd, chunk, sizeof chunk, offset);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                nErrno = n < 0 ? errno : EIO;
            else if (!WriteAll(m_nFd, chunk, static_cast<std::size_t>(n), offset, true))
                nErrno = errno;
            else
                offset += n;
        }
    }
    if (nErrno == 0 && ::ftruncate(m_nFd, m_nBackupSize) != 0)
        nErrno = errno;
    if (nErrno == 0 && ::fsync(m_nFd) != 0)
        nErrno = errno;
    return nErrno == 0 || AppendError("the earlier content could not be written back", nErrno);
}

bool COutputFile::CImpl::SyncFolder()
{
    const int fd = ::open(FolderOf(m_strTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Fail("the new file is in place, but its folder cannot be opened to sync it", errno);
    const bool bSynced = ::fsync(fd) == 0;
    const int nErrno = errno;
    ::close(fd);
    return bSynced || Fail("the new file is in place, but its folder could not be synced", nErrno);
}

void COutputFile::CImpl::CloseAll()
{
    if (m_nFd >= 0)
        ::close(m_nFd);
    if (m_nBackupFd >= 0)
        ::close(m_nBackupFd);
    m_nFd = m_nBackupFd = -1;
    m_strBackup.clear();
    m_strBackup.shrink_to_fit();
    m_mode = Mode::kNone;
}

bool COutputFile::CImpl::Commit()
{
    if (m_mode == Mode::kNone)
        return m_strError.empty() ? Fail("no output file open", 0) : false;

    bool bOk = m_buffer.pubsync() == 0 && m_buffer.Errno() == 0;
    if (!bOk)
        Fail("cannot write", m_buffer.Errno() ? m_buffer.Errno() : EIO);

    switch (m_mode) {
    case Mode::kDirect:
        if (::close(m_nFd) != 0 && bOk)
            bOk = Fail("cannot write", errno);
        m_nFd = -1;
        break;

    case Mode::kReplace:
        if (bOk && ::fsync(m_nFd) != 0)
            bOk = Fail("cannot write", errno);
        if (::close(m_nFd) != 0 && bOk)
            bOk = Fail("cannot write", errno);
        m_nFd = -1;
        if (bOk && ::rename(m_strTemp.c_str(), m_strTarget.c_str()) != 0)
            bOk = Fail("cannot rename the temporary file to " + m_strTarget, errno);
        if (bOk) {
            g_bTempArmed.store(false);
            bOk = SyncFolder();
        } else {
            RemoveTemp();
        }
        break;

    case Mode::kInPlace:
        if (bOk && ::ftruncate(m_nFd, m_buffer.Written()) != 0)
            bOk = Fail("cannot write", errno);
        if (bOk && ::fsync(m_nFd) != 0)
            bOk = Fail("cannot write", errno);
        if (!bOk)
            RestoreEarlierContent();
        if (::close(m_nFd) != 0 && bOk)
            bOk = Fail("the new file is in place, but it could not be closed", errno);
        m_nFd = -1;
        break;

    case Mode::kNone:
        break;
    }
    CloseAll();
    m_pSignals.reset();  // delivers a signal held meanwhile
    return bOk;
}

void COutputFile::CImpl::Abandon()
{
    if (m_mode != Mode::kNone && m_buffer.Errno() != 0)
        Fail("cannot write", m_buffer.Errno());
    m_buffer.Discard();
    switch (m_mode) {
    case Mode::kReplace:
        RemoveTemp();
        break;
    case Mode::kInPlace:
        if (m_buffer.Written() > 0 || m_buffer.Errno() != 0)
            RestoreEarlierContent();
        break;
    case Mode::kDirect:
    case Mode::kNone:
        break;
    }
    CloseAll();
    m_buffer.Reset(-1);
    m_pSignals.reset();
}

COutputFile::COutputFile() : m_pImpl(std::make_unique<CImpl>()) {}
COutputFile::~COutputFile() = default;

bool COutputFile::Open(const std::string& path)
{
    return m_pImpl->Open(path);
}

std::ostream& COutputFile::Stream()
{
    return m_pImpl->Stream();
}

bool COutputFile::Commit()
{
    return m_pImpl->Commit();
}

void COutputFile::Abandon()
{
    m_pImpl->Abandon();
}

const std::string& COutputFile::Error() const
{
    return m_pImpl->Error();
}

bool GetFileIdentity(const std::string& path, CFileIdentity& identity)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    identity.nDevice = st.st_dev;
    identity.nInode = st.st_ino;
    return true;
}

bool IsExistingFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
