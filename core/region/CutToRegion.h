// The job's input cut to the region its options ask for: a WindowInput over it, or the
// input as it is when no region is asked for.
#pragma once

#include "input/InputRaster.h"
#include "pardovex/Region.h"

#include <memory>

namespace pardovex {

// Refuses a box that is not one before anything is read; otherwise takes the box into the
// input's CRS (through PROJ for degrees), snaps it outward to whole pixels and clips it to
// the input. raster is left as it was when the status is not Ok.
ConvertStatus CutToRegion(std::unique_ptr<InputRaster>& raster, const RegionOptions& region);

} // namespace pardovex
