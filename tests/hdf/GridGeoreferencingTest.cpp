// The grid's georeferencing as written onto a GeoTIFF: the tie point and pixel size from the
// corners, and GeoKeys that other software reads as the grid's projection.
#include "GridGeoreferencing.h"
#include "FieldReaderProxy.h"
#include "TestFiles.h"
#include "TestGranule.h"

#include <geotiffio.h>
#include <gtest/gtest.h>
#include <xtiffio.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>

namespace {

// What GDAL's own reading of the GeoTIFF makes of its coordinate system.
std::string Proj4Of(const std::string& path)
{
    std::string command = "gdalsrsinfo -o proj4 '" + path + "' 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "";
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        text += buffer;
    pclose(pipe);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    while (!text.empty() && text.front() == '\n')
        text.erase(0, 1);
    return text;
}

// A one-row 8-bit GeoTIFF carrying the field's grid's georeferencing.
bool WriteGeoTiff(const std::string& path, const FieldReaderProxy& reader)
{
    TIFF* tiff = XTIFFOpen(path.c_str(), "w");
    if (!tiff)
        return false;
    std::vector<std::uint8_t> row(reader.Width());
    bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, reader.Width()) && TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 1) &&
              TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8) && TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1) &&
              TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK) &&
              WriteGridGeoreferencing(tiff, reader.Georeferencing()) && TIFFWriteScanline(tiff, row.data(), 0, 0) >= 0;
    XTIFFClose(tiff);
    return ok;
}

int KeyValue(const TiffContents& tiff, int id)
{
    for (const GeoKey& key : tiff.geoKeys)
        if (key.id == id && !key.numbers.empty())
            return static_cast<int>(key.numbers[0]);
    return -1;
}

double DoubleKey(const TiffContents& tiff, int id)
{
    for (const GeoKey& key : tiff.geoKeys)
        if (key.id == id && !key.numbers.empty())
            return key.numbers[0];
    return NAN;
}

TEST(GridGeoreferencing, SinusoidalTileIsTheModisSphere)
{
    TempFolder folder;
    TestGranule granule;
    // Tile h12v10 of the MODIS grid, and a central meridian and false origin of its own.
    TestGrid& grid = granule.grids[0];
    grid.upperLeft = {-20015109.354 + 12 * kModisTileSize, 10007554.677 - 10 * kModisTileSize};
    grid.lowerRight = {grid.upperLeft[0] + kModisTileSize, grid.upperLeft[1] - kModisTileSize};
    ASSERT_TRUE(WriteTestGranule(folder / "g.hdf", granule));
    FieldReaderProxy reader;
    ASSERT_EQ(reader.Open((folder / "g.hdf").c_str(), "NDVI"), FieldOpenStatus::Ok);
    ASSERT_TRUE(WriteGeoTiff(folder / "out.tif", reader));

    TiffContents out = ReadTiff(folder / "out.tif");
    // The metadata keeps corners to the micrometre.
    ASSERT_EQ(out.tiepoints.size(), 6u);
    EXPECT_NEAR(out.tiepoints[3], grid.upperLeft[0], 1e-6);
    EXPECT_NEAR(out.tiepoints[4], grid.upperLeft[1], 1e-6);
    ASSERT_EQ(out.pixelScale.size(), 3u);
    EXPECT_NEAR(out.pixelScale[0], kModisTileSize / 20, 1e-9);
    EXPECT_NEAR(out.pixelScale[1], kModisTileSize / 10, 1e-9);
    EXPECT_EQ(KeyValue(out, GTModelTypeGeoKey), ModelTypeProjected);
    EXPECT_EQ(KeyValue(out, GTRasterTypeGeoKey), RasterPixelIsArea);
    EXPECT_EQ(KeyValue(out, ProjCoordTransGeoKey), 24); // CT_Sinusoidal
    EXPECT_EQ(KeyValue(out, ProjLinearUnitsGeoKey), 9001);
    EXPECT_EQ(KeyValue(out, GeogAngularUnitsGeoKey), 9102);
    EXPECT_EQ(DoubleKey(out, GeogSemiMajorAxisGeoKey), kModisRadius);
    EXPECT_EQ(DoubleKey(out, GeogSemiMinorAxisGeoKey), kModisRadius);
    EXPECT_EQ(Proj4Of(folder / "out.tif"), "+proj=sinu +lon_0=0 +x_0=0 +y_0=0 +R=6371007.181 +units=m +no_defs");
}

