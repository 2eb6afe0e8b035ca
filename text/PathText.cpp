/*
 * Converts between UTF-8 text and filesystem paths by way of std::u8string, which std::filesystem
 * takes as UTF-8.
 */
#include "PathText.h"

std::filesystem::path PathFromUtf8(std::string_view text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8Path(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
