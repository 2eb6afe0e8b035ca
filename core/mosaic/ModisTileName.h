// The MODIS sinusoidal grid's cell a file's name gives ("MOD13Q1.A2024001.h13v10.061...."):
// a file so named must overlap that cell, or it is some other tile under a wrong name.
#pragma once

#include "mosaic/RasterPlacement.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace pardovex {

struct ModisTile {
    int h = 0, v = 0; // h counts east from the grid's west edge, v south from its north edge
};

// The tile of the first dot-separated part of the file's name that reads hXXvYY; empty when none does.
std::optional<ModisTile> TileOfName(const std::filesystem::path& path);

// Whether the raster of width x height pixels placed so overlaps the tile's cell by more than
// half a pixel each way (touching a neighbour's edge is not overlapping).
bool OverlapsTile(const RasterPlacement& placement, std::uint32_t width, std::uint32_t height, ModisTile tile);

} // namespace pardovex
