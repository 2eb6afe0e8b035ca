// Checks that bytes hold an .ico file whose images all lie inside it.
#pragma once

#include <string>
#include <vector>

// Empty when the bytes are a well-formed icon file; otherwise what is wrong with them.
std::string CheckIconFile(const std::vector<unsigned char>& bytes);
