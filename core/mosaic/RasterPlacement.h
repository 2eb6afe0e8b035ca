// Where an input lies in its CRS, as it would georeference its output: its pixel lattice read
// back from the georeferencing it writes (georef/PixelLattice.h), so that any InputRaster
// (a GeoTIFF, a granule's field, a stage over either) is placed the same way.
#pragma once

#include "input/InputRaster.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pardovex {

// One GeoKey as the directory holds it; doubles for DOUBLE keys and SHORT ones alike.
struct PlacementKey {
    std::uint16_t id = 0;
    std::vector<double> numbers;
    std::string text;
};

struct RasterPlacement {
    // The model coordinates of the raster's upper-left corner (raster 0, 0), and the size of
    // a pixel, both positive: columns go east, rows south.
    double originX = 0, originY = 0;
    double pixelWidth = 0, pixelHeight = 0;
    // The GeoKeys but the citations, which only name the CRS.
    std::vector<PlacementKey> keys;
    bool sinusoidal = false; // ProjCoordTransGeoKey is CT_Sinusoidal
};

// Empty when the input writes no georeferencing that places a north-up raster: one tie point
// with a pixel size, or a model transformation without rotation.
std::optional<RasterPlacement> ReadPlacement(InputRaster& input);

// The same CRS: the same keys with the same values (doubles to 1e-10 relative), citations aside.
bool SameCrs(const RasterPlacement& a, const RasterPlacement& b);

// Moves the georeferencing already set on output (the first input's, before the directory is
// written) so that raster (0, 0) is columns and rows pixels up and to the left of where it was.
bool MovePlacement(TIFF* output, std::uint32_t columns, std::uint32_t rows);

} // namespace pardovex
