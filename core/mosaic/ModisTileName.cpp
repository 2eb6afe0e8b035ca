/*
 * Finds the MODIS grid cell in a file's name and tests whether a placed raster lies on it.
 * TileOfName only reads the text; OverlapsTile turns the cell's numbers into metres, so its
 * placement must be in the sinusoidal projection.
 */
#include "mosaic/ModisTileName.h"

#include <algorithm>
#include <string>

namespace pardovex {

namespace {

// The grid's cells and its upper-left corner, in metres on the MODIS sphere.
constexpr double kTileSize = 1111950.5197665;
// 36 cells span the grid from west to east and 18 from north to south.
constexpr double kGridWest = -20015109.354, kGridNorth = 10007554.677;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<ModisTile> TileOfName(const std::filesystem::path& path)
{
    const std::string name = path.filename().string();
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('.', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part.size() == 6 && part[0] == 'h' && IsDigit(part[1]) && IsDigit(part[2]) && part[3] == 'v' &&
            IsDigit(part[4]) && IsDigit(part[5]))
            return ModisTile{(part[1] - '0') * 10 + (part[2] - '0'), (part[4] - '0') * 10 + (part[5] - '0')};
        // After the last part this is size + 1, which ends the loop.
        start = end + 1;
    }
    return std::nullopt;
}

bool OverlapsTile(const RasterPlacement& placement, std::uint32_t width, std::uint32_t height, ModisTile tile)
{
    const double west = placement.originX, east = west + width * placement.pixelWidth;
    const double north = placement.originY, south = north - height * placement.pixelHeight;
    const double cellWest = kGridWest + tile.h * kTileSize, cellEast = cellWest + kTileSize;
    const double cellNorth = kGridNorth - tile.v * kTileSize, cellSouth = cellNorth - kTileSize;
    // The extent shared by both, negative when they lie apart. The half pixel asked below keeps
    // rounding at a common edge from counting as overlap.
    const double across = std::min(east, cellEast) - std::max(west, cellWest);
    const double down = std::min(north, cellNorth) - std::max(south, cellSouth);
    return across > placement.pixelWidth / 2 && down > placement.pixelHeight / 2;
}

} // namespace pardovex
