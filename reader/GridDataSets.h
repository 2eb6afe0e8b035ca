// The data sets that hold the grids' fields, found as HDF-EOS finds them when it reads a
// field: among the data sets of the grid's own "Data Fields" group, not by a name that
// another grid's field may share. Called holding LockHdf().
#pragma once

#include "EosFile.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Data set index by field name.
using DataSetIndices = std::unordered_map<std::string, std::int32_t>;

struct GridGroup {
    std::string name;
    std::int32_t ref = -1; // of its group
};

// The file's grids as HDF-EOS lists them: its groups of class GRID, in order, read through
// the open file rather than by GDinqgrid, which opens it once more.
std::vector<GridGroup> GridGroups(const EosFile& file);

// The data sets of the fields of the grid whose group is gridRef.
DataSetIndices GridDataSets(const EosFile& file, std::int32_t gridRef);
