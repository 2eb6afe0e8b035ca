// Mosaics of GeoTIFFs and granules the tests write, against gdalbuildvrt of the same inputs
// (the earliest input on top, its fill transparent) mapped by the program's own rule, and the
// inputs a mosaic refuses, naming the first that differs.
#include "ModisTile.h"
#include "ReferenceImage.h"
#include "RunProgram.h"
#include "TestFiles.h"
#include "TestGranule.h"
#include "pardovex/Conversion.h"
#include "pardovex/Messages.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

using namespace pardovex;

namespace {

// The 250 m pixel sizes in circulation: from the granules' corners, from scripts, from the sphere.
constexpr double kPixels[] = {231.65635826395834, 231.656358263889, 231.6563582846923};
constexpr std::int16_t kNoFill = -32768; // what uncovered pixels take when the inputs name no fill

// One input: a tile of the MODIS grid's cell h, v, moved by pixels within it.
struct Tile {
    std::string name;
    int h = 0, v = 0;
    double column = 0, row = 0; // pixels from the cell's upper-left corner
    std::uint32_t width = 24, height = 16;
    double pixel = kPixels[0];
    PieceLayout layout{};
    int seed = 1;
    bool holes = false;      // a block of fill samples in the middle
    bool geographic = false; // WGS 84 keys instead of the sinusoidal ones
    bool otherCitation = false;
    bool unsignedSamples = false;
    bool granule = false; // an HDF-EOS2 granule's NDVI field instead of a GeoTIFF
    double granuleFill = -3000;
    bool absent = false; // named, never written
    bool placed = true;  // false: no tie point nor pixel size
};

std::int16_t SampleAt(const Tile& tile, std::uint32_t x, std::uint32_t y, std::int16_t fill)
{
    if (tile.holes && x >= tile.width / 4 && x < tile.width * 3 / 4 && y >= tile.height / 4 && y < tile.height * 3 / 4)
        return fill;
    return static_cast<std::int16_t>((tile.seed * 977 + y * 131 + x * 17) % 12000 - 2000);
}

bool WriteTile(const std::string& path, const Tile& tile)
{
    const auto [west, north] = ModisCellCorner(tile.h, tile.v, tile.column, tile.row, tile.pixel);
    if (tile.granule) {
        TestGranule granule;
        TestGrid& grid = granule.grids.front();
        grid.width = tile.width;
        grid.height = tile.height;
        // Corners of six decimals, as MODIS writes them.
        auto six = [](double v) { return std::round(v * 1e6) / 1e6; };
        grid.upperLeft = std::array<double, 2>{six(west), six(north)};
        grid.lowerRight =
            std::array<double, 2>{six(west + tile.width * tile.pixel), six(north - tile.height * tile.pixel)};
        TestField& field = grid.fields.front();
        field.fillValue = tile.granuleFill;
        field.validRange = std::make_pair(-2000.0, 10000.0);
        field.samples.clear();
        for (std::uint32_t y = 0; y < tile.height; ++y)
            for (std::uint32_t x = 0; x < tile.width; ++x)
                field.samples.push_back(SampleAt(tile, x, y, static_cast<std::int16_t>(tile.granuleFill)));
        return WriteTestGranule(path, granule);
    }
    ModisTile written;
    written.upperLeft = {west, north};
    written.width = tile.width;
    written.height = tile.height;
    written.pixel = tile.pixel;
    written.layout = tile.layout;
    for (std::uint32_t y = 0; y < tile.height; ++y)
        for (std::uint32_t x = 0; x < tile.width; ++x)
            written.samples.push_back(SampleAt(tile, x, y, kNoFill));
    written.citation = tile.otherCitation ? "Sinusoidal (other tool)" : "unnamed";
    TestImage image = ModisTileImage(written);
    if (!tile.placed) {
        image.tiepoints.clear();
        image.pixelScale.clear();
    }
    if (tile.unsignedSamples)
        image.sampleFormat = SAMPLEFORMAT_UINT;
    if (tile.geographic)
        image.geoKeys = SetWgs84Keys;
    return WriteTestTiff(path, image);
}

// The letter test on the file's name alone: the test folder's name must not choose the rule.
MappingRule RuleOfName(std::string_view text)
{
    return ChooseMappingRule(std::filesystem::path(std::string(text)).filename().string());
}

std::string DefaultName(const Tile& tile, std::size_t k)
{
    if (!tile.name.empty())
        return tile.name;
    char name[96];
    std::snprintf(name, sizeof name, "MOD13Q1.A2024001.h%02dv%02d.061.%zu.NDVI.%s", tile.h, tile.v, k,
                  tile.granule ? "hdf" : "tif");
    return name;
}

struct Written {
    std::vector<std::filesystem::path> paths;
    std::vector<std::string> gdalNames; // what gdalbuildvrt reads
};

Written WriteTiles(const TempFolder& folder, const std::vector<Tile>& tiles)
{
    Written written;
    for (std::size_t k = 0; k < tiles.size(); ++k) {
        const std::string path = folder / DefaultName(tiles[k], k);
        EXPECT_TRUE(tiles[k].absent || WriteTile(path, tiles[k])) << path;
        written.paths.push_back(path);
        written.gdalNames.push_back(
            tiles[k].granule ? "HDF4_EOS:EOS_GRID:\"" + path + "\":MODIS_Grid_16DAY_250m_500m_VI:NDVI" : path);
    }
    return written;
}

struct Layout {
    const char* name;
    std::vector<Tile> tiles;
};

void PrintTo(const Layout& layout, std::ostream* os)
{
    *os << layout.name;
}

// A 2 x 2 of cells h10..11, v5..6, each tile whole in its cell's corner.
std::vector<Tile> TwoByTwo(Tile base, bool skipLast = false)
{
    std::vector<Tile> tiles;
    int seed = 1;
    for (int v = 5; v <= 6; ++v)
        for (int h = 10; h <= 11; ++h) {
            Tile tile = base;
            tile.h = h;
            tile.v = v;
            // Ends on the cell's east and south edges, so that neighbours touch.
            tile.column = kModisCell / tile.pixel - tile.width;
            tile.row = kModisCell / tile.pixel - tile.height;
            if (h == 11)
                tile.column = 0;
            if (v == 6)
                tile.row = 0;
            tile.seed = seed++;
            tiles.push_back(tile);
        }
    if (skipLast)
        tiles.pop_back();
    return tiles;
}

std::vector<Tile> Ring()
{
    // Three by three tiles of a cell, the middle one missing.
    std::vector<Tile> tiles;
    int seed = 1;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            if (r == 1 && c == 1)
                continue;
            Tile tile;
            tile.h = 20;
            tile.v = 8;
            tile.column = 100 + c * 24;
            tile.row = 50 + r * 16;
            tile.seed = seed++;
            tile.layout.compression = COMPRESSION_ADOBE_DEFLATE;
            tile.layout.rowsPerStrip = 5;
            tiles.push_back(tile);
        }
    return tiles;
}

