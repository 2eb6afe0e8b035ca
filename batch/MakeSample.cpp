// pardovex-sample: writes a synthetic MODIS-like 1 km NDVI tile (h13v10, sinusoidal
// projection on the MODIS sphere, fill value -3000 over a lake) for trying the program out.
#include "TerminalText.h"

#include <geo_normalize.h>
#include <geotiffio.h>
#include <xtiffio.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr std::uint32_t kSize = 1200;
constexpr double kPixelSize = 926.625433055833; // metres: a 1 km MODIS tile
constexpr double kSphereRadius = 6371007.181;
constexpr double kTileWest = -5559752.598333;  // h13
constexpr double kTileNorth = -1111950.519667; // v10
constexpr std::int16_t kFill = -3000;

std::int16_t NdviAt(std::uint32_t x, std::uint32_t y)
{
    double dx = (x - 820.0) / 110.0, dy = (y - 360.0) / 80.0;
    if (dx * dx + dy * dy < 1.0)
        return kFill; // a lake: no valid observation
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
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kSize);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kSize);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_INT);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);

    double tiepoint[6] = {0, 0, 0, kTileWest, kTileNorth, 0};
    double scale[3] = {kPixelSize, kPixelSize, 0};
    TIFFSetField(tiff, TIFFTAG_GEOTIEPOINTS, 6, tiepoint);
    TIFFSetField(tiff, TIFFTAG_GEOPIXELSCALE, 3, scale);

    GTIF* keys = GTIFNew(tiff);
    GTIFKeySet(keys, GTModelTypeGeoKey, TYPE_SHORT, 1, ModelTypeProjected);
    GTIFKeySet(keys, GTRasterTypeGeoKey, TYPE_SHORT, 1, RasterPixelIsArea);
    GTIFKeySet(keys, GTCitationGeoKey, TYPE_ASCII, 0, "Sinusoidal (MODIS)");
    GTIFKeySet(keys, GeographicTypeGeoKey, TYPE_SHORT, 1, KvUserDefined);
    GTIFKeySet(keys, GeogCitationGeoKey, TYPE_ASCII, 0, "Esfera MODIS 6371007.181 m");
    GTIFKeySet(keys, GeogGeodeticDatumGeoKey, TYPE_SHORT, 1, KvUserDefined);
    GTIFKeySet(keys, GeogAngularUnitsGeoKey, TYPE_SHORT, 1, Angular_Degree);
    GTIFKeySet(keys, GeogSemiMajorAxisGeoKey, TYPE_DOUBLE, 1, kSphereRadius);
    GTIFKeySet(keys, GeogSemiMinorAxisGeoKey, TYPE_DOUBLE, 1, kSphereRadius);
    GTIFKeySet(keys, ProjectedCSTypeGeoKey, TYPE_SHORT, 1, KvUserDefined);
    GTIFKeySet(keys, ProjectionGeoKey, TYPE_SHORT, 1, KvUserDefined);
    GTIFKeySet(keys, ProjCoordTransGeoKey, TYPE_SHORT, 1, CT_Sinusoidal);
    GTIFKeySet(keys, ProjLinearUnitsGeoKey, TYPE_SHORT, 1, Linear_Meter);
    GTIFKeySet(keys, ProjCenterLongGeoKey, TYPE_DOUBLE, 1, 0.0);
    GTIFKeySet(keys, ProjFalseEastingGeoKey, TYPE_DOUBLE, 1, 0.0);
    GTIFKeySet(keys, ProjFalseNorthingGeoKey, TYPE_DOUBLE, 1, 0.0);
    GTIFWriteKeys(keys);
    GTIFFree(keys);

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
