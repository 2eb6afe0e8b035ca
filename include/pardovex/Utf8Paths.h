// Paths as UTF-8 text and back, the same bytes on every system: the library's paths are UTF-8
// everywhere, and on Windows the standard library would read a narrow string in the ANSI code
// page and give back its own idea of one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pardovex {

std::filesystem::path PathFromUtf8(std::string_view text);
std::string Utf8Path(const std::filesystem::path& path);

} // namespace pardovex
