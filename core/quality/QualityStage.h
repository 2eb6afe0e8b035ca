// The quality stage of a job's input: an input masked by its own granule's quality field, by
// another field of it, or by a GeoTIFF of quality on its lattice, as options.quality asks.
#pragma once

#include "input/InputRaster.h"
#include "pardovex/ConvertOptions.h"

#include <filesystem>

namespace pardovex {

// Puts opened.raster, the input at path opened with options, under the mask options.quality
// asks for (nothing when it asks for none). On a refusal, the raster is released and
// opened.status says why (with the quality field's name and type, or opened.file the quality
// file, where they concern those). Each input of a mosaic is masked by its own before the
// inputs are merged.
void ApplyQualityMask(OpenedInput& opened, const std::filesystem::path& path, const ConvertOptions& options);

} // namespace pardovex
