// The inputs of a batch read from a list file, so that a job can take a chunk of a manifest.
#pragma once

#include <string>
#include <vector>

// Appends the paths that list names, one a line or, with nullSeparated, each ended by a NUL
// (for names holding newlines, as find -print0 writes them); empty entries name nothing.
// list "-" is the standard input. False, with error saying why in Portuguese, when the list
// cannot be read.
bool ReadInputList(const std::string& list, bool nullSeparated, std::vector<std::string>& paths, std::string& error);
