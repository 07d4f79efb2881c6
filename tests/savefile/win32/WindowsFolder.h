#pragma once

// What a folder holds, as Windows lists it, for the Windows output tests.

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text/WideText.h"

// The names in folder (8-bit, UTF-8), sorted.
inline std::vector<std::wstring> NamesIn(const std::string& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    std::wstring pattern = Widen(folder);
    if (!pattern.empty() && pattern.back() != L'\\')
        pattern += L'\\';
    const HANDLE find = ::FindFirstFileW((pattern + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}
