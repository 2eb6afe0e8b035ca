// The georeferencing of an HDF-EOS grid as a GeoTIFF carries it: a tie point at the grid's
// upper-left corner, the pixel size from the corners and the size, pixels as areas, and the
// GeoKeys of the grid's projection (the MODIS sinusoidal sphere, or latitude and longitude),
// the very ones GDAL writes for the grid it reads from the granule.
#pragma once

#include "EosGranule.h"

#include <array>
#include <optional>

typedef struct tiff TIFF;

struct GridGeoreferencing {
    bool geographic = false;
    std::array<double, 6> tiepoint{}; // raster (0, 0, 0) at the model's upper-left corner
    std::array<double, 3> pixelScale{};
    // Sinusoidal: the sphere's radius, and the projection's parameters.
    double radius = 0, centralMeridian = 0, falseEasting = 0, falseNorthing = 0;
    // Geographic: the EPSG code of the ellipsoid of the grid's GCTP spheroid.
    int ellipsoid = 0;
};

// Empty when the grid's projection, origin or corners are not ones a GeoTIFF of this
// program can state: only sinusoidal (GCTP 16) and geographic (GCTP 0) grids whose first
// pixel is the upper-left one. Called holding LockHdf() (angles go through HDF-EOS).
std::optional<GridGeoreferencing> DescribeGridGeoreferencing(const EosGrid& grid);

// Sets the model tags and writes the GeoKeys on an output opened with XTIFFOpen, before its
// directory is written. False when the GeoTIFF library cannot make a key set, or the
// ellipsoid is not one DescribeGridGeoreferencing gives.
bool WriteGridGeoreferencing(TIFF* output, const GridGeoreferencing& georeferencing);
