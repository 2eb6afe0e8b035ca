// Which inputs of a batch make one mosaic: the tiles of one product, date, collection and
// field, as their MODIS names tell.
#pragma once

#include <optional>
#include <string>
#include <vector>

// A MODIS file name read by its dot-separated parts, as in
// MOD13Q1.A2024001.h13v10.061.2024017103402.250m_16_days_NDVI.tif.
struct ModisName {
    std::string product;    // the first part: MOD13Q1
    std::string date;       // AYYYYDDD: A2024001
    std::string tile;       // hXXvYY: h13v10
    std::string collection; // three digits: 061
    std::string production; // thirteen digits, or empty where the name has none
    std::string field;      // what remains, less a .tif, .tiff or .hdf: 250m_16_days_NDVI; may be empty
};

// The parts of a file name (no folder), in that order, the production time optional; empty
// when the name does not read so.
std::optional<ModisName> ReadModisName(const std::string& fileName);

struct MosaicMember {
    std::string input; // the path, UTF-8
    std::string field; // of a granule: the selector; empty for a GeoTIFF
    // The name it would take converted by itself: a GeoTIFF's own file name, a granule's
    // field's FieldOutputName. Read as a MODIS name, it gives the member's group.
    std::string name;
};

struct MosaicGroup {
    std::string output;                // the output's file name
    std::vector<MosaicMember> members; // in the order given
    std::string refusal;               // set when the group cannot make one mosaic
};

// The members grouped by product, date, collection and field, each group named
// PRODUCT.DATE.COLLECTION[.FIELD].tif; a member whose name does not read as a MODIS name is a
// group of its own, named as it would be converted alone. Groups come in the order of their
// first members. Two members of one tile in a group (a tile downloaded twice, reprocessed)
// refuse the group: which one should cover the other is not for the program to guess.
std::vector<MosaicGroup> GroupForMosaic(const std::vector<MosaicMember>& members);
