// Resolving the output path: its links followed one at a time, so that a
// path into /proc/PID/fd is seen for the descriptor it is rather than
// followed to whatever the descriptor has open.

#include "writer/posix/OutputPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include "model/SystemError.h"

namespace {

namespace fs = std::filesystem;

// Returns false in every case, so a caller can set the reason and give up in one return statement.
bool Fail(std::string& strError, std::string_view what, int nErrno)
{
    strError = std::string(what) + ": " + SystemErrorText(nErrno);
    return false;
}

bool AllDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// For a resolved folder /proc/PID/fd or /proc/PID/task/TID/fd, the PID.
bool DescriptorFolderOwner(const std::string& folder, std::string& strPid)
{
    std::string_view rest = folder;
    if (!rest.starts_with("/proc/") || !rest.ends_with("/fd"))
        return false;
    // Drops the 6 characters of "/proc/" and the 3 of "/fd": "/proc/12/task/34/fd" leaves
    // "12/task/34". For "/proc/fd" the count wraps round, substr stops at the end of the text, and
    // the "fd" left over fails AllDigits.
    rest = rest.substr(6, rest.size() - 6 - 3);
    const std::size_t task = rest.find("/task/");
    strPid = std::string(rest.substr(0, task));
    // strPid is set even when this is false, so it means something only after true.
    return AllDigits(strPid) && (task == std::string_view::npos || AllDigits(rest.substr(task + 6)));
}

bool RealFolder(const std::string& folder, std::string& resolved, int& nErrno)
{
    // Given a null buffer, realpath allocates the result with malloc, hence the free as deleter.
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr), &std::free);
    if (!real) {
        nErrno = errno;
        return false;
    }
    resolved = real.get();
    return true;
}

}  // namespace

bool ResolveOutputPath(const std::string& path, COutputTarget& target, std::string& strError)
{
    target = COutputTarget();
    if (path.empty()) {
        strError = "no output file given";
        return false;
    }
    if (path.back() == '/') {
        strError = "not a file name (ends with /)";
        return false;
    }

    std::string current = path;
    // Passes 0 to 40 allow 40 links to be followed; a 41st ends in ELOOP.
    for (int nHops = 0; nHops <= 40; ++nHops) {
        const fs::path currentPath(current);
        std::string name = currentPath.filename().string();
        if (name == "." || name == "..")
            return Fail(strError, "cannot write", EISDIR);
        int nErrno = 0;
        std::string folder;
        // Only the folder is resolved whole, which turns /proc/self/fd into /proc/PID/fd; the last
        // name is left alone so that a link there can be seen. A bare name has no parent and is
        // taken from ".".
        if (!RealFolder(currentPath.has_parent_path() ? currentPath.parent_path().string() : ".", folder, nErrno))
            return Fail(strError, "cannot follow the path", nErrno);

        std::string strPid;
        // Must come before the link check below: the entries of such a folder are links themselves
        // and would be followed.
        if (DescriptorFolderOwner(folder, strPid) && AllDigits(name)) {
            target.bDescriptor = true;
            int nDescriptor = -1;
            const auto [ptr, ec] = std::from_chars(name.data(), name.data() + name.size(), nDescriptor);
            // A number too large for int fails the conversion and is kept as a path, even under
            // our own PID.
            if (strPid == std::to_string(::getpid()) && ec == std::errc() && ptr == name.data() + name.size())
                target.nOwnDescriptor = nDescriptor;
            else
                target.strOtherDescriptor = folder + "/" + name;
            return true;
        }

        target.strFolder = folder;
        target.strName = name;
        struct stat st;
        // lstat sees a link whose target is missing, so that ENOENT here means the name itself is
        // free.
        if (::lstat(target.Path().c_str(), &st) != 0) {
            if (errno == ENOENT)
                return true;  // a new file
            return Fail(strError, "cannot look at the file", errno);
        }
        if (!S_ISLNK(st.st_mode))
            return true;

        std::error_code error;
        const fs::path link = fs::read_symlink(target.Path(), error);
        if (error)
            return Fail(strError, "cannot follow the path", error.value());
        // A relative link counts from the folder that holds it, not the working folder: "../b/x"
        // in /a becomes "/a/../b/x", and the next pass resolves its folder.
        current = link.is_absolute() ? link.string() : (fs::path(folder) / link).string();
        if (!current.empty() && current.back() == '/')
            current.pop_back();  // a link to "name/" names name
    }
    return Fail(strError, "cannot follow the path", ELOOP);
}
