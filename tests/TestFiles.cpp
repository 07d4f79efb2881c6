/*
 * Gives tests throwaway folders, whole-file reads and writes in bytes, paths of fixtures and
 * samples, and a temporary comma-decimal locale. The two classes make their change in the
 * constructor and undo it in the destructor, so their scope decides how long it lasts. Reading and
 * writing throw std::runtime_error on failure, while the path functions only join text and do not
 * look at the disk.
 */
#include "TestFiles.h"

#include <stdlib.h>

#include <clocale>
#include <random>
#include <fstream>
#include <locale>
#include <sstream>
#include <stdexcept>

CTempDir::CTempDir()
{
#ifdef _WIN32
    std::random_device random;
    // create_directory returns false when the name is already taken, so another random name is
    // tried; other errors throw at once.
    for (int nTry = 0; nTry < 100 && m_path.empty(); ++nTry) {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("routemill-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(path))
            m_path = path;
    }
    if (m_path.empty())
        throw std::runtime_error("cannot make a temporary folder");
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "routemill-test-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so pattern holds the real folder name afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
#endif
}

CTempDir::~CTempDir()
{
    // Errors go to ec and are ignored, since an exception leaving a destructor ends the program.
    std::error_code ec;
    // Restore rights a test took away, so that everything can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Rights are added before the iterator steps into the folder. Links are passed over
        // because permissions would follow them and change a target outside.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    }
    // The iterator yields only what lies below m_path, so the folder itself needs its own call.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

// An empty name gives the folder with a trailing separator.
std::string CTempDir::Path(std::string_view name) const
{
#ifdef _WIN32
    // Our strings are UTF-8, which std::filesystem takes only as char8_t.
    const std::u8string path = (m_path / std::u8string(name.begin(), name.end())).u8string();
    return std::string(path.begin(), path.end());
#else
    return (m_path / name).string();
#endif
}

void WriteFileBytes(const std::string& path, std::string_view bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing brings out write errors while they can still be reported; a failed open shows up
    // here too.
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
    // A null name only asks for the current locale. The answer is copied because later setlocale
    // calls may overwrite it.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    m_strPrevious = previous ? previous : "C";
#ifdef _WIN32
    // The C library's locale only: mingw's C++ library knows no other than "C".
    for (const char* pszName : {"de-DE", "German_Germany.1252"}) {
        if (std::setlocale(LC_ALL, pszName) && *std::localeconv()->decimal_point == ',') {
            m_bActive = true;
            break;
        }
    }
    // A name may have been accepted without giving a comma, so the old locale is put back.
    if (!m_bActive)
        std::setlocale(LC_ALL, m_strPrevious.c_str());
#else
    // The C library is asked first because std::locale throws on a name it does not know.
    m_bActive = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    if (m_bActive)
        std::locale::global(std::locale("de_DE.UTF-8"));
#endif
}

CCommaDecimalLocale::~CCommaDecimalLocale()
{
    // This call also sets the C locale to "C", so the saved one must be restored after it.
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, m_strPrevious.c_str());
}
