// The temporary file of a replace: its name, its creation and removal. While
// it exists, CInterruptions removes it when a signal ends the program.

#include "savefile/posix/TempFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

#include "text/SystemError.h"

namespace {

std::string RandomSuffix()
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[10];
    // GRND_NONBLOCK makes the call fail rather than wait when the system has no randomness ready
    // yet; a failed or short read has all ten bytes drawn again from random_device.
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        std::random_device device;
        for (unsigned char& byte : bytes)
            byte = static_cast<unsigned char>(device());
    }
    std::string suffix;
    // sizeof counts the closing NUL, hence the - 1: a byte of 200 gives 200 % 62 = 14, the letter
    // "o".
    for (unsigned char byte : bytes)
        suffix += kAlphabet[byte % (sizeof kAlphabet - 1)];
    return suffix;
}

std::string FileInFolder(const std::string& strFolder, const std::string& strName)
{
    return (strFolder == "/" ? "" : strFolder) + "/" + strName;
}

}  // namespace

CTempFile::CTempFile(CInterruptions& interruptions, int nFolder, std::string strFolder)
    : m_interruptions(interruptions), m_nFolder(nFolder), m_strFolder(std::move(strFolder))
{
}

// After Keep() or Remove() this only closes the descriptor.
CTempFile::~CTempFile()
{
    std::string strIgnored;
    Remove(strIgnored);
}

// Signals wait from before the file exists until the handler knows it is ours.
bool CTempFile::Create(mode_t nMode, int& nErrno)
{
    // Only a name already taken is worth another try; after 100 of them nErrno is left at EEXIST.
    for (int nTry = 0; nTry < 100; ++nTry) {
        m_strName = ".routemill-" + RandomSuffix();
        m_interruptions.Block();
        m_file.Reset(::openat(m_nFolder, m_strName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                              nMode));
        // Saved at once, since Arm() and Unblock() may change errno.
        nErrno = errno;
        m_bExists = m_file.IsOpen();
        if (m_bExists)
            m_interruptions.Arm(m_nFolder, m_strName, FileInFolder(m_strFolder, m_strName));
        m_interruptions.Unblock();
        if (m_bExists)
            return true;
        if (nErrno != EEXIST)
            return false;
    }
    return false;
}

// Called once the rename is done: neither a signal nor the destructor then looks for the temporary
// name.
void CTempFile::Keep()
{
    m_interruptions.Disarm();
    m_bExists = false;
}

bool CTempFile::Remove(std::string& strReason)
{
    m_file.Close();
    if (!m_bExists)
        return true;
    m_interruptions.Block();
    // A file already gone counts as removed.
    const bool bRemoved = ::unlinkat(m_nFolder, m_strName.c_str(), 0) == 0 || errno == ENOENT;
    const int nErrno = errno;
    m_interruptions.Disarm();
    m_interruptions.Unblock();
    // Cleared after a failure too, so the destructor does not try again and a second Remove()
    // returns true.
    m_bExists = false;
    if (!bRemoved)
        strReason = "could not remove the temporary file " + FileInFolder(m_strFolder, m_strName) + ": "
            + SystemErrorText(nErrno);
    return bRemoved;
}