std::vector<Tile> MixedPixelSizes()
{
    Tile base;
    base.width = 30;
    base.height = 20;
    std::vector<Tile> tiles = TwoByTwo(base);
    for (std::size_t k = 0; k < tiles.size(); ++k)
        tiles[k].pixel = kPixels[k % 3];
    return tiles;
}

std::vector<Tile> Overlapping()
{
    // The first tile has holes of fill; the second covers half of it, and shows only there.
    Tile first, second, third;
    first.h = second.h = third.h = 3;
    first.v = second.v = third.v = 7;
    first.width = 40;
    first.height = 30;
    first.holes = true;
    second.column = 20;
    second.row = 10;
    second.width = 40;
    second.height = 30;
    second.seed = 2;
    second.holes = true;
    third.column = 30;
    third.row = 5;
    third.seed = 3;
    third.layout.compression = COMPRESSION_LZW;
    return {first, second, third};
}

std::vector<Tile> Big()
{
    // Large enough for the band to be read by the pool's threads: a striped input split
    // among them, one read through its own reader (tiled), uncompressed and Deflate.
    Tile base;
    base.width = 300;
    base.height = 220;
    std::vector<Tile> tiles = TwoByTwo(base);
    tiles[0].layout.rowsPerStrip = 3;
    tiles[1].layout.compression = COMPRESSION_ADOBE_DEFLATE;
    tiles[1].layout.predictor = PREDICTOR_HORIZONTAL;
    tiles[1].layout.rowsPerStrip = 7;
    tiles[2].layout.tileWidth = tiles[2].layout.tileLength = 64;
    tiles[3].layout.compression = COMPRESSION_LZW;
    tiles[3].holes = true;
    return tiles;
}

