// Single-band GeoTIFFs on the MODIS sinusoidal grid, as the tests write their tiles.
#pragma once

#include "ModisGrid.h"
#include "TestFiles.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The upper-left corner of cell h, v, moved column and row pixels of pixel metres into it.
std::array<double, 2> ModisCellCorner(int h, int v, double column = 0, double row = 0, double pixel = 0);

// The GeoKeys of the sinusoidal projection on the MODIS sphere; citation empty: no citation key.
void SetModisSinusoidalKeys(GTIF* keys, const std::string& citation, bool ellipsoidKey = true);

struct ModisTile {
    std::array<double, 2> upperLeft = ModisCellCorner(0, 0); // metres
    std::uint32_t width = 0, height = 0;
    double pixel = 0; // metres a pixel, in both directions
    std::vector<std::int16_t> samples;
    PieceLayout layout{};
    std::string citation;     // empty: no citation key
    bool ellipsoidKey = true; // false: the sphere by its axes alone, as pardovex-sample writes it
};

// The tile as WriteTestTiff writes it: signed 16-bit samples, a tie point at its corner, a
// pixel scale and the sinusoidal GeoKeys.
TestImage ModisTileImage(const ModisTile& tile);
