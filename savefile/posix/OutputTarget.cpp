// Finding what an output path names: its links followed one at a time, each
// relative to a folder held open, with the rule for links in shared sticky
// folders applied to every one.

#include "savefile/posix/OutputTarget.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <memory>
#include <string_view>
#include <vector>

#include "text/SystemError.h"

namespace {

constexpr int kMaxLinks = 40;  // as the kernel allows

bool Fail(std::string& strError, const std::string& what, int nErrno)
{
    // The cause first: a line cut short for want of room keeps it.
    strError = nErrno ? SystemErrorText(nErrno) + ": " + what : what;
    return false;
}

bool AllDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::vector<std::string> Components(std::string_view path)
{
    std::vector<std::string> parts;
    for (std::size_t start = 0; start < path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start)
            parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The path of the folder reached so far, kept for messages and for telling
// /proc/PID/fd apart: from the root when the start is known, else from ".".
class CShownPath {
public:
    void StartAtRoot(std::vector<std::string> parts = {})
    {
        m_parts = std::move(parts);
        m_bRooted = true;
    }
    void StartHere()
    {
        // The working folder's path can be longer than getcwd() may return;
        // the messages then show the path from it.
        std::string cwd(PATH_MAX, '\0');
        if (::getcwd(cwd.data(), cwd.size()) && cwd[0] == '/') {
            StartAtRoot(Components(cwd.c_str()));
        } else {
            m_parts.clear();
            m_bRooted = false;
        }
    }
    void Enter(const std::string& name)
    {
        if (name != "..")
            m_parts.push_back(name);
        else if (!m_parts.empty() && m_parts.back() != "..")
            m_parts.pop_back();
        else if (!m_bRooted)
            m_parts.push_back(name);
    }
    std::string Text() const
    {
        std::string text = m_bRooted ? "" : ".";
        for (const std::string& part : m_parts)
            text += (text.empty() && !m_bRooted ? "" : "/") + part;
        return text.empty() ? "/" : text;
    }
    // For /proc/PID/fd and /proc/PID/task/TID/fd, the PID.
    bool DescriptorFolder(std::string& strPid) const
    {
        const std::size_t n = m_parts.size();
        const bool bFolder = m_bRooted && n >= 3 && m_parts[0] == "proc" && m_parts[n - 1] == "fd"
            && AllDigits(m_parts[1]) && (n == 3 || (n == 5 && m_parts[2] == "task" && AllDigits(m_parts[3])));
        if (bFolder)
            strPid = m_parts[1];
        return bFolder;
    }

private:
    std::vector<std::string> m_parts;
    bool m_bRooted = false;
};

class CFinder {
public:
    CFinder(COutputTarget& target, std::string& strError) : m_target(target), m_strError(strError) {}
    bool Find(const std::string& path);
    // The folder of "path/NAME": the walk of Find up to the last name.
    bool FindFolder(const std::string& path, CDescriptor& folder, bool& bDescriptorFolder);

private:
    bool Follow(const std::string& name, const struct stat& link, bool bLast);
    bool Enter(const std::string& name);
    bool Finish(const std::string& name);
    bool FailFolder() { return Fail(m_strError, "cannot write: it is a folder", 0); }

    COutputTarget& m_target;
    std::string& m_strError;
    CDescriptor m_dir;  // the folder reached so far (O_PATH)
    CShownPath m_shown;
    std::vector<std::string> m_todo;  // the names still to walk, the next one last
    int m_nLinks = 0;
    bool m_bMustBeFolder = false;     // a link to "name/" names a folder
    bool m_bFolderOnly = false;       // FindFolder: stop before the last name
    bool m_bDirReadable = false;      // m_dir is open for reading, not O_PATH
};

bool CFinder::Find(const std::string& path)
{
    if (path.empty())
        return Fail(m_strError, "no output file given", 0);
    if (path.back() == '/')
        return Fail(m_strError, "not a file name (ends with /)", 0);
    const bool bRooted = path[0] == '/';
    m_dir.Reset(::open(bRooted ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!m_dir.IsOpen())
        return Fail(m_strError, "cannot follow the path", errno);
    if (bRooted)
        m_shown.StartAtRoot();
    else
        m_shown.StartHere();
    m_todo = Components(path);
    std::reverse(m_todo.begin(), m_todo.end());

    while (!m_todo.empty()) {
        const std::string name = std::move(m_todo.back());
        m_todo.pop_back();
        const bool bLast = m_todo.empty();
        if (bLast && m_bFolderOnly)
            return true;
        if (name == "." || name == "..") {
            if (bLast)
                return FailFolder();
            if (name == ".." && !Enter(name))
                return false;
            continue;
        }
        if (bLast) {
            std::string strPid;
            if (m_shown.DescriptorFolder(strPid) && AllDigits(name)) {
                m_target.bDescriptor = true;
                int nDescriptor = -1;
                const auto [ptr, ec] = std::from_chars(name.data(), name.data() + name.size(), nDescriptor);
                if (strPid == std::to_string(::getpid()) && ec == std::errc() && ptr == name.data() + name.size())
                    m_target.nOwnDescriptor = nDescriptor;
                else
                    m_target.strOtherDescriptor = m_shown.Text() + "/" + name;
                return true;
            }
        }
        struct stat st;
        if (::fstatat(m_dir.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (bLast && errno == ENOENT && !m_bMustBeFolder)
                return Finish(name);  // a new file
            if (bLast && errno == ENOENT)
                return FailFolder();
            return Fail(m_strError, bLast ? "cannot look at the file" : "cannot follow the path", errno);
        }
        if (S_ISLNK(st.st_mode)) {
            if (!Follow(name, st, bLast))
                return false;
            continue;
        }
        if (bLast) {
            if (S_ISDIR(st.st_mode))
                return FailFolder();
            if (m_bMustBeFolder)
                return Fail(m_strError, "cannot follow the path", ENOTDIR);
            m_target.bExists = true;
            m_target.earlier = st;
            return Finish(name);
        }
        if (!S_ISDIR(st.st_mode))
            return Fail(m_strError, "cannot follow the path", ENOTDIR);
        if (!Enter(name))
            return false;
    }
    return FailFolder();  // a path of "/" alone
}

// In a sticky folder everyone may write, only the caller's links and the
// folder owner's are followed.
bool CFinder::Follow(const std::string& name, const struct stat& link, bool bLast)
{
    if (++m_nLinks > kMaxLinks)
        return Fail(m_strError, "cannot follow the path", ELOOP);
    struct stat folder;
    if (::fstat(m_dir.Get(), &folder) != 0)
        return Fail(m_strError, "cannot look at the folder", errno);
    if ((folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH) && link.st_uid != ::geteuid()
        && link.st_uid != folder.st_uid) {
        const std::string shown = m_shown.Text();
        return Fail(m_strError,
                    "not following the link " + (shown == "/" ? "" : shown) + "/" + name
                        + ": it belongs to another user, in a folder everyone may write",
                    0);
    }

    std::string target(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : 255) + 1, '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(m_dir.Get(), name.c_str(), target.data(), target.size());
        if (n < 0)
            return Fail(m_strError, "cannot follow the path", errno);
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            break;
        }
        target.resize(target.size() * 2);  // it grew meanwhile
    }
    if (target.empty())
        return Fail(m_strError, "cannot follow the path", ENOENT);
    if (bLast && target.back() == '/')
        m_bMustBeFolder = true;
    if (target[0] == '/') {
        m_dir.Reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!m_dir.IsOpen())
            return Fail(m_strError, "cannot follow the path", errno);
        m_shown.StartAtRoot();
    }
    std::vector<std::string> parts = Components(target);
    if (parts.empty() && bLast)
        return FailFolder();  // a link to "/"
    m_todo.insert(m_todo.end(), parts.rbegin(), parts.rend());
    return true;
}

bool CFinder::Enter(const std::string& name)
{
    // The folder FindFolder ends in is opened for reading at once, when it
    // may be read: opened once.
    const bool bFinal = m_bFolderOnly && m_todo.size() == 1;
    CDescriptor next(bFinal ? ::openat(m_dir.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1);
    m_bDirReadable = next.IsOpen();
    if (!next.IsOpen())
        next.Reset(::openat(m_dir.Get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.IsOpen())
        return Fail(m_strError, "cannot follow the path", errno);
    m_dir = std::move(next);
    m_shown.Enter(name);
    return true;
}

bool CFinder::FindFolder(const std::string& path, CDescriptor& folder, bool& bDescriptorFolder)
{
    m_bFolderOnly = true;
    if (!Find(path + "/-"))
        return false;
    std::string strPid;
    bDescriptorFolder = m_shown.DescriptorFolder(strPid);
    m_target.strFolder = m_shown.Text();
    if (m_bDirReadable) {
        folder = std::move(m_dir);
        return true;
    }
    folder.Reset(::openat(m_dir.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen())
        return Fail(m_strError, "cannot open the folder " + m_target.strFolder, errno);
    return true;
}

// The folder reached is the output's: opened for reading (to sync it), once.
bool CFinder::Finish(const std::string& name)
{
    m_target.strFolder = m_shown.Text();
    m_target.strName = name;
    m_target.folder.Reset(::openat(m_dir.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_target.folder.IsOpen())
        return Fail(m_strError, "cannot open the folder " + m_target.strFolder, errno);
    return true;
}

}  // namespace

std::string COutputTarget::Path() const
{
    return (strFolder == "/" ? "" : strFolder) + "/" + strName;
}

bool FindOutputTarget(const std::string& path, COutputTarget& target, std::string& strError)
{
    target = COutputTarget();
    return CFinder(target, strError).Find(path);
}

bool FindOutputFolder(const std::string& path, CDescriptor& folder, std::string& strFolder, bool& bDescriptorFolder,
                      std::string& strError)
{
    COutputTarget target;
    if (!CFinder(target, strError).FindFolder(path, folder, bDescriptorFolder))
        return false;
    strFolder = target.strFolder;
    return true;
}

FoundInFolder FindOutputTargetIn(int nFolder, const std::string& strFolder, bool bDescriptorFolder,
                                 const std::string& strName, COutputTarget& target, std::string& strError)
{
    target = COutputTarget();
    if (strName.empty() || strName == "." || strName == ".." || strName.find('/') != std::string::npos
        || (bDescriptorFolder && AllDigits(strName)))
        return FoundInFolder::kWalk;
    struct stat st;
    if (::fstatat(nFolder, strName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return Fail(strError, "cannot look at the file", errno), FoundInFolder::kFailed;
    } else if (S_ISLNK(st.st_mode)) {
        return FoundInFolder::kWalk;
    } else if (S_ISDIR(st.st_mode)) {
        return Fail(strError, "cannot write: it is a folder", 0), FoundInFolder::kFailed;
    } else {
        target.bExists = true;
        target.earlier = st;
    }
    target.strFolder = strFolder;
    target.strName = strName;
    // The target's own descriptor of the folder, which it closes.
    target.folder.Reset(::fcntl(nFolder, F_DUPFD_CLOEXEC, 0));
    if (!target.folder.IsOpen())
        return Fail(strError, "cannot open the folder " + strFolder, errno), FoundInFolder::kFailed;
    return FoundInFolder::kFound;
}
