// Reads icon files and checks that their images all lie inside them.
#pragma once

#include <string>
#include <vector>

// Empty when the bytes are a well-formed icon file; otherwise what is wrong with them.
std::string CheckIconFile(const std::vector<unsigned char>& bytes);

// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& contents);
