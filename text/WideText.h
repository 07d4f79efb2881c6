#pragma once

// Windows only: text for the Windows API (UTF-16) and back.

#include <windows.h>

#include <string>
#include <string_view>

// Our 8-bit text as UTF-16, read in nCodePage: UTF-8 for what the dialog
// shows, CP_ACP for paths that the C library opens too (UTF-8 as well where
// the manifests take effect). Ill-formed input gives U+FFFD where it is
// ill-formed.
inline std::wstring Widen(std::string_view text, UINT nCodePage = CP_UTF8)
{
    const int nSize =
        text.empty() ? 0 : ::MultiByteToWideChar(nCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(nSize > 0 ? nSize : 0), L'\0');
    if (nSize > 0)
        ::MultiByteToWideChar(nCodePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), nSize);
    return wide;
}

// UTF-16 as our 8-bit text in nCodePage.
inline std::string Narrow(std::wstring_view text, UINT nCodePage = CP_UTF8)
{
    const int nSize = text.empty() ? 0
                                   : ::WideCharToMultiByte(nCodePage, 0, text.data(), static_cast<int>(text.size()),
                                                           nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(nSize > 0 ? nSize : 0), '\0');
    if (nSize > 0)
        ::WideCharToMultiByte(nCodePage, 0, text.data(), static_cast<int>(text.size()), narrow.data(), nSize, nullptr,
                              nullptr);
    return narrow;
}
