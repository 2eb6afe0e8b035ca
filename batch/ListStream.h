// The named list of inputs, opened by its UTF-8 name on every system and read as the bytes
// it holds.
#pragma once

#include <cstdio>
#include <string>

// Opens the list file for reading; nullptr with errno set (EISDIR for a folder). Pipes,
// FIFOs and process substitutions (/dev/fd/N) open as files do.
std::FILE* OpenListFile(const std::string& path);
