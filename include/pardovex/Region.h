// Which part of the inputs' lattice the output covers: all of it (their union), or the
// smallest window of whole pixels that covers a box, snapped outward, with no resampling.
#pragma once

#include <optional>

namespace pardovex {

// A box: west, south, east, north; in degrees of longitude and latitude, or in the units of
// the inputs' own CRS.
struct Box {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

struct RegionOptions {
    // Longitude and latitude on the inputs' own geographic CRS (for MODIS, the sphere).
    std::optional<Box> lonLatBox;
    // In the inputs' CRS's own units.
    std::optional<Box> window;
};

} // namespace pardovex
