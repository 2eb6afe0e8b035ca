// Damaged and crafted granules for the robustness tests: cut short, with structure metadata
// that lies about sizes, types or projection, with flipped bytes in compressed data and in
// HDF4's own tables, with attributes of other types and counts than their fields', with
// samples kept in other files (a FIFO, a regular file), HDF4 files that are no HDF-EOS
// granule, and ".hdf" files that are no HDF at all; with the valid granules they are made
// from, as controls. Deterministic.
#pragma once

#include <string>
#include <vector>

// Writes the files into folder and returns their names; empty on a library failure.
std::vector<std::string> WriteDamagedGranules(const std::string& folder);