TEST(GridGeoreferencing, ProjectionParametersReachTheKeys)
{
    TempFolder folder;
    TestGranule granule;
    granule.grids[0].projectionParameters[4] = -45030000.0; // 45 degrees 30 minutes west, packed
    granule.grids[0].projectionParameters[6] = 1000;
    granule.grids[0].projectionParameters[7] = -2000;
    ASSERT_TRUE(WriteTestGranule(folder / "g.hdf", granule));
    FieldReaderProxy reader;
    ASSERT_EQ(reader.Open((folder / "g.hdf").c_str(), "NDVI"), FieldOpenStatus::Ok);
    ASSERT_TRUE(WriteGeoTiff(folder / "out.tif", reader));
    EXPECT_EQ(Proj4Of(folder / "out.tif"),
              "+proj=sinu +lon_0=-45.5 +x_0=1000 +y_0=-2000 +R=6371007.181 +units=m +no_defs");
}

TEST(GridGeoreferencing, GeographicGridIsInDegrees)
{
    TempFolder folder;
    TestGrid grid;
    grid.name = "MOD_Grid_monthly_CMG_VI";
    grid.width = 36;
    grid.height = 18;
    grid.projection = 0;
    grid.sphere = 0;
    grid.projectionParameters = {};
    grid.upperLeft = {-180000000.0, 90000000.0}; // packed degrees
    grid.lowerRight = {180000000.0, -90000000.0};
    TestGranule granule;
    granule.grids = {grid};
    granule.grids[0].fields[0].name = "CMG 0.05 Deg Monthly NDVI";
    ASSERT_TRUE(WriteTestGranule(folder / "g.hdf", granule));
    FieldReaderProxy reader;
    ASSERT_EQ(reader.Open((folder / "g.hdf").c_str(), "CMG 0.05 Deg Monthly NDVI"), FieldOpenStatus::Ok);
    ASSERT_TRUE(WriteGeoTiff(folder / "out.tif", reader));
    TiffContents out = ReadTiff(folder / "out.tif");
    EXPECT_EQ(out.tiepoints, (std::vector<double>{0, 0, 0, -180, 90, 0}));
    EXPECT_EQ(out.pixelScale, (std::vector<double>{10, 10, 0}));
    EXPECT_EQ(KeyValue(out, GTModelTypeGeoKey), ModelTypeGeographic);
    // HDF-EOS gives geographic grids GCTP's default spheroid, Clarke 1866, as GDAL reads them.
    EXPECT_EQ(Proj4Of(folder / "out.tif"), "+proj=longlat +ellps=clrk66 +no_defs");
}

// The corners the granule's own structure metadata states, read from the file's bytes.
struct StatedCorners {
    double left = 0, top = 0, right = 0, bottom = 0;
    int columns = 0, rows = 0;
};

// The number after the first occurrence of key, and the one after the comma that follows it.
std::pair<double, double> NumbersAfter(const std::string& text, const std::string& key)
{
    std::size_t at = text.find(key);
    if (at == std::string::npos)
        return {NAN, NAN};
    char* end = nullptr;
    double first = std::strtod(text.c_str() + at + key.size(), &end);
    double second = *end == ',' ? std::strtod(end + 1, nullptr) : NAN;
    return {first, second};
}

