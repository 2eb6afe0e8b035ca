// Which file a path names, as the job decides where an output goes: symbolic links followed
// to the file a write would create or replace, so that two spellings of one file (links,
// "..", hard links, and on Windows a change of case) compare equal. For a program that checks
// that no two of its outputs are one file.
#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <string>

namespace pardovex {

// Its device and inode where it exists, else its folder's real path and its name (the file a
// write would create).
struct FileKey {
    bool exists = false;
    std::uint64_t device = 0, inode = 0;
    std::string path;
    auto operator<=>(const FileKey&) const = default;
};
FileKey KeyOf(const std::filesystem::path& path);

} // namespace pardovex
