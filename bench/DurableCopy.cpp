// The floor a batch of conversions is measured against: copies each file
// named on the command line into FOLDER the way a careful program saves a
// file, and nothing more. For each file: write a temporary file beside the
// target, fsync it, rename it over the target, fsync the folder.
//
//   routemill_durable_copy FOLDER FILE...
//
// No parsing, no checks beyond the calls' results: whatever a converter
// spends above this loop is its own cost.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int Fail(const char* what, const std::string& path)
{
    std::fprintf(stderr, "routemill_durable_copy: %s %s: %s\n", what, path.c_str(), std::strerror(errno));
    return 1;
}

bool ReadWhole(const char* path, std::vector<char>& contents)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    contents.clear();
    char block[65536];
    ssize_t n;
    while ((n = ::read(fd, block, sizeof block)) > 0)
        contents.insert(contents.end(), block, block + n);
    ::close(fd);
    return n == 0;
}

bool WriteWhole(int fd, const std::vector<char>& contents)
{
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: routemill_durable_copy FOLDER FILE...\n");
        return 64;
    }
    const std::string folder = argv[1];
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return Fail("cannot open", folder);

    std::vector<char> contents;
    for (int i = 2; i < argc; ++i) {
        if (!ReadWhole(argv[i], contents))
            return Fail("cannot read", argv[i]);
        std::string name = argv[i];
        name = name.substr(name.find_last_of('/') + 1);
        const std::string temp = "." + name + ".tmp";
        const int fd = ::openat(folderFd, temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return Fail("cannot create", temp);
        if (!WriteWhole(fd, contents) || ::fsync(fd) != 0)
            return Fail("cannot write", temp);
        ::close(fd);
        if (::renameat(folderFd, temp.c_str(), folderFd, name.c_str()) != 0)
            return Fail("cannot rename", temp);
        if (::fsync(folderFd) != 0 && errno != EINVAL)
            return Fail("cannot flush", folder);
    }
    ::close(folderFd);
    return 0;
}
