// The Win32 host's settings: string values in the registry, under
// HKCU\Software\Routemill\SECTION.

#include "app/win32/Win32DialogHost.h"

namespace {

// Where the settings are kept: a key for each section under this one.
constexpr wchar_t kSettingsKey[] = L"Software\\Routemill";

std::wstring SettingsKey(const std::string& strSection)
{
    return std::wstring(kSettingsKey) + L"\\" + Widen(strSection);
}

}  // namespace

// Asks the registry twice, first for the size and then for the text. A missing entry and a failed
// read both give an empty string, which a caller can't tell from a stored empty value.
std::string CWin32DialogHost::GetProfileString(const std::string& strSection, const std::string& strEntry) const
{
    const std::wstring key = SettingsKey(strSection);
    const std::wstring entry = Widen(strEntry);
    DWORD cbSize = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), entry.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &cbSize)
            != ERROR_SUCCESS
        || cbSize < sizeof(wchar_t))
        return {};
    // The size is in bytes and counts the closing null: 8 bytes make 4 characters, enough for
    // "abc".
    std::wstring value(cbSize / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), entry.c_str(), RRF_RT_REG_SZ, nullptr, value.data(), &cbSize)
        != ERROR_SUCCESS)
        return {};
    // Cuts at the first null, which would otherwise stay in the string as a character.
    value.resize(wcsnlen(value.c_str(), value.size()));
    return Narrow(value);
}

// Creates the section's key when it is absent; a failure is not reported to the caller.
void CWin32DialogHost::WriteProfileString(const std::string& strSection, const std::string& strEntry,
                                          const std::string& strValue)
{
    HKEY hKey = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SettingsKey(strSection).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &hKey, nullptr)
        != ERROR_SUCCESS)
        return;
    const std::wstring value = Widen(strValue);
    // REG_SZ data is sized in bytes with its null: "abc" takes (3 + 1) * 2 = 8.
    RegSetValueExW(hKey, Widen(strEntry).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(hKey);
}
