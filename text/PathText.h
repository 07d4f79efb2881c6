#pragma once

#include <filesystem>
#include <string>

// Our path strings as std::filesystem's paths, and back. The strings are
// 8-bit, UTF-8 on Windows (the manifest makes it the process code page);
// std::filesystem takes UTF-8 there only as char8_t and would read a plain
// std::string byte by byte. On Linux both are the same bytes.
inline std::filesystem::path PathOf(const std::string& text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string TextOf(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
