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

// Path of a plan under samples/.
std::string SamplePath(std::string_view name);

// Switches the C and C++ global locales to a comma-decimal one (de_DE.UTF-8)
// for the object's life. Active() is false when that locale is not installed.
class CCommaDecimalLocale {
public:
    CCommaDecimalLocale();
    ~CCommaDecimalLocale();
    CCommaDecimalLocale(const CCommaDecimalLocale&) = delete;
    CCommaDecimalLocale& operator=(const CCommaDecimalLocale&) = delete;

    bool Active() const { return m_bActive; }

private:
    std::string m_strPrevious;
    bool m_bActive = false;
};
