// Which file a path names: symbolic links followed to the file a write would create or
// replace, whether two paths name one file, and the completion of an output name. Every part
// of the program that decides where an output goes asks here.
#pragma once

#include "pardovex/FileKey.h"

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// Follows symbolic links at the end of path, dangling ones too, to the file a direct write
// would create or replace; empty on a loop or an unreadable link.
std::optional<std::filesystem::path> FinalTarget(const std::filesystem::path& path);

// The folder a path's file is in: "." for a bare name.
std::filesystem::path FolderOf(const std::filesystem::path& path);

// A file as the system knows it (pardovex/FileKey.h, where the face declares KeyOf too).
using pardovex::FileKey;
using pardovex::KeyOf;

// True when both paths name one existing file.
bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// The output path with ".tif" appended unless it already holds the letters of "TIF" or of
// "tif" (pardovex/OutputName.h gives it to the front ends).
std::filesystem::path CompleteOutputPath(const std::filesystem::path& output);
