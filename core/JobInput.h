// The job's input as the output sees it: the file, or several files of one lattice merged,
// masked by their quality, cut to a region and taken into the target CRS. Each stage is an
// InputRaster over the one before, so that the pipeline and the output file see one raster
// whatever was asked for.
#pragma once

#include "input/InputRaster.h"
#include "pardovex/ConvertOptions.h"

#include <filesystem>
#include <vector>

namespace pardovex {

OpenedInput OpenJobInput(const std::vector<std::filesystem::path>& inputs, const ConvertOptions& options);

} // namespace pardovex
