// Outputs as GDAL and rasterio read them (tests/hdf/read_back.py): the fill marked by nodata
// where that tells it apart, by the internal mask where it does not, by nothing without a fill;
// statistics over the valid pixels only; the scale and offset that take every 8-bit value back;
// the band's description and unit. One table of inputs: granule fields and GeoTIFFs.
#include "RunProgram.h"
#include "TestFiles.h"
#include "TestGranule.h"
#include "pardovex/Conversion.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace pardovex;

namespace {

// The 40 x 30 size makes 1200 pixels, and Samples steps modulo 1201, one more than that, so a new
// size calls for a new modulus there. Both input writers and the reading script are given the same
// two numbers.
constexpr std::uint32_t kWidth = 40, kHeight = 30;

enum class Kind { Granule, GeoTiff };

struct ReaderCase {
    // Also becomes the suffix of the test's name, so it has to be unique in the table and hold
    // only letters, digits and underscores, as GoogleTest requires.
    const char* what;
    Kind kind;
    std::string fileName;
    // Drives both the samples and the fill expected in the JSON. A GeoTIFF's tag comes from
    // nodataText instead, so a row has to set the two together: -3000 goes with "-3000", but
    // "-28672.5" goes with NAN.
    double fill;                 // NAN: none
    double low, high;            // the valid samples the input holds
    std::string nodataText;      // a GeoTIFF's GDAL_NODATA ("" none)
    std::string inputMetadata;   // a GeoTIFF's own GDAL_METADATA ("" none)
    std::string longName, units; // a granule field's attributes
    const char* rule;            // "index", "default", "quality": what the letters choose
    const char* marking;         // "nodata", "mask", "none"
    std::string description, unit;
    std::map<std::string, std::string> items;
    // False adds --no-fill-mask to the converter's arguments; rows that leave it out pass no such
    // option.
    bool fillMask = true;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside ReaderCase;
// without it a failing row would be printed as raw bytes.
void PrintTo(const ReaderCase& test, std::ostream* os)
{
    *os << test.what;
}

// Valid samples spread over the range, with fill in blocks and single pixels.
std::vector<std::int16_t> Samples(const ReaderCase& test)
{
    std::vector<std::int16_t> samples;
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const std::uint32_t i = y * kWidth + x;
            // Fill takes the 9 x 7 block at the top left and the pixels whose index is a multiple
            // of 37. The isnan test is needed because NAN compares unequal even to itself.
            bool isFill = !std::isnan(test.fill) && ((x < 9 && y < 7) || i % 37 == 0);
            // 1201 is prime, so the 1200 pixels get 1200 different steps in scattered order. Pixel
            // 411 gets step 1200, the top one, and with a range of -2000 to 10000 holds exactly
            // 10000. The product stays below 9.5 million, so 32 bits are enough.
            double value = isFill ? test.fill : test.low + (test.high - test.low) * ((i * 7919) % 1201) / 1200.0;
            // Keeps the low 16 bits and reads them as signed: -3000 becomes 62536 and then -3000
            // again. Json treats the fill the same way, so samples and expected fill agree.
            samples.push_back(static_cast<std::int16_t>(static_cast<std::int32_t>(std::lround(value)) & 0xffff));
        }
    return samples;
}

std::string Json(const ReaderCase& test)
{
    // Nothing is escaped here, so the texts in the table must hold no double quote, backslash or
    // line break, or the script would get broken JSON.
    auto quoted = [](const std::string& text) { return "\"" + text + "\""; };
    std::string fill = std::isnan(test.fill)
                           ? "null"
                           : std::to_string(static_cast<std::int16_t>(static_cast<std::int32_t>(test.fill) & 0xffff));
    std::string items;
    for (const auto& [name, value] : test.items)
        items += (items.empty() ? "" : ", ") + quoted(name) + ": " + quoted(value);
    return "{\"fill\": " + fill + ", \"marking\": " + quoted(test.marking) + ", \"rule\": " + quoted(test.rule) +
           ", \"description\": " + quoted(test.description) + ", \"unit\": " + quoted(test.unit) + ", \"items\": {" +
           items + "}}";
}

class ReadBack : public testing::TestWithParam<ReaderCase> {};

TEST_P(ReadBack, ThroughGdalAndRasterio)
{
    const ReaderCase& test = GetParam();
    TempFolder folder;
    const std::string input = folder / test.fileName, output = folder / "saida.tif";
    const std::vector<std::int16_t> samples = Samples(test);
    std::vector<std::string> arguments = {PARDOVEX_BATCH, "-q"};
    if (test.kind == Kind::Granule) {
        TestGranule granule;
        granule.grids[0].width = kWidth;
        granule.grids[0].height = kHeight;
        TestField& field = granule.grids[0].fields[0];
        // The field is named after its long_name, which lets --field select it below by the same
        // text.
        field.name = test.longName;
        for (std::int16_t sample : samples)
            field.samples.push_back(sample);
        if (!std::isnan(test.fill))
            field.fillValue = test.fill;
        field.validRange = std::make_pair(test.low, test.high);
        // The attribute takes its values as doubles, so the text goes in as one number per
        // character: "NDVI" becomes 78, 68, 86, 73.
        auto text = [](const char* name, const std::string& value) {
            return TestAttribute{name, HdfType::Char8, std::vector<double>(value.begin(), value.end())};
        };
        field.attributes = {text("long_name", test.longName), text("units", test.units)};
        ASSERT_TRUE(WriteTestGranule(input, granule));
        arguments.push_back("--field=" + test.longName);
    } else {
        TestImage image = LaidOutImage(kWidth, kHeight, samples, {});
        const ReaderCase* row = &test;
        // An empty text writes no tag at all, which is how a row asks for a file without nodata or
        // metadata. The pointer refers to the test's parameter, which outlives the image.
        image.moreTags = [row](TIFF* tiff) {
            if (!row->nodataText.empty())
                SetGdalNodata(tiff, row->nodataText.c_str());
            if (!row->inputMetadata.empty())
                SetGdalMetadata(tiff, row->inputMetadata.c_str());
        };
        ASSERT_TRUE(WriteTestTiff(input, image));
    }
    if (!test.fillMask)
        arguments.push_back("--no-fill-mask");
    arguments.insert(arguments.end(), {input, output});
    ProgramRun batch = RunProgram(arguments, folder.Path());
    // Stops the test here, because the reading script needs the output file.
    ASSERT_EQ(batch.status, 0) << batch.err;

    std::string bytes;
    for (std::int16_t sample : samples) {
        // Writes the low byte first on any machine: -3000 is 0xF448 and goes out as 48 F4. The
        // script thus gets the input samples without reading them through GDAL.
        bytes += static_cast<char>(sample & 0xff);
        bytes += static_cast<char>((sample >> 8) & 0xff);
    }
    ASSERT_TRUE(WriteFileBytes(folder / "samples.bin", bytes));
    // The system's python, whose packages GDAL's and rasterio's bindings are.
    ProgramRun read = RunProgram({"/usr/bin/python3", PARDOVEX_READ_BACK_SCRIPT, output, folder / "samples.bin",
                                  std::to_string(kWidth), std::to_string(kHeight), Json(test)},
                                 folder.Path());
    EXPECT_EQ(read.status, 0) << read.out << read.err;
    // The exit status alone is not enough: anything the script prints to its standard output also
    // fails the test.
    EXPECT_EQ(read.out, "");
}

const std::string kGranuleNdvi = "MOD13Q1.A2024017.h13v10.061.2024034123456.hdf";
// The valid_range item puts -3000 outside -2000 to 10000. The row that uses this text expects
// nodata for that reason, while the GeoTIFF with the same tag but no metadata expects the mask.
const std::string kGdalsCopy = "<GDALMetadata>\n  <Item name=\"long_name\">250m 16 days NDVI</Item>\n"
                               "  <Item name=\"units\">NDVI</Item>\n"
                               "  <Item name=\"valid_range\">-2000, 10000</Item>\n</GDALMetadata>\n";
// Expected from the parts of the file name: A2024017 is day 17 of 2024, hence 2024-01-17.
const std::map<std::string, std::string> kNdviItems = {
    {"PRODUCT", "MOD13Q1"}, {"TILE", "h13v10"}, {"DATE", "2024-01-17"}, {"COLLECTION", "061"}};
// Day 193 of 2017 is 12 July. Only two items are listed, though the granule's name also carries
// h18v04 and 006.
const std::map<std::string, std::string> kReflectanceItems = {{"PRODUCT", "MOD09A1"}, {"DATE", "2017-07-12"}};
const std::map<std::string, std::string> kQualityItems = {{"PRODUCT", "MOD13C1"}, {"COLLECTION", "061"}};
const std::map<std::string, std::string> kNoItems;

INSTANTIATE_TEST_SUITE_P(
    Inputs, ReadBack,
    testing::Values(
        ReaderCase{"granule_field_with_valid_range", Kind::Granule, kGranuleNdvi, -3000, -2000, 10000, "", "",
                   "250m 16 days NDVI", "NDVI", "index", "nodata", "250m 16 days NDVI", "NDVI", kNdviItems},
        ReaderCase{"granule_field_whose_valid_samples_reach_the_fills_value", Kind::Granule,
                   "MOD09A1.A2017193.h18v04.006.2017202035302.hdf", -28672, -100, 16000, "", "", "sur_refl_b01",
                   "reflectance", "default", "mask", "sur_refl_b01", "reflectance", kReflectanceItems},
        ReaderCase{"geotiff_nodata_unambiguous_by_gdals_copy_of_the_range", Kind::GeoTiff,
                   "MOD13Q1.A2024017.h13v10.061.250m_16_days_NDVI.tif", -3000, -2000, 10000, "-3000", kGdalsCopy, "",
                   "", "index", "nodata", "250m 16 days NDVI", "NDVI", kNdviItems},
        ReaderCase{"geotiff_nodata_ambiguous", Kind::GeoTiff, "MOD13Q1.A2024017.h13v10.061.250m_16_days_NDVI.tif",
                   -3000, -10000, 10000, "-3000", "", "", "", "index", "mask", "250m 16 days NDVI", "", kNdviItems},
        ReaderCase{"geotiff_nodata_ambiguous_without_the_mask", Kind::GeoTiff, "reflectance.tif", -28672, -100, 16000,
                   "-28672", "", "", "", "default", "none", "", "", kNoItems, false},
        ReaderCase{"geotiff_quality_nodata_ambiguous", Kind::GeoTiff,
                   "MOD13C1.A2024017.061.CMG_0.05_Deg_16_days_VI_Quality.tif", -1, 0, 32767, "-1", "", "", "",
                   "quality", "mask", "CMG 0.05 Deg 16 days VI Quality", "", kQualityItems},
        ReaderCase{"geotiff_without_nodata", Kind::GeoTiff, "reflectance.tif", NAN, -100, 16000, "", "", "", "",
                   "default", "none", "", "", kNoItems},
        ReaderCase{"geotiff_nodata_not_a_whole_number", Kind::GeoTiff, "reflectance.tif", NAN, -100, 16000, "-28672.5",
                   "", "", "", "default", "none", "", "", kNoItems}),
    [](const testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.what); });

} // namespace
