// GDAL's metadata tag as text: items of the dataset, and of a band with their role (scale,
// offset, unit type, description), written as GDAL writes them and read back from an input.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pardovex {

struct GdalItem {
    std::string name, value;
    int sample = -1;  // the band, from 0; -1 for the dataset's items
    std::string role; // "scale", "offset", "unittype", "description"; "" for plain items
};

std::string GdalMetadataText(const std::vector<GdalItem>& items);

// The items of a tag's text; what is not an item of the form GDAL writes is passed over.
std::vector<GdalItem> ParseGdalMetadata(std::string_view text);

} // namespace pardovex
