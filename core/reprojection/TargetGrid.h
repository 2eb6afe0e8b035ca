// The output's grid in the target CRS: its corner, pixel size and size in pixels.
#pragma once

#include "pardovex/Reprojection.h"
#include "reprojection/ProjLibrary.h"
#include "reprojection/SourceGeoreferencing.h"

#include <cstdint>
#include <optional>

namespace pardovex {

struct TargetGrid {
    double west = 0, north = 0; // the upper-left corner of the first pixel
    double xResolution = 0, yResolution = 0;
    std::uint32_t width = 0, height = 0;
};

enum class GridChoice { Ok, Invalid, AcrossAntimeridian };

struct ChosenGrid {
    GridChoice choice = GridChoice::Invalid;
    TargetGrid grid;
};

// The grid the options ask for. The pixel size, when not given, is gdalwarp's: the length of
// the source's diagonal in the target divided by its length in pixels, square, rounded to four
// significant digits. The extent, when not given, holds the source's footprint: its edges at
// every pixel and its inside on a lattice of 64 x 64 points
// (16 pixels apart in smaller images), less the points outside its projection's domain
// (those that do not come back to themselves). Snapped, the grid's edges are whole multiples
// of the pixel size, taken outward. A footprint whose longitudes jump across ±180° in a
// geographic target is refused: the extent then has to be given.
ChosenGrid ChooseTargetGrid(const ProjLibrary& proj, PJ* sourceToTarget, bool geographicTarget,
                            const SourceGeoreferencing& source, std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                            const ReprojectionOptions& options);

} // namespace pardovex
