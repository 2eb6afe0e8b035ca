// pardovex-bench-input: writes a MODIS-like 250 m NDVI layer (signed 16-bit, fill -3000
// over water, sinusoidal georeferencing) in one of the layouts the benchmark compares.
//
//   pardovex-bench-input LAYOUT WIDTH HEIGHT OUTPUT.tif
//
// LAYOUT: strips (uncompressed, one row per strip, as GDAL writes them), deflate (Deflate,
// one row per strip, likewise), lzw (LZW with horizontal predictor, 16 rows per strip) or tiles (LZW, 512 x 512 tiles).
#include "ModisTiff.h"

#include <xtiffio.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr double kPixelSize = 231.656358263958; // metres: a 250 m MODIS tile

std::uint32_t Hash(std::uint32_t x, std::uint32_t y)
{
    std::uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// A smooth vegetation field with pixel noise (what keeps real layers from compressing
// much better than two to one), two lakes of fill and some bare, negative ground. The
// pattern repeats every 4800 rows so that a tall image costs the same per row as a tile.
struct ColumnTerms {
    std::vector<double> sin6, cos6, sin40, sin130;
};

ColumnTerms MakeColumnTerms(std::uint32_t width)
{
    ColumnTerms c;
    for (std::uint32_t x = 0; x < width; ++x) {
        double u = (x % 4800) / 4800.0;
        c.sin6.push_back(std::sin(6.0 * u));
        c.cos6.push_back(std::cos(6.0 * u));
        c.sin40.push_back(std::sin(40.0 * u));
        c.sin130.push_back(std::sin(130.0 * u));
    }
    return c;
}

void FillRow(std::uint32_t y, std::uint32_t width, std::int16_t* row)
{
    static const ColumnTerms columns = MakeColumnTerms(width);
    const double v = (y % 4800) / 4800.0;
    const double cos4v = std::cos(4.0 * v), sin2v = std::sin(2.0 * v), cos2v = std::cos(2.0 * v);
    const double cos25v = std::cos(25.0 * v), sin90v = std::sin(90.0 * v);
    for (std::uint32_t x = 0; x < width; ++x) {
        const double u = (x % 4800) / 4800.0;
        double dx = (u - 0.68) / 0.09, dy = (v - 0.30) / 0.06;
        double ex = (u - 0.20) / 0.03, ey = (v - 0.75) / 0.05;
        if (dx * dx + dy * dy < 1.0 || ex * ex + ey * ey < 1.0) {
            row[x] = modis::kFill;
            continue;
        }
        // sin(6u + 2v) by its sum formula, so that the sines are per column and per row.
        double wave = (columns.sin6[x] * cos2v + columns.cos6[x] * sin2v) * cos4v;
        double field = 0.38 + 0.35 * wave + 0.12 * columns.sin40[x] * cos25v + 0.08 * columns.sin130[x] * sin90v;
        int noise = static_cast<int>(Hash(x, y) % 41) - 20;
        double ndvi = std::fmin(std::fmax(field, -0.25), 0.95);
        row[x] = static_cast<std::int16_t>(std::lround(ndvi * 10000.0) + noise);
    }
}

bool WriteTiles(TIFF* tiff, std::uint32_t width, std::uint32_t height)
{
    constexpr std::uint32_t kTile = 512;
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, kTile);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, kTile);
    std::uint32_t across = (width + kTile - 1) / kTile;
    std::vector<std::int16_t> band(std::size_t{across} * kTile * kTile, 0);
    std::vector<std::int16_t> tile(std::size_t{kTile} * kTile);
    for (std::uint32_t top = 0; top < height; top += kTile) {
        std::fill(band.begin(), band.end(), std::int16_t{0});
        for (std::uint32_t line = 0; line < kTile && top + line < height; ++line)
            FillRow(top + line, width, band.data() + std::size_t{line} * across * kTile);
        for (std::uint32_t t = 0; t < across; ++t) {
            for (std::uint32_t line = 0; line < kTile; ++line)
                std::memcpy(tile.data() + std::size_t{line} * kTile,
                            band.data() + std::size_t{line} * across * kTile + std::size_t{t} * kTile, kTile * 2);
            if (TIFFWriteEncodedTile(tiff, TIFFComputeTile(tiff, t * kTile, top, 0, 0), tile.data(),
                                     static_cast<tmsize_t>(tile.size() * 2)) < 0)
                return false;
        }
    }
    return true;
}

bool WriteStrips(TIFF* tiff, std::uint32_t width, std::uint32_t height, std::uint32_t rowsPerStrip)
{
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    std::vector<std::int16_t> row(width);
    for (std::uint32_t y = 0; y < height; ++y) {
        FillRow(y, width, row.data());
        if (TIFFWriteScanline(tiff, row.data(), y, 0) < 0)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "Uso: pardovex-bench-input strips|deflate|lzw|tiles LARGURA ALTURA SAÍDA.tif\n");
        return 2;
    }
    const char* layout = argv[1];
    std::uint32_t width = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    std::uint32_t height = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
    bool tiles = std::strcmp(layout, "tiles") == 0;
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint16_t predictor = PREDICTOR_NONE;
    if (std::strcmp(layout, "deflate") == 0) {
        compression = COMPRESSION_ADOBE_DEFLATE;
    } else if (std::strcmp(layout, "lzw") == 0) {
        compression = COMPRESSION_LZW;
        predictor = PREDICTOR_HORIZONTAL;
    } else if (tiles) {
        compression = COMPRESSION_LZW;
    } else if (std::strcmp(layout, "strips") != 0) {
        std::fprintf(stderr, "pardovex-bench-input: leiaute desconhecido: %s\n", layout);
        return 2;
    }
    if (width == 0 || height == 0) {
        std::fprintf(stderr, "pardovex-bench-input: tamanho inválido\n");
        return 2;
    }

    std::uint64_t bytes = std::uint64_t{width} * height * 2;
    TIFF* tiff = XTIFFOpen(argv[4], bytes > 0xF0000000u ? "w8" : "w");
    if (!tiff) {
        std::fprintf(stderr, "pardovex-bench-input: não foi possível criar %s\n", argv[4]);
        return 1;
    }
    modis::SetInt16BandTags(tiff, width, height, compression);
    if (predictor != PREDICTOR_NONE)
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, predictor);
    modis::SetSinusoidalGeoreferencing(tiff, kPixelSize);

    bool ok = tiles ? WriteTiles(tiff, width, height)
                    : WriteStrips(tiff, width, height, compression == COMPRESSION_LZW ? 16 : 1);
    ok = ok && TIFFWriteDirectory(tiff);
    XTIFFClose(tiff);
    if (!ok) {
        std::fprintf(stderr, "pardovex-bench-input: erro ao gravar %s\n", argv[4]);
        std::remove(argv[4]);
        return 1;
    }
    return 0;
}
