#include "quality/SameLattice.h"

#include "TiffHandle.h"
#include "pipeline/MemoryTiff.h"

#include <xtiffio.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace pardovex {

namespace {

// Where pixel (0, 0)'s corner lies and what a pixel measures: the affine transform the model
// tags give, as GDAL reads them.
struct PixelGrid {
    std::array<double, 6> transform{}; // x0, dx/dcolumn, dx/drow, y0, dy/dcolumn, dy/drow
    bool placed = false;
};

std::optional<PixelGrid> GridOf(InputRaster& raster)
{
    MemoryFile file;
    Reports reports;
    TiffPtr tiff(OpenMemory("w", file, reports));
    if (!tiff || !raster.WriteGeoreferencing(tiff.get()))
        return std::nullopt;
    PixelGrid grid;
    std::uint16_t count = 0;
    double* values = nullptr;
    if (TIFFGetField(tiff.get(), TIFFTAG_GEOTRANSMATRIX, &count, &values) && values && count >= 16) {
        grid.transform = {values[3], values[0], values[1], values[7], values[4], values[5]};
        grid.placed = true;
        return grid;
    }
    double* scale = nullptr;
    std::uint16_t scaleCount = 0;
    if (TIFFGetField(tiff.get(), TIFFTAG_GEOTIEPOINTS, &count, &values) && values && count >= 6 &&
        TIFFGetField(tiff.get(), TIFFTAG_GEOPIXELSCALE, &scaleCount, &scale) && scale && scaleCount >= 2) {
        grid.transform = {values[3] - values[0] * scale[0], scale[0], 0, values[4] + values[1] * scale[1], 0,
                          -scale[1]};
        grid.placed = true;
    }
    return grid;
}

} // namespace

bool SameLattice(InputRaster& a, InputRaster& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    const std::optional<PixelGrid> first = GridOf(a), second = GridOf(b);
    if (!first || !second || first->placed != second->placed)
        return false;
    const std::array<double, 6>& p = first->transform;
    const std::array<double, 6>& q = second->transform;
    // A thousandth of a pixel over the whole image: the rounding of coordinates written as
    // text by one tool and as doubles by another, never a shift of a pixel.
    const double pixel = std::max(std::hypot(p[1], p[4]), std::hypot(p[2], p[5]));
    const double extent = std::max<double>(a.Width(), a.Height());
    const double origin = 1e-3 * pixel, step = 1e-3 * pixel / std::max(1.0, extent);
    return std::abs(p[0] - q[0]) <= origin && std::abs(p[3] - q[3]) <= origin && std::abs(p[1] - q[1]) <= step &&
           std::abs(p[2] - q[2]) <= step && std::abs(p[4] - q[4]) <= step && std::abs(p[5] - q[5]) <= step;
}

} // namespace pardovex
