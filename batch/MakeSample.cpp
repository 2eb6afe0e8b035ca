// pardovex-sample: writes a synthetic MODIS-like 1 km NDVI tile (h13v10, sinusoidal
// projection on the MODIS sphere, fill value -3000 over a lake) for trying the program out.
#include "ModisTiff.h"
#include "TerminalText.h"

#include <xtiffio.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr std::uint32_t kSize = 1200;
constexpr double kPixelSize = 926.625433055833; // metres: a 1 km MODIS tile

std::int16_t NdviAt(std::uint32_t x, std::uint32_t y)
{
    double dx = (x - 820.0) / 110.0, dy = (y - 360.0) / 80.0;
    if (dx * dx + dy * dy < 1.0)
        return modis::kFill; // a lake: no valid observation
    double u = x / double(kSize), v = y / double(kSize);
    double field = 0.35 + 0.4 * std::sin(6.0 * u + 2.0 * v) * std::cos(4.0 * v) + 0.15 * std::sin(40.0 * u * v);
    double ndvi = std::fmin(std::fmax(field, -0.2), 0.95);
    return static_cast<std::int16_t>(std::lround(ndvi * 10000.0));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Uso: pardovex-sample SAÍDA.tif\n");
        return 2;
    }
    // The library's own reports would print the name raw; the messages below name it escaped.
    TIFFSetErrorHandler(nullptr);
    TIFF* tiff = XTIFFOpen(argv[1], "w");
    if (!tiff) {
        std::fprintf(stderr, "pardovex-sample: não foi possível criar %s\n", ForTerminal(argv[1]).c_str());
        return 1;
    }
    modis::SetInt16BandTags(tiff, kSize, kSize, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
    modis::SetSinusoidalGeoreferencing(tiff, kPixelSize);

    std::vector<std::int16_t> row(kSize);
    bool ok = true;
    for (std::uint32_t y = 0; y < kSize && ok; ++y) {
        for (std::uint32_t x = 0; x < kSize; ++x)
            row[x] = NdviAt(x, y);
        ok = TIFFWriteScanline(tiff, row.data(), y, 0) >= 0;
    }
    ok = ok && TIFFWriteDirectory(tiff);
    XTIFFClose(tiff);
    if (!ok) {
        std::fprintf(stderr, "pardovex-sample: erro ao gravar %s\n", ForTerminal(argv[1]).c_str());
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
