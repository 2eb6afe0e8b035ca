// The job's input taken into the target CRS: each output pixel's centre (or, for mode, its
// corners) carried into the source by PROJ, pixel by pixel, and its value resampled there.
#pragma once

#include "input/InputRaster.h"
#include "pardovex/ConvertOptions.h"

#include <string>

namespace pardovex {

// The source over the grid the options' reprojection asks for; the source itself when they
// name no target CRS. A source that failed to open is passed on as it is.
OpenedInput OpenWarpedInput(OpenedInput source, const ConvertOptions& options);

// The target CRS as PROJ takes it: a PROJ string gets the +type=crs users leave out.
std::string TargetCrsDefinition(const std::string& targetCrs);

} // namespace pardovex
