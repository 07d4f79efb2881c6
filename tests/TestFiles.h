#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// A fresh directory under the system temporary folder, removed with its
// contents when the object goes.
class CTempDir {
public:
    CTempDir();
    ~CTempDir();
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    // Full path of name inside the directory.
    std::string Path(std::string_view name) const;

private:
    std::filesystem::path m_path;
};

void WriteFileBytes(const std::string& path, std::string_view bytes);
std::string ReadFileBytes(const std::string& path);

// Bytes of a fixture under tests/data.
std::string ReadTestData(std::string_view name);
std::string TestDataPath(std::string_view name);
