// Signed 16-bit single-band GeoTIFFs, on the MODIS sinusoidal grid (tile h13v10) as the
// sample and the benchmark's inputs are written.
#pragma once

#include <tiffio.h>

#include <cstdint>

namespace modis {

constexpr double kSphereRadius = 6371007.181;
constexpr double kTileWest = -5559752.598333;  // h13
constexpr double kTileNorth = -1111950.519667; // v10
constexpr std::int16_t kFill = -3000;

// The baseline tags of a signed 16-bit single-band image; false when the library refuses one.
bool SetInt16BandTags(TIFF* tiff, std::uint32_t width, std::uint32_t height, std::uint16_t compression);

// The tile's corner at pixelSize metres a pixel, and the GeoKeys of the sinusoidal
// projection on the MODIS sphere.
void SetSinusoidalGeoreferencing(TIFF* tiff, double pixelSize);

} // namespace modis
