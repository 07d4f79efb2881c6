// Descriptors: closing, writing whole, syncing a folder.

#include "savefile/posix/Descriptor.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

// Passes on or ends ownership of a descriptor, with -1 meaning none, and reports failed system
// calls as errno values.
void CDescriptor::Reset(int fd)
{
    Close();
    m_fd = fd;
}

int CDescriptor::Release()
{
    return std::exchange(m_fd, -1);
}

int CDescriptor::Close()
{
    // Cleared before closing, so a later Close or the destructor cannot close a reused number.
    const int fd = std::exchange(m_fd, -1);
    return fd >= 0 && ::close(fd) != 0 ? errno : 0;
}

bool WriteAll(int fd, std::string_view data, off_t offset, bool bPositioned, off_t& nReached, int& nErrno)
{
    nReached = offset;
    while (!data.empty()) {
        const ssize_t n = bPositioned ? ::pwrite(fd, data.data(), data.size(), offset) : ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A zero return sets no errno, so EIO stands in.
            nErrno = n == 0 ? EIO : errno;
            return false;
        }
        // If 4 of 10 bytes at offset 100 are written, 6 remain for 104.
        data.remove_prefix(static_cast<std::size_t>(n));
        offset += n;
        nReached = offset;
    }
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    // Inode numbers are unique only within one device.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool SyncFolder(int nFolder, int& nErrno)
{
    if (::fsync(nFolder) == 0 || errno == EINVAL || errno == ENOTSUP)
        return true;
    nErrno = errno;
    return false;
}
