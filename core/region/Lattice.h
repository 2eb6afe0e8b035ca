// The window of whole pixels of the input's lattice that covers a box of the CRS.
#pragma once

#include "georef/PixelLattice.h"
#include "pardovex/ConvertStatus.h"
#include "pardovex/Region.h"

#include <tiffio.h>

#include <cstdint>

namespace pardovex {

struct PixelWindow {
    std::uint32_t column = 0, row = 0, width = 0, height = 0;
};

// Lines of the lattice closer than this, in pixels, to an edge of the box are taken as the
// edge, so that a box drawn on the lattice with another value of its pixel size gets no
// extra pixel.
inline constexpr double kOnLatticeLine = 1e-4;

// The smallest window of whole pixels that covers box (in the CRS's units), clipped to the
// image of width x height; RegionOutsideInput when no pixel is left.
ConvertStatus SnapWindow(const PixelLattice& lattice, const Box& box, std::uint32_t width, std::uint32_t height,
                         PixelWindow& window);

// Moves the georeferencing already set on output (model tags) from the image's origin to
// the window's, so that the window's pixels keep their place in the CRS.
bool MoveGeoreferencing(TIFF* output, const PixelWindow& window);

} // namespace pardovex
