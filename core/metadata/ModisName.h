// What a MODIS file name tells: "MOD13Q1.A2024001.h13v10.061.2024017123456.hdf" names the
// product, the date of its first day, the tile and the collection; a layer exported to a
// GeoTIFF adds the layer's name ("...061.250m_16_days_NDVI.tif").
#pragma once

#include <string>
#include <string_view>

namespace pardovex {

struct ModisName {
    std::string product;    // "MOD13Q1"
    std::string date;       // "2024-01-01"
    std::string tile;       // "h13v10"
    std::string collection; // "061"
    std::string layer;      // "250m 16 days NDVI": the name's words, as a description shows them
};

// Empty fields for a name not of that form (a product, then "A" and the year and day).
ModisName ParseModisName(std::string_view fileName);

} // namespace pardovex
