#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string_view>

// An open descriptor that closes itself, and the few calls every piece of
// the output module makes on one.
class CDescriptor {
public:
    explicit CDescriptor(int fd = -1) : m_fd(fd) {}
    ~CDescriptor() { Close(); }
    CDescriptor(CDescriptor&& other) noexcept : m_fd(other.Release()) {}
    CDescriptor& operator=(CDescriptor&& other) noexcept
    {
        Reset(other.Release());
        return *this;
    }
    CDescriptor(const CDescriptor&) = delete;
    CDescriptor& operator=(const CDescriptor&) = delete;

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    void Reset(int fd);
    int Release();
    // 0, or the errno of a failed close.
    int Close();

private:
    int m_fd;
};

// Writes all of data at offset (bPositioned, with pwrite) or at the
// descriptor's position. nReached is where the writing got to, a failed
// write included: the end of the last byte written.
bool WriteAll(int fd, std::string_view data, off_t offset, bool bPositioned, off_t& nReached, int& nErrno);

bool SameFile(const struct stat& a, const struct stat& b);

// fsync of a folder; file systems that cannot sync a folder (some network
// and FUSE ones) say so with EINVAL or ENOTSUP: nothing more to make durable.
bool SyncFolder(int nFolder, int& nErrno);
