// pardovex-bench-granule FILE.hdf [TILE [H V]]: a MOD13Q1-like granule of one 4800 x 4800 NDVI
// field, the whole field compressed as one Deflate stream as the archive's granules are, or
// in TILE x TILE chunks (0: whole); H V place it in that cell of the sinusoidal grid.
#include "TestGranule.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "uso: pardovex-bench-granule ARQUIVO.hdf [BLOCO]\n");
        return 2;
    }
    constexpr std::uint32_t kSize = 4800;
    TestGranule granule;
    TestGrid& grid = granule.grids[0];
    grid.width = kSize;
    grid.height = kSize;
    TestField& field = grid.fields[0];
    field.name = "250m 16 days NDVI";
    field.fillValue = -3000;
    field.validRange = std::make_pair(-2000.0, 10000.0);
    if (argc > 2)
        field.tileRows = field.tileColumns = static_cast<std::uint32_t>(std::atoi(argv[2]));
    if (argc > 4) {
        constexpr double kCell = 1111950.5197665; // the grid's cell, to the tenth of a micrometre
        const int h = std::atoi(argv[3]), v = std::atoi(argv[4]);
        grid.upperLeft = {-20015109.354 + h * kCell, 10007554.677 - v * kCell};
        grid.lowerRight = {grid.upperLeft[0] + kCell, grid.upperLeft[1] - kCell};
    }
    // Vegetation that varies smoothly, with the noise of real pixels and a lake of fill values.
    field.samples.resize(std::size_t{kSize} * kSize);
    std::uint32_t noise = 12345;
    for (std::uint32_t y = 0; y < kSize; ++y)
        for (std::uint32_t x = 0; x < kSize; ++x) {
            noise = noise * 1664525u + 1013904223u;
            double value = 4000 + 3000 * std::sin(x / 300.0) * std::cos(y / 410.0) + (noise >> 24) - 128;
            bool lake = (x - 3000.0) * (x - 3000.0) + (y - 1500.0) * (y - 1500.0) < 400.0 * 400.0;
            field.samples[std::size_t{y} * kSize + x] = lake ? -3000 : std::round(value);
        }
    return WriteTestGranule(argv[1], granule) ? 0 : 1;
}
