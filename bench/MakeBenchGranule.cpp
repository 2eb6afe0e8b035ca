// pardovex-bench-granule FILE.hdf [TILE [H V]] [--quality]: a MOD13Q1-like granule of one
// 4800 x 4800 NDVI field, the whole field compressed as one Deflate stream as the archive's
// granules are, or in TILE x TILE chunks (0: whole); H V place it in that cell of the
// sinusoidal grid; with --quality, beside it a VI Quality field laid out the same way.
#include "TestGranule.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "uso: pardovex-bench-granule ARQUIVO.hdf [BLOCO [H V]] [--quality]\n");
        return 2;
    }
    const bool withQuality = std::strcmp(argv[argc - 1], "--quality") == 0;
    if (withQuality)
        --argc;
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
    if (withQuality) {
        // Mostly good or "check other QA" pixels, usefulness that follows the vegetation, and
        // patches of cloud, snow and shadow, as a MOD13Q1 tile's VI Quality looks.
        TestField quality;
        quality.name = "250m 16 days VI Quality";
        quality.type = HdfType::UInt16;
        quality.fillValue = 65535;
        quality.validRange = std::make_pair(0.0, 65534.0);
        quality.tileRows = field.tileRows;
        quality.tileColumns = field.tileColumns;
        quality.samples.resize(field.samples.size());
        for (std::uint32_t y = 0; y < kSize; ++y)
            for (std::uint32_t x = 0; x < kSize; ++x) {
                noise = noise * 1664525u + 1013904223u;
                const std::size_t i = std::size_t{y} * kSize + x;
                if (field.samples[i] == -3000) {
                    quality.samples[i] = 65535;
                    continue;
                }
                const bool cloud = std::sin(x / 97.0) * std::cos(y / 131.0) > 0.8;
                const unsigned modland = cloud ? 2 : (noise >> 28) < 3 ? 1 : 0;
                const unsigned usefulness = static_cast<unsigned>(field.samples[i] < 3000) + (noise >> 30);
                const unsigned snow = std::cos(x / 503.0 + y / 701.0) > 0.97;
                quality.samples[i] = modland | usefulness << 2 | 1u << 6 | unsigned{cloud} << 8 | 1u << 11 | snow << 14;
            }
        grid.fields.push_back(quality);
    }
    return WriteTestGranule(argv[1], granule) ? 0 : 1;
}
