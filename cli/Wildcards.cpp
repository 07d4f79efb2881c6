#include "cli/Wildcards.h"

#include <algorithm>

#include "text/WideText.h"

bool HasWildcards(std::string_view path)
{
    // The "?" of a long path's prefix ("\\?\C:\...") is no wildcard.
    if (path.starts_with("\\\\?\\"))
        path.remove_prefix(4);
    return path.find_first_of("*?") != std::string_view::npos;
}

namespace {

// The length of the folder part of path: up to its last "\" or "/", or its
// drive ("C:*.pln"); 0 when it names a file in the current folder.
std::size_t FolderPartLength(std::string_view path)
{
    const std::size_t nSeparator = path.find_last_of("\\/");
    if (nSeparator != std::string_view::npos)
        return nSeparator + 1;
    return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

}  // namespace

std::vector<std::string> ExpandWildcards(const std::string& strPattern)
{
    std::vector<std::string> files;
    const std::string folder = strPattern.substr(0, FolderPartLength(strPattern));
    if (HasWildcards(folder))
        return files;

    WIN32_FIND_DATAW found;
    const HANDLE hFind = FindFirstFileExW(Widen(strPattern).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                          nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (hFind == INVALID_HANDLE_VALUE)
        return files;
    std::vector<std::wstring> names;
    constexpr DWORD kLeftOut = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    do {
        if ((found.dwFileAttributes & kLeftOut) == 0)
            names.emplace_back(found.cFileName);
    } while (FindNextFileW(hFind, &found));
    FindClose(hFind);

    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        const int nOrder = CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                                static_cast<int>(b.size()), TRUE);
        return nOrder == CSTR_LESS_THAN || (nOrder == CSTR_EQUAL && a < b);
    });
    for (const std::wstring& name : names)
        files.push_back(folder + Narrow(name));
    return files;
}
