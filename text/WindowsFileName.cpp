#include "text/WindowsFileName.h"

#include <array>

namespace {

// The last part of path: after its last "\" or "/", or after a drive ("C:nul").
std::wstring_view LastPart(std::wstring_view path)
{
    const std::size_t nSeparator = path.find_last_of(L"\\/");
    if (nSeparator != std::wstring_view::npos)
        return path.substr(nSeparator + 1);
    if (path.size() >= 2 && path[1] == L':')
        return path.substr(2);
    return path;
}

wchar_t Upper(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

}  // namespace

bool IsVerbatimPath(std::wstring_view path)
{
    return path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\") || path.starts_with(L"//?/")
        || path.starts_with(L"//./");
}

std::string WindowsDeviceName(std::wstring_view path)
{
    if (IsVerbatimPath(path))
        return {};
    std::wstring_view name = LastPart(path);
    // The name before its first dot (or a stream's colon), without the
    // spaces that Windows drops before the extension and at the end.
    name = name.substr(0, name.find_first_of(L".:"));
    while (!name.empty() && name.back() == L' ')
        name.remove_suffix(1);
    if (name.size() != 3 && name.size() != 4)
        return {};
    std::string strUpper;
    for (std::size_t i = 0; i < 3; ++i) {
        const wchar_t c = Upper(name[i]);
        if (c < L'A' || c > L'Z')
            return {};
        strUpper += static_cast<char>(c);
    }
    if (name.size() == 3) {
        static constexpr std::array<std::string_view, 4> kNames = {"CON", "PRN", "AUX", "NUL"};
        for (const std::string_view device : kNames)
            if (strUpper == device)
                return strUpper;
        return {};
    }
    if (strUpper != "COM" && strUpper != "LPT")
        return {};
    const wchar_t digit = name[3];
    if (digit >= L'0' && digit <= L'9')
        return strUpper + static_cast<char>(digit);
    // The superscripts of Latin-1: U+00B9, U+00B2, U+00B3.
    if (digit == L'\u00B9')
        return strUpper + "\xC2\xB9";
    if (digit == L'\u00B2')
        return strUpper + "\xC2\xB2";
    if (digit == L'\u00B3')
        return strUpper + "\xC2\xB3";
    return {};
}

bool EndsInDotOrSpace(std::wstring_view path)
{
    if (path.starts_with(L"\\\\?\\"))
        return false;
    const std::wstring_view name = LastPart(path);
    if (name.empty() || name == L"." || name == L"..")
        return false;
    return name.back() == L'.' || name.back() == L' ';
}