std::vector<Tile> BigStrips()
{
    // The same, every input striped: each of the pipeline's workers reads its own rows.
    std::vector<Tile> tiles = Big();
    tiles[2].layout = PieceLayout{};
    tiles[2].layout.rowsPerStrip = 16;
    tiles[2].layout.bigEndian = true;
    return tiles;
}

std::vector<Tile> Granules(bool overlap)
{
    Tile base;
    base.granule = true;
    base.width = 40;
    base.height = 30;
    base.holes = true;
    std::vector<Tile> tiles = TwoByTwo(base);
    if (overlap) {
        // A subset of the second cell's tile reaching into the first's.
        Tile over = base;
        over.h = 11;
        over.v = 5;
        over.column = -10;
        over.row = kModisCell / over.pixel - 20;
        over.seed = 9;
        tiles.push_back(over);
    }
    return tiles;
}

std::vector<Tile> NamedAcrossTwoCells()
{
    // Named h11v05 but reaching into h12v05: a subset across a cell's edge is still its tile.
    Tile a, b;
    a.h = b.h = 11;
    a.v = b.v = 5;
    a.column = kModisCell / a.pixel - 12;
    b.column = kModisCell / b.pixel - 12 - 24;
    b.otherCitation = true; // the same CRS, named otherwise
    b.seed = 2;
    return {a, b};
}

class Layouts : public testing::TestWithParam<Layout> {};

