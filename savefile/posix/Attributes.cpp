// What a new file must take from the file it replaces; a folder's flags.

#include "savefile/posix/Attributes.h"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>

namespace {

using CAttributes = std::map<std::string, std::string>;

// Reads a list or a value whose size can change between the two calls.
template <typename Call>
bool ReadSized(Call call, std::string& out)
{
    for (int nTry = 0; nTry < 8; ++nTry) {
        const ssize_t nSize = call(nullptr, 0);
        if (nSize < 0)
            return false;
        out.resize(static_cast<std::size_t>(nSize));
        const ssize_t nRead = call(out.data(), out.size());
        if (nRead >= 0) {
            out.resize(static_cast<std::size_t>(nRead));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
    return false;
}

// A file system without extended attributes has none to keep.
bool Unsupported()
{
    return errno == ENOTSUP;
}

bool ListNames(const std::string& names, CAttributes& attributes)
{
    for (std::size_t start = 0; start < names.size();) {
        const std::size_t end = names.find('\0', start);
        attributes[names.substr(start, end - start)];
        start = end == std::string::npos ? names.size() : end + 1;
    }
    return true;
}

// The earlier file's attributes, through its O_PATH descriptor: the
// descriptor's entry in /proc names the very file that was looked at.
bool ReadAttributes(int nEarlier, CAttributes& attributes)
{
    const std::string path = "/proc/self/fd/" + std::to_string(nEarlier);
    std::string names;
    if (!ReadSized([&](char* p, std::size_t n) { return ::listxattr(path.c_str(), p, n); }, names))
        return Unsupported();
    ListNames(names, attributes);
    for (auto& attribute : attributes) {
        const char* pszName = attribute.first.c_str();
        if (!ReadSized([&](char* p, std::size_t n) { return ::getxattr(path.c_str(), pszName, p, n); },
                       attribute.second))
            return false;
    }
    return true;
}

bool ListAttributes(int nFile, CAttributes& attributes)
{
    std::string names;
    if (!ReadSized([&](char* p, std::size_t n) { return ::flistxattr(nFile, p, n); }, names))
        return Unsupported();
    return ListNames(names, attributes);
}

bool CopyAttributes(int nFile, int nEarlier)
{
    CAttributes earlier, current;
    if (!ReadAttributes(nEarlier, earlier) || !ListAttributes(nFile, current))
        return false;
    for (const auto& [name, value] : current) {
        if (!earlier.contains(name) && ::fremovexattr(nFile, name.c_str()) != 0)
            return false;
    }
    for (const auto& [name, value] : earlier) {
        if (::fsetxattr(nFile, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
    }
    return true;
}

}  // namespace

bool GiveEarlierAttributes(int nFile, int nEarlier, const struct stat& earlier)
{
    struct stat st;
    if (::fstat(nFile, &st) != 0)
        return false;
    if ((st.st_uid != earlier.st_uid || st.st_gid != earlier.st_gid)
        && ::fchown(nFile, earlier.st_uid, earlier.st_gid) != 0)
        return false;
    // The attributes after the owner (a change of owner drops some, such as
    // file capabilities) and before the mode, which an access list's mask
    // entry follows.
    if (!CopyAttributes(nFile, nEarlier))
        return false;
    // Nobody but the owner until the content is complete (an access list's
    // mask follows the group bits, so its named entries wait too). The
    // special bits are given now, since the kernel may drop them (set-group-ID
    // outside the group): the group and other bits it never drops, so
    // GiveEarlierMode cannot fail at the end where this succeeded.
    const mode_t nOwnersOnly = earlier.st_mode & 07700;
    if (::fchmod(nFile, nOwnersOnly) != 0 || ::fstat(nFile, &st) != 0)
        return false;
    return st.st_uid == earlier.st_uid && st.st_gid == earlier.st_gid && (st.st_mode & 07777) == nOwnersOnly;
}

bool GiveEarlierMode(int nFile, const struct stat& earlier)
{
    struct stat st;
    if (::fchmod(nFile, earlier.st_mode & 07777) != 0 || ::fstat(nFile, &st) != 0)
        return false;
    return st.st_uid == earlier.st_uid && st.st_gid == earlier.st_gid
        && (st.st_mode & 07777) == (earlier.st_mode & 07777);
}

bool IsAppendOnlyFolder(int nFolder)
{
    int nFlags = 0;
    return ::ioctl(nFolder, FS_IOC_GETFLAGS, &nFlags) == 0 && (nFlags & FS_APPEND_FL);
}
