// Where an input's pixels are: the affine map from its pixel grid to its CRS, and that CRS as
// a definition PROJ takes, both read back from the GeoTIFF tags the input writes for its own
// output, so that every kind of input (a GeoTIFF, a granule's grid) is read the same way.
#pragma once

#include "input/InputRaster.h"

#include <array>
#include <optional>
#include <string>

namespace pardovex {

// x = a[0] + column * a[1] + row * a[2], y = a[3] + column * a[4] + row * a[5], with (0, 0)
// the upper-left corner of the first pixel (GDAL's geotransform).
struct Affine {
    std::array<double, 6> a{};

    void Apply(double column, double row, double& x, double& y) const
    {
        x = a[0] + column * a[1] + row * a[2];
        y = a[3] + column * a[4] + row * a[5];
    }
    // The inverse map; empty when the map is singular.
    std::optional<Affine> Inverse() const;
};

struct SourceGeoreferencing {
    Affine toCrs;
    std::string crs;                       // "EPSG:n", or a PROJ string
    std::optional<std::string> nodataText; // GDAL's nodata tag the input writes, as text
};

// Empty when the input writes no georeferencing this program can reproject: no model tags,
// a CRS other than an EPSG code, a sinusoidal, Albers, transverse Mercator or Lambert
// azimuthal projection, or geographic coordinates on a given ellipsoid.
std::optional<SourceGeoreferencing> ReadSourceGeoreferencing(InputRaster& input);

} // namespace pardovex
