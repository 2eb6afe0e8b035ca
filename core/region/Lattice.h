// The input's lattice as its model tags state it, and the window of whole pixels of it that
// covers a box of the CRS.
#pragma once

#include "pardovex/ConvertStatus.h"
#include "pardovex/Region.h"

#include <tiffio.h>

#include <array>
#include <cstdint>
#include <optional>

namespace pardovex {

// Where the corners of pixels lie in the CRS: x = a[0] + a[1] * column + a[2] * row,
// y = a[3] + a[4] * column + a[5] * row (GDAL's geotransform), column and row counted from the
// image's upper-left corner.
struct Lattice {
    std::array<double, 6> a{};
};

// From a ModelTransformation, or the first tie point and the pixel scale, of a handle whose
// GeoTIFF tags are set (read or not yet written); pixels stated as points move by half a
// pixel, as GDAL reads them. Empty without either, or for a lattice that makes no image.
std::optional<Lattice> ReadLattice(TIFF* georeferenced);

struct PixelWindow {
    std::uint32_t column = 0, row = 0, width = 0, height = 0;
};

// Lines of the lattice closer than this, in pixels, to an edge of the box are taken as the
// edge, so that a box drawn on the lattice with another value of its pixel size gets no
// extra pixel.
inline constexpr double kOnLatticeLine = 1e-4;

// The smallest window of whole pixels that covers box (in the CRS's units), clipped to the
// image of width x height; RegionOutsideInput when no pixel is left.
ConvertStatus SnapWindow(const Lattice& lattice, const Box& box, std::uint32_t width, std::uint32_t height,
                         PixelWindow& window);

// Moves the georeferencing already set on output (model tags) from the image's origin to
// the window's, so that the window's pixels keep their place in the CRS.
bool MoveGeoreferencing(TIFF* output, const PixelWindow& window);

} // namespace pardovex
