#include "TestFiles.h"

#include <stdlib.h>

#include <clocale>
#include <fstream>
#include <locale>
#include <sstream>
#include <stdexcept>

CTempDir::CTempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "routemill-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

CTempDir::~CTempDir()
{
    std::error_code ec;
    // Restore rights a test took away, so that everything can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    }
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

std::string CTempDir::Path(std::string_view name) const
{
    return (m_path / name).string();
}

void WriteFileBytes(const std::string& path, std::string_view bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush())
        throw std::runtime_error("cannot write " + path);
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string TestDataPath(std::string_view name)
{
    return std::string(ROUTEMILL_TEST_DATA) + "/" + std::string(name);
}

std::string SamplePath(std::string_view name)
{
    return std::string(ROUTEMILL_SAMPLES) + "/" + std::string(name);
}

std::string ReadTestData(std::string_view name)
{
    return ReadFileBytes(TestDataPath(name));
}

CCommaDecimalLocale::CCommaDecimalLocale()
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    m_strPrevious = previous ? previous : "C";
    m_bActive = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    if (m_bActive)
        std::locale::global(std::locale("de_DE.UTF-8"));
}

CCommaDecimalLocale::~CCommaDecimalLocale()
{
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, m_strPrevious.c_str());
}
