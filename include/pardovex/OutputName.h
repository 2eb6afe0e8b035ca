// How the program's front ends complete an output name the user typed.
#pragma once

#include <filesystem>

namespace pardovex {

// The output path with ".tif" appended unless it already holds the letters of "TIF" or of "tif".
std::filesystem::path CompleteOutputPath(const std::filesystem::path& output);

} // namespace pardovex
