// The input a file holds, whatever its kind: a granule's field or a GeoTIFF.
#pragma once

#include "input/InputRaster.h"
#include "pardovex/ConvertOptions.h"

#include <filesystem>

namespace pardovex {

// Opens the input at path, checked as far as it can be before any output exists (its
// georeferencing included); options.field selects a field in inputs that hold several.
OpenedInput OpenInputRaster(const std::filesystem::path& path, const ConvertOptions& options);

} // namespace pardovex
