#pragma once

// Windows only: Windows' own text for one of its error codes, without the
// final period and line end: "Access is denied". Reasons on Windows speak in
// these words, not in the C library's.

#include <string>

#include "text/WideText.h"

inline std::string WindowsErrorText(DWORD nError)
{
    wchar_t* pszText = nullptr;
    const DWORD nLength = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, nError,
        0, reinterpret_cast<wchar_t*>(&pszText), 0, nullptr);
    std::wstring text = nLength > 0 && pszText ? std::wstring(pszText, nLength) : std::wstring();
    if (pszText)
        ::LocalFree(pszText);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    if (text.empty())
        return "error " + std::to_string(nError);
    return Narrow(text, CP_ACP);
}