StatedCorners CornersInMetadata(const std::string& path)
{
    std::string bytes = ReadFileBytes(path);
    // The current metadata, not the one the subset was cut from ("OldStructMetadata").
    bytes = bytes.substr(bytes.find("GridStructure"));
    StatedCorners corners;
    corners.columns = static_cast<int>(NumbersAfter(bytes, "XDim=").first);
    corners.rows = static_cast<int>(NumbersAfter(bytes, "YDim=").first);
    std::tie(corners.left, corners.top) = NumbersAfter(bytes, "UpperLeftPointMtrs=(");
    std::tie(corners.right, corners.bottom) = NumbersAfter(bytes, "LowerRightMtrs=(");
    return corners;
}

struct RealGranule {
    const char* file;
    const char* field;
    int h, v;        // the MODIS tile
    int tileColumns; // of the tile at the granule's resolution
};

class RealGranules : public testing::TestWithParam<RealGranule> {};

TEST_P(RealGranules, LieOnTheirModisTile)
{
    const RealGranule& real = GetParam();
    std::string name = std::string("hdf/") + real.file;
    if (std::string why = MissingFixture(name); !why.empty())
        GTEST_SKIP() << why;
    TempFolder folder;
    FieldReaderProxy reader;
    ASSERT_EQ(reader.Open(FixturePath(name).c_str(), real.field), FieldOpenStatus::Ok);
    ASSERT_TRUE(WriteGeoTiff(folder / "out.tif", reader));
    TiffContents out = ReadTiff(folder / "out.tif");
    ASSERT_EQ(out.tiepoints.size(), 6u);
    ASSERT_EQ(out.pixelScale.size(), 3u);

    // The tile's corner and pixel size, computed from the tile numbers alone.
    const double tileLeft = -20015109.354 + real.h * kModisTileSize;
    const double tileTop = 10007554.677 - real.v * kModisTileSize;
    const double pixel = kModisTileSize / real.tileColumns;
    EXPECT_NEAR(out.pixelScale[0], pixel, 1e-6);
    EXPECT_NEAR(out.pixelScale[1], pixel, 1e-6);
    // A subset starts a whole number of pixels into its tile.
    double columnsIn = (out.tiepoints[3] - tileLeft) / pixel, rowsIn = (tileTop - out.tiepoints[4]) / pixel;
    EXPECT_NEAR(columnsIn, std::round(columnsIn), 1e-5);
    EXPECT_NEAR(rowsIn, std::round(rowsIn), 1e-5);
    EXPECT_GE(std::round(columnsIn), 0);
    EXPECT_GE(std::round(rowsIn), 0);
    EXPECT_LE(std::round(columnsIn) + reader.Width() + 0.0, real.tileColumns);

    // And exactly the corners the granule states.
    StatedCorners stated = CornersInMetadata(FixturePath(name));
    ASSERT_EQ(stated.columns, static_cast<int>(reader.Width()));
    EXPECT_EQ(out.tiepoints, (std::vector<double>{0, 0, 0, stated.left, stated.top, 0}));
    EXPECT_DOUBLE_EQ(out.pixelScale[0], (stated.right - stated.left) / stated.columns);
    EXPECT_DOUBLE_EQ(out.pixelScale[1], (stated.top - stated.bottom) / stated.rows);
    EXPECT_EQ(Proj4Of(folder / "out.tif"), "+proj=sinu +lon_0=0 +x_0=0 +y_0=0 +R=6371007.181 +units=m +no_defs");
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RealGranules,
    testing::Values(RealGranule{"MOD11B2.A2017001.h14v04.006.2017013155631.hdf", "LST_Day_6km", 14, 4, 200},
                    RealGranule{"MOD09A1.A2017193.h18v04.006.2017202035302.hdf", "sur_refl_b01", 18, 4, 2400}),
    [](const testing::TestParamInfo<RealGranule>& info) { return std::string(info.param.file).substr(0, 7); });

} // namespace
