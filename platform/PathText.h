// File names as the dialogs hold them, UTF-8 text, and as std::filesystem takes them apart:
// the same bytes on every system (on Windows the standard library would read a narrow string
// in the ANSI code page).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

inline std::filesystem::path PathOfText(std::string_view text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string TextOfPath(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
