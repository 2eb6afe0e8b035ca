// The output in another CRS than the inputs': its CRS, grid and how its pixels are resampled.
#pragma once

#include "pardovex/Region.h"

#include <optional>
#include <string>

namespace pardovex {

enum class Resampling { Near, Mode, Bilinear, Cubic };

struct ReprojectionOptions {
    std::string targetCrs; // "EPSG:n", a PROJ string or WKT; empty: the inputs' own CRS
    std::optional<double> xResolution, yResolution;
    std::optional<Box> extent; // in the target CRS
    bool snap = true;          // the grid on whole multiples of the resolution
    Resampling resampling = Resampling::Near;
};

} // namespace pardovex
