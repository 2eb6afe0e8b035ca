// A region of the input: the converter's window against gdal_translate -projwin of the same
// input on the window that GDAL and PROJ, apart from the converter, find the box covers
// (snapped_window.py); the same pixels, mapped by the same rule, and the same georeferencing.
#include "BothEngines.h"
#include "ModisTile.h"
#include "ReferenceImage.h"
#include "RunProgram.h"
#include "TestFiles.h"
#include "TestGranule.h"
#include "pardovex/Conversion.h"
#include "pardovex/Messages.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <sstream>

using pardovex::Box;
using pardovex::Engine;

namespace {

constexpr double kPixel = 926.625433055833; // the MODIS sinusoidal grid's 1 km pixel
// A corner of tile h12v09, 100 rows above the equator, so that boxes cross it: the meridians
// of the sinusoidal reach furthest east or west there, between the corners of a box.
constexpr double kLeft = -6671703.118, kTop = 100 * kPixel;

// Inputs the test writes, and real GeoTIFFs of the fixtures: an Albers one whose GeoKeys
// name WGS 84 and change its axis, and a WGS 84 one whose pixels are points.
enum class Source {
    Sinusoidal,
    Geographic,
    Granule,
    AlbersFixture,
    PixelIsPointFixture,
    WithoutGeoKeys, // a tie point and a pixel scale, and no CRS
    WithoutLattice, // GeoKeys, and no tie point
};

const char* FixtureName(Source source)
{
    switch (source) {
    case Source::AlbersFixture:
        return "albers_int16_500x500.tif";
    case Source::PixelIsPointFixture:
        return "wgs84_int16_4x4_pixelispoint.tif";
    default:
        return nullptr;
    }
}

std::vector<std::int16_t> Pattern(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::int16_t> samples(std::size_t{width} * height);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            samples[std::size_t{y} * width + x] = static_cast<std::int16_t>((x * 131 + y * 71) % 20000 - 2000);
    return samples;
}

// The input, and the name GDAL opens it by.
struct WrittenInput {
    std::string path, gdalName;
};

WrittenInput WriteInput(Source source, const TempFolder& folder)
{
    WrittenInput input;
    if (const char* fixture = FixtureName(source)) {
        input.path = folder / fixture;
        EXPECT_TRUE(WriteFileBytes(input.path, ReadFileBytes(FixturePath(fixture))));
        input.gdalName = input.path;
        return input;
    }
    if (source == Source::Granule) {
        input.path = folder / "MOD13A2.A2020001.h12v09.061.hdf";
        TestGranule granule;
        TestGrid& grid = granule.grids[0];
        grid.width = 240;
        grid.height = 120;
        grid.upperLeft = {kLeft, kTop};
        grid.lowerRight = {kLeft + 240 * kPixel, kTop - 120 * kPixel};
        EXPECT_TRUE(WriteTestGranule(input.path, granule));
        input.gdalName = "HDF4_EOS:EOS_GRID:\"" + input.path + "\":" + grid.name + ":" + grid.fields[0].name;
        return input;
    }
    TestImage image;
    if (source == Source::Sinusoidal) {
        // Deflate tiles, so that a window starts inside a tile and inside a row of tiles.
        ModisTile tile;
        tile.upperLeft = {kLeft, kTop};
        tile.width = 300;
        tile.height = 200;
        tile.pixel = kPixel;
        tile.samples = Pattern(300, 200);
        tile.layout = PieceLayout{8, 2, false, std::nullopt, 16, 16};
        image = ModisTileImage(tile);
        input.path = folder / "sinusoidal.tif";
    } else if (source == Source::WithoutGeoKeys || source == Source::WithoutLattice) {
        image = LaidOutImage(40, 30, Pattern(40, 30), PieceLayout{});
        if (source == Source::WithoutGeoKeys)
            image.geoKeys = nullptr;
        else
            image.tiepoints.clear(), image.pixelScale.clear();
        input.path = folder / "incompleta.tif";
    } else {
        // Deflate strips of 8 rows, so that a window starts inside a strip.
        image = LaidOutImage(360, 180, Pattern(360, 180), PieceLayout{8, 1, false, 8, 0, 0});
        image.tiepoints = {0, 0, 0, 10, 50, 0};
        image.pixelScale = {0.01, 0.01, 0};
        input.path = folder / "geographic.tif";
    }
    EXPECT_TRUE(WriteTestTiff(input.path, image));
    input.gdalName = input.path;
    return input;
}

struct RegionCase {
    const char* name;
    Source source;
    bool degrees; // lonLatBox, or window in the CRS's units
    Box box;
    ConvertStatus expected = ConvertStatus::Ok;
    std::uint32_t width = 0, height = 0; // when set, the window's size the case is about
};

void PrintTo(const RegionCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string BoxArguments(const Box& box)
{
    std::ostringstream text;
    text.precision(17);
    text << box.xmin << ' ' << box.ymin << ' ' << box.xmax << ' ' << box.ymax;
    return text.str();
}

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

class Regions : public testing::TestWithParam<RegionCase> {};

TEST_P(Regions, MatchGdalOnTheSnappedWindow)
{
    const RegionCase& c = GetParam();
    if (const char* fixture = FixtureName(c.source); fixture && !MissingFixture(fixture).empty())
        GTEST_SKIP() << MissingFixture(fixture);
    TempFolder folder;
    const WrittenInput input = WriteInput(c.source, folder);
    BothEnginesOptions options;
    options.conversion.rule = MappingRule::Default;
    (c.degrees ? options.conversion.region.lonLatBox : options.conversion.region.window) = c.box;
    std::vector<std::string> failures;
    options.inspect = [&](const std::string& output) {
        const std::string projected = folder / "projwin.tif";
        std::vector<std::string> arguments{"/usr/bin/python3", PARDOVEX_SNAPPED_WINDOW_SCRIPT, "snap", input.gdalName,
                                           c.degrees ? "lonlat" : "crs"};
        for (const std::string& value : Words(BoxArguments(c.box)))
            arguments.push_back(value);
        const ProgramRun oracle = RunProgram(arguments, folder.Path());
        const std::vector<std::string> lines = LinesOf(oracle.out);
        if (oracle.status != 0 || lines.size() != 2) {
            failures.push_back("snapped_window.py: " + oracle.out + oracle.err);
            return;
        }
        const std::vector<std::string> corners = Words(lines[0]), pixels = Words(lines[1]);
        if (c.width && (pixels[2] != std::to_string(c.width) || pixels[3] != std::to_string(c.height)))
            failures.push_back("the window is " + lines[1] + " for GDAL and PROJ, not the case's own size");
        const ProgramRun translated = RunProgram({"gdal_translate", "-q", "-projwin", corners[0], corners[1],
                                                  corners[2], corners[3], input.gdalName, projected},
                                                 folder.Path());
        if (translated.status != 0) {
            failures.push_back("gdal_translate: " + translated.err);
            return;
        }
        const std::optional<ReferenceImage> reference = ReadReference(projected, 1 << 22);
        if (!reference) {
            failures.push_back("gdal_translate's window does not read");
            return;
        }
        if (std::string wrong = CompareOutput(output, *reference, MappingRule::Default); !wrong.empty())
            failures.push_back("pixels: " + wrong);
        const ProgramRun same =
            RunProgram({"/usr/bin/python3", PARDOVEX_SNAPPED_WINDOW_SCRIPT, "same", output, projected}, folder.Path());
        if (same.out != "same\n")
            failures.push_back("georeferencing: " + same.out + same.err);
    };
    const BothEngineRuns runs = ConvertWithBothEngines(input.path, folder / "saida.tif", options);
    EXPECT_EQ(runs.pipeline.status, c.expected) << pardovex::StatusMessage(runs.pipeline.status);
    EXPECT_EQ(EnginesDisagree(runs), "");
    if (c.expected != ConvertStatus::Ok) {
        EXPECT_EQ(ListFolder(folder.Path()), std::vector<std::string>{input.path.substr(folder.Path().size() + 1)});
    }
    for (const std::string& failure : failures)
        ADD_FAILURE() << failure;
}

// The centre of pixel (150, 50) of the sinusoidal input, in degrees.
constexpr double kPixelLon = -58.74735583434031, kPixelLat = 0.41249999996307973;
// A meridian that reaches 0.95 of the way across column 100 at the equator, and a box whose
// latitudes are not symmetric about it, so that no sample of an edge falls on the equator:
// corners and edge samples alone would leave that column out.
constexpr double kBulgingLon = -59.15874999468711;
// Ten columns and rows of the lattice, drawn with a pixel size 1e-10 apart from the input's.
constexpr double kOtherPixel = 926.6254331;

const RegionCase kCases[] = {
    {"sinusoidal_inside_across_equator", Source::Sinusoidal, true, {-59.5, -0.6, -58.5, 0.6}},
    {"sinusoidal_across_west_edge", Source::Sinusoidal, true, {-61, -0.5, -59, 0.5}},
    {"sinusoidal_covering_all", Source::Sinusoidal, true, {-62, -2, -55, 2}, ConvertStatus::Ok, 300, 200},
    {"sinusoidal_one_pixel",
     Source::Sinusoidal,
     true,
     {kPixelLon - 1e-4, kPixelLat - 1e-4, kPixelLon + 1e-4, kPixelLat + 1e-4},
     ConvertStatus::Ok,
     1,
     1},
    {"sinusoidal_meridian_bulging_at_equator",
     Source::Sinusoidal,
     true,
     {kBulgingLon, -29.7, -58, 30.3},
     ConvertStatus::Ok,
     200,
     200},
    {"sinusoidal_outside", Source::Sinusoidal, true, {10, 10, 11, 11}, ConvertStatus::RegionOutsideInput},
    {"sinusoidal_across_antimeridian",
     Source::Sinusoidal,
     true,
     {170, -1, -170, 1},
     ConvertStatus::RegionAcrossAntimeridian},
    {"sinusoidal_south_above_north", Source::Sinusoidal, true, {-59, 1, -58, -1}, ConvertStatus::RegionNotABox},
    {"sinusoidal_latitude_past_pole", Source::Sinusoidal, true, {-59, -1, -58, 91}, ConvertStatus::RegionNotABox},
    {"sinusoidal_not_a_number", Source::Sinusoidal, true, {-59, NAN, -58, 1}, ConvertStatus::RegionNotABox},
    {"sinusoidal_window_inside", Source::Sinusoidal, false, {-6600000, -50000, -6500000, 50000}},
    {"sinusoidal_window_on_lattice_lines",
     Source::Sinusoidal,
     false,
     {kLeft + 10 * kOtherPixel, kTop - 30 * kOtherPixel, kLeft + 20 * kOtherPixel, kTop - 20 * kOtherPixel},
     ConvertStatus::Ok,
     10,
     10},
    {"sinusoidal_window_outside", Source::Sinusoidal, false, {0, 0, 1000, 1000}, ConvertStatus::RegionOutsideInput},
    {"sinusoidal_window_empty", Source::Sinusoidal, false, {-6600000, 0, -6600000, 1000}, ConvertStatus::RegionNotABox},
    {"geographic_inside", Source::Geographic, true, {11.005, 48.5, 11.5, 49.0}},
    {"geographic_across_corner", Source::Geographic, true, {13, 49, 15, 51}},
    {"geographic_one_pixel", Source::Geographic, true, {12.3451, 49.2051, 12.3459, 49.2059}, ConvertStatus::Ok, 1, 1},
    {"geographic_outside", Source::Geographic, true, {-10, 0, -9, 1}, ConvertStatus::RegionOutsideInput},
    {"geographic_window", Source::Geographic, false, {11, 49, 12, 49.5}, ConvertStatus::Ok, 100, 50},
    {"granule_inside_across_equator", Source::Granule, true, {-59.5, -0.3, -58.9, 0.3}},
    {"granule_across_east_edge", Source::Granule, true, {-58.5, -0.5, -57, 0.2}},
    {"granule_window", Source::Granule, false, {-6600000, -50000, -6500000, 50000}},
    {"granule_outside", Source::Granule, true, {0, 0, 1, 1}, ConvertStatus::RegionOutsideInput},
    {"without_geokeys_degrees",
     Source::WithoutGeoKeys,
     true,
     {-49.99, 9.95, -49.97, 9.99},
     ConvertStatus::RegionCrsUnknown},
    {"without_geokeys_window", Source::WithoutGeoKeys, false, {-49.99, 9.95, -49.97, 9.99}, ConvertStatus::Ok, 10, 20},
    {"without_lattice_window",
     Source::WithoutLattice,
     false,
     {-49.99, 9.95, -49.97, 9.99},
     ConvertStatus::RegionWithoutLattice},
    {"albers_across_corner", Source::AlbersFixture, true, {-75.5, 45.6, -74.8, 46.2}},
    {"albers_inside", Source::AlbersFixture, true, {-74.5, 44.6, -73.8, 45.1}},
    {"albers_window", Source::AlbersFixture, false, {1650000, 2600000, 1700000, 2650000}},
    {"pixel_is_point_window", Source::PixelIsPointFixture, false, {4.2, 52.6, 5.9, 54.7}, ConvertStatus::Ok, 3, 3},
    {"pixel_is_point_degrees", Source::PixelIsPointFixture, true, {4.2, 52.6, 5.9, 54.7}, ConvertStatus::Ok, 3, 3},
};

INSTANTIATE_TEST_SUITE_P(Boxes, Regions, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RegionCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The window reads only its own rows: with the first and the last strip of the input
// damaged, the whole image cannot be converted, and a window between them still is, by
// either engine.
TEST(RegionRows, OnlyTheWindowsRowsAreRead)
{
    TempFolder folder;
    const std::string input = folder / "danificada.tif";
    TestImage image = LaidOutImage(64, 64, Pattern(64, 64), PieceLayout{8, 1, false, 8, 0, 0});
    ASSERT_TRUE(WriteTestTiff(input, image));
    TIFF* tiff = TIFFOpen(input.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    std::string bytes = ReadFileBytes(input);
    for (std::uint32_t strip : {0u, TIFFNumberOfStrips(tiff) - 1}) {
        const std::uint64_t offset = TIFFGetStrileOffset(tiff, strip), size = TIFFGetStrileByteCount(tiff, strip);
        ASSERT_LE(offset + size, bytes.size());
        for (std::uint64_t i = 0; i < size; ++i)
            bytes[offset + i] = static_cast<char>(0xff);
    }
    TIFFClose(tiff);
    ASSERT_TRUE(WriteFileBytes(input, bytes));

    for (Engine engine : {Engine::RowLoop, Engine::Pipeline}) {
        pardovex::ConvertOptions options;
        options.rule = MappingRule::Default;
        options.engine = engine;
        EXPECT_EQ(pardovex::Convert(input, folder / "inteira.tif", options).status, ConvertStatus::ReadFailed);
        // Rows 8 to 39 of the image, from 50° W, 10° N in pixels of 0.002°.
        options.region.window = Box{-50 + 4 * 0.002, 10 - 40 * 0.002, -50 + 20 * 0.002, 10 - 8 * 0.002};
        const pardovex::ConvertResult result = pardovex::Convert(input, folder / "janela.tif", options);
        ASSERT_TRUE(result.Ok()) << pardovex::StatusMessage(result.status);
        const TiffContents window = ReadTiff(folder / "janela.tif");
        EXPECT_EQ(window.width, 16u);
        EXPECT_EQ(window.height, 32u);
    }
}

} // namespace