TEST_P(Layouts, MatchGdalbuildvrt)
{
    TempFolder folder;
    const Written inputs = WriteTiles(folder, GetParam().tiles);
    const bool granules = GetParam().tiles.front().granule;
    const std::int16_t fill = granules ? static_cast<std::int16_t>(GetParam().tiles.front().granuleFill) : kNoFill;

    // GDAL's: the last source on top, so the inputs are given in reverse.
    std::vector<std::string> vrt = {"gdalbuildvrt",       "-q",         "-srcnodata",
                                    std::to_string(fill), "-vrtnodata", std::to_string(fill),
                                    folder / "gdal.vrt"};
    for (auto name = inputs.gdalNames.rbegin(); name != inputs.gdalNames.rend(); ++name)
        vrt.push_back(*name);
    ASSERT_EQ(RunProgram(vrt, folder.Path()).status, 0);
    ASSERT_EQ(RunProgram({"gdal_translate", "-q", folder / "gdal.vrt", folder / "gdal.tif"}, folder.Path()).status, 0);
    std::optional<ReferenceImage> reference = ReadReference(folder / "gdal.tif", 1 << 24);
    ASSERT_TRUE(reference);
    const TiffContents gdal = ReadTiff(folder / "gdal.tif");

    std::string pipelineBytes;
    for (Engine engine : {Engine::Pipeline, Engine::RowLoop}) {
        SCOPED_TRACE(engine == Engine::Pipeline ? "pipeline" : "row loop");
        ConvertOptions options;
        options.chooseRule = RuleOfName;
        options.engine = engine;
        const std::string output = folder / "mosaic.tif";
        ConvertResult result = Convert(inputs.paths, output, options);
        ASSERT_TRUE(result.Ok()) << ResultMessage(result) << " " << result.file;
        const TiffContents out = ReadTiff(output);
        ASSERT_EQ(out.width, reference->width);
        ASSERT_EQ(out.height, reference->height);
        std::size_t wrong = 0, first = 0;
        for (std::size_t i = 0; i < reference->samples.size(); ++i)
            if (out.samples8[i] != MapSample(MappingRule::Index, reference->samples[i]) && wrong++ == 0)
                first = i;
        EXPECT_EQ(wrong, 0u) << "first at column " << first % out.width << ", row " << first / out.width;
        // Placed where GDAL places the union: the first input's pixel size, at the union's corner.
        ASSERT_EQ(out.tiepoints.size(), 6u);
        ASSERT_EQ(gdal.tiepoints.size(), 6u);
        EXPECT_NEAR(out.tiepoints[3], gdal.tiepoints[3], 1e-3);
        EXPECT_NEAR(out.tiepoints[4], gdal.tiepoints[4], 1e-3);
        EXPECT_NEAR(out.pixelScale[0], gdal.pixelScale[0], 1e-9 * gdal.pixelScale[0]);
        // The granules' fill is marked as for one granule. Where GeoTIFFs name none, the areas
        // no input covers are marked in the fill mask, exactly those pixels.
        if (granules) {
            EXPECT_EQ(out.gdalNodata, std::to_string(MapSample(MappingRule::Index, fill)));
        } else {
            EXPECT_FALSE(out.gdalNodata);
            const std::vector<std::uint8_t> mask = MaskOf(output);
            ASSERT_EQ(mask.size(), reference->samples.size());
            std::size_t misplaced = 0;
            for (std::size_t i = 0; i < mask.size(); ++i)
                misplaced += mask[i] != (reference->samples[i] != fill ? 1 : 0);
            EXPECT_EQ(misplaced, 0u);
        }
        // Every engine writes the same bytes.
        if (engine == Engine::Pipeline)
            pipelineBytes = ReadFileBytes(output);
        else
            EXPECT_TRUE(ReadFileBytes(output) == pipelineBytes);
        std::filesystem::remove(output);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Mosaics, Layouts,
    testing::Values(Layout{"TwoByTwo", TwoByTwo(Tile{})}, Layout{"TwoByTwoOneMissing", TwoByTwo(Tile{}, true)},
                    Layout{"RingWithoutMiddle", Ring()}, Layout{"ThreePixelSizes", MixedPixelSizes()},
                    Layout{"LaterOnlyOverFill", Overlapping()}, Layout{"BandsOnThreads", Big()},
                    Layout{"RowsOnEachThread", BigStrips()}, Layout{"NamedAcrossTwoCells", NamedAcrossTwoCells()},
                    Layout{"Granules", Granules(false)}, Layout{"GranuleOverOthersFill", Granules(true)}),
    [](const testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

struct Refusal {
    const char* name;
    std::vector<Tile> tiles;
    ConvertStatus status;
    std::size_t differing; // the input the refusal names
};

void PrintTo(const Refusal& refusal, std::ostream* os)
{
    *os << refusal.name;
}

// Three neighbouring tiles with the third (or another) changed by change.
std::vector<Tile> WithChange(std::size_t which, void (*change)(Tile&))
{
    std::vector<Tile> tiles = TwoByTwo(Tile{}, true);
    change(tiles[which]);
    return tiles;
}

class Refusals : public testing::TestWithParam<Refusal> {};

TEST_P(Refusals, NameTheFirstThatDiffersAndWriteNothing)
{
    TempFolder folder;
    const Written inputs = WriteTiles(folder, GetParam().tiles);
    const std::vector<std::string> before = ListFolder(folder.Path());
    ConvertOptions options;
    options.chooseRule = RuleOfName;
    ConvertResult result = Convert(inputs.paths, folder / "mosaic.tif", options);
    EXPECT_EQ(result.status, GetParam().status) << ResultMessage(result);
    EXPECT_EQ(result.file, inputs.paths[GetParam().differing]);
    EXPECT_TRUE(result.output.empty());
    EXPECT_NE(ResultMessage(result), "");
    EXPECT_EQ(ListFolder(folder.Path()), before) << "something was written";
}

INSTANTIATE_TEST_SUITE_P(
    Mosaics, Refusals,
    testing::Values(
        Refusal{"Misaligned", WithChange(2, [](Tile& t) { t.column += 0.25; }), ConvertStatus::MosaicNotAligned, 2},
        Refusal{"NotPlaced", WithChange(1, [](Tile& t) { t.placed = false; }), ConvertStatus::MosaicNotGeoreferenced,
                1},
        Refusal{"OtherPixelSize", WithChange(1, [](Tile& t) { t.pixel *= 1 + 1e-7; }),
                ConvertStatus::MosaicPixelSizeDiffers, 1},
        Refusal{"OtherCrs", WithChange(2, [](Tile& t) { t.geographic = true; }), ConvertStatus::MosaicCrsDiffers, 2},
        Refusal{"OtherRule",
                WithChange(1, [](Tile& t) { t.name = "MOD13Q1.A2024001.h11v05.061.pixel_reliability.tif"; }),
                ConvertStatus::MosaicRuleDiffers, 1},
        Refusal{"WrongTileName", WithChange(2, [](Tile& t) { t.name = "MOD13Q1.A2024001.h12v06.061.NDVI.tif"; }),
                ConvertStatus::MosaicTileNameMismatch, 2},
        Refusal{"FirstWithWrongTileName",
                WithChange(0, [](Tile& t) { t.name = "MOD13Q1.A2024001.h11v05.061.NDVI.tif"; }),
                ConvertStatus::MosaicTileNameMismatch, 0},
        Refusal{"OtherSampleType", WithChange(2, [](Tile& t) { t.unsignedSamples = true; }),
                ConvertStatus::MosaicSampleTypeDiffers, 2},
        Refusal{"GranuleOfOtherFill",
                [] {
                    Tile base;
                    base.granule = true;
                    std::vector<Tile> tiles = TwoByTwo(base);
                    tiles[3].granuleFill = -28672;
                    return tiles;
                }(),
                ConvertStatus::MosaicFillDiffers, 3},
        Refusal{"Missing",
                [] {
                    std::vector<Tile> tiles = TwoByTwo(Tile{});
                    tiles[1].absent = true;
                    return tiles;
                }(),
                ConvertStatus::OpenInputFailed, 1}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Asks the job to stop from the start: the pieces the workers take meanwhile are dropped.
class StopAtOnce : public ConversionProgress {
public:
    bool StopRequested() override { return true; }
};

// A stop asked for ends the job with nothing written, whichever way the mosaic is read: by
// every worker for its own rows, or in bands on the job's thread.
TEST(MosaicStop, LeavesNothing)
{
    for (const Layout& layout : {Layout{"strips", BigStrips()}, Layout{"bands", Big()}}) {
        SCOPED_TRACE(layout.name);
        TempFolder folder;
        const Written inputs = WriteTiles(folder, layout.tiles);
        const std::vector<std::string> before = ListFolder(folder.Path());
        for (Engine engine : {Engine::Pipeline, Engine::RowLoop}) {
            StopAtOnce stop;
            ConvertOptions options;
            options.engine = engine;
            options.progress = &stop;
            EXPECT_EQ(Convert(inputs.paths, folder / "mosaic.tif", options).status, ConvertStatus::Stopped);
            EXPECT_EQ(ListFolder(folder.Path()), before);
        }
    }
}

} // namespace

namespace {

// A damaged strip in one input ends the job with the read message naming it and nothing written, both
// where every worker reads its own rows (the piece is read again the plain way, which fails)
// and where the mosaic is read in bands.
TEST(MosaicDamage, EndsWithTheReadMessage)
{
    for (const Layout& layout : {Layout{"strips", BigStrips()}, Layout{"bands", Big()}}) {
        SCOPED_TRACE(layout.name);
        TempFolder folder;
        const Written inputs = WriteTiles(folder, layout.tiles);
        // The second input is Deflate: garbage halfway through its strips.
        std::string bytes = ReadFileBytes(inputs.paths[1]);
        for (std::size_t i = 0; i < 64; ++i)
            bytes[bytes.size() / 2 + i] = static_cast<char>(0x5a ^ i);
        ASSERT_TRUE(WriteFileBytes(inputs.paths[1], bytes));
        const std::vector<std::string> before = ListFolder(folder.Path());
        for (Engine engine : {Engine::Pipeline, Engine::RowLoop}) {
            ConvertOptions options;
            options.engine = engine;
            const ConvertResult result = Convert(inputs.paths, folder / "mosaic.tif", options);
            EXPECT_EQ(result.status, ConvertStatus::ReadFailed);
            EXPECT_EQ(result.file, inputs.paths[1]);
            EXPECT_EQ(ListFolder(folder.Path()), before);
        }
    }
}

} // namespace
