#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>

// What makes a file the same file under any of its names: its device and
// inode on POSIX, its volume serial number and file index on Windows. A batch
// keeps the identities of the outputs it wrote, so that a later input whose
// output names one of them (through a link, a hard link, "./") is refused in
// constant time rather than by comparing it with every earlier output.
struct CFileIdentity {
    std::uint64_t nDevice = 0;
    std::uint64_t nFile = 0;

    bool operator==(const CFileIdentity&) const = default;
};

struct CFileIdentityHash {
    std::size_t operator()(const CFileIdentity& identity) const noexcept
    {
        // Inode numbers differ in their low bits; devices are few.
        return std::hash<std::uint64_t>{}(identity.nFile ^ (identity.nDevice * 0x9E3779B97F4A7C15ull));
    }
};

using CFileIdentitySet = std::unordered_set<CFileIdentity, CFileIdentityHash>;

// The identity of the file that path names (links followed), or nothing when
// there is none or it cannot be looked at.
std::optional<CFileIdentity> GetFileIdentity(const std::string& path);

// Whether paths a and b name one file, as cp refuses "cp a a": the same
// identity (any names, links followed), or, while neither exists yet, the
// same name in the same folder ("out.FP" and "./out.FP"). A device or a pipe
// is never the same file here: /dev/null may take both an output and a
// picture.
bool NameTheSameFile(const std::string& a, const std::string& b);

// A device or a pipe (neither a file nor a folder): what a run may read from
// and write to at once, a terminal being both standard input and output.
bool IsDeviceOrPipe(const std::string& path);
