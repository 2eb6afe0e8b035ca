// Which part of the inputs' lattice the output covers: all of it (their union), or the
// smallest window of whole pixels that covers a box, snapped outward, with no resampling.
#pragma once

#include "pardovex/ConvertStatus.h"

#include <optional>

namespace pardovex {

// A box: west, south, east, north; in degrees of longitude and latitude, or in the units of
// the inputs' own CRS.
struct Box {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

// At most one of the two is set (lonLatBox is taken when both are). The window is clipped to
// the inputs' extent, so that a box partly outside gives the part inside; a box wholly outside
// is refused (RegionOutsideInput), as is a box with west >= east, south >= north or a value
// that is not finite (RegionNotABox). An edge within 1e-4 pixel of a line of the lattice is
// taken on that line: the values of a lattice in circulation differ by less.
struct RegionOptions {
    // Longitude in [-180, 180] and latitude in [-90, 90] on the inputs' own geographic CRS
    // (for MODIS, the sphere: no datum shift). Its edges are taken into the inputs' CRS by
    // PROJ, and the window covers everything inside them. A box across the antimeridian
    // (west > east) is refused (RegionAcrossAntimeridian): on a global lattice its two halves
    // lie at its two ends, and one window covering both would be almost the whole width.
    std::optional<Box> lonLatBox;
    // In the inputs' CRS's own units (x, y of the model: easting and northing, or longitude
    // and latitude of a geographic one); needs no PROJ.
    std::optional<Box> window;
};

// What a job would say of region before it opens anything (RegionNotABox,
// RegionAcrossAntimeridian), so that a front end can refuse a box once rather than per file.
ConvertStatus CheckRegion(const RegionOptions& region);

} // namespace pardovex
