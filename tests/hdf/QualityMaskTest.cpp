// Quality applied: an index field masked by the presets of its granule's own quality fields,
// or by a GeoTIFF of quality, and bit fields taken out, each compared with numpy's bit
// operations on the fields as GDAL reads them (quality_reference.py); refusals that leave
// nothing behind.
#include "RunProgram.h"
#include "TestFiles.h"
#include "TestGranule.h"
#include "pardovex/Conversion.h"
#include "pardovex/Messages.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace pardovex;

namespace {

// GdalName puts this into the name GDAL opens, so it has to match the grid written in the granule
// file.
constexpr char kGrid[] = "MODIS_Grid_16DAY_250m_500m_VI";
constexpr char kNdvi[] = "250m 16 days NDVI";
constexpr char kViQuality[] = "250m 16 days VI Quality";
constexpr char kReliability[] = "250m 16 days pixel reliability";

// 256 x 256 pixels: the VI Quality field holds every 16-bit value once (65535, its fill,
// too), so every value of every bit field occurs; the reliability (int8, as MOD13 writes it)
// cycles through -1..3, and the NDVI has its fill here and there.
TestGranule MaskGranule(std::uint32_t width = 256, std::uint32_t height = 256)
{
    // The first two fields are taken by position: the NDVI, then the VI Quality. Both already hold
    // their samples, which the loop overwrites in place, while the reliability is built from
    // nothing.
    TestGranule granule = VegetationGranule(width, height);
    TestGrid& grid = granule.grids[0];
    TestField& ndvi = grid.fields[0];
    TestField& quality = grid.fields[1];
    TestField reliability;
    reliability.name = kReliability;
    reliability.type = HdfType::Int8;
    reliability.fillValue = -1;
    reliability.validRange = std::make_pair(0.0, 3.0);
    for (std::uint32_t i = 0; i < width * height; ++i) {
        // At 256 x 256 the index runs from 0 to 65535, one pixel per value. Smaller granules hold
        // only the start of that run: 64 x 32 stops at 2047, so bits 11 to 15 are never set there.
        quality.samples[i] = i % 65536;
        if (i % 97 == 0)
            ndvi.samples[i] = -3000;
        // The cast comes before the subtraction because i is unsigned: 0 - 1 would wrap to a huge
        // number instead of giving -1, the field's fill.
        reliability.samples.push_back(static_cast<double>(i % 5) - 1);
    }
    // Has to come after the loop: adding a field may move the vector's storage, which would leave
    // the ndvi and quality references dangling.
    grid.fields.push_back(reliability);
    return granule;
}

std::string GdalName(const std::string& granule, const std::string& field)
{
    // The granule's path is in double quotes so that its own colons or spaces do not split the
    // name; the field's name follows unquoted, spaces included.
    return "HDF4_EOS:EOS_GRID:\"" + granule + "\":" + kGrid + ":" + field;
}

// The field as a GeoTIFF, GDAL's nodata set from its _FillValue.
bool Exported(const std::string& granule, const std::string& field, const std::string& tiff,
              const std::string& scratch)
{
    return RunProgram({"gdal_translate", "-q", GdalName(granule, field), tiff}, scratch).status == 0;
}

ProgramRun Reference(const std::vector<std::string>& arguments, const std::string& scratch)
{
    // The first of the arguments names the script's mode, "mask" or "bits"; the rest depend on it.
    std::vector<std::string> argv{"/usr/bin/python3", PARDOVEX_QUALITY_REFERENCE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProgram(argv, scratch);
}

struct MaskCase {
    const char* what;
    std::string mask;
    std::string qualityField; // named; "" for the granule's own
    bool geoTiffs = false;    // NDVI and VI Quality exported as GeoTIFFs, the quality as a file
    Engine engine = Engine::RowLoop;
};

// Fills in a row that needs only a mask: the other members keep their defaults, so it reads the
// granule, uses its own quality fields and runs on RowLoop.
MaskCase Preset(const char* what, std::string mask)
{
    MaskCase preset;
    preset.what = what;
    preset.mask = std::move(mask);
    return preset;
}

class QualityMasks : public testing::TestWithParam<MaskCase> {};

// Converts the same NDVI twice, without and with the mask, and hands both outputs and the quality
// field to the numpy script. Everything but the mask and the quality field's name is the same in
// both runs, so a difference between the outputs comes from the masking.
TEST_P(QualityMasks, KeepWhatNumpyKeeps)
{
    const MaskCase& test = GetParam();
    TempFolder folder;
    const std::string granule = folder / "MOD13Q1.A2011081.h12v10.006.hdf";
    ASSERT_TRUE(WriteTestGranule(granule, MaskGranule()));
    // The quality as the script will open it: a field inside the granule, or the exported GeoTIFF
    // when the row asks for files.
    std::string input = granule, viQuality = GdalName(granule, kViQuality);
    ConvertOptions options;
    options.chooseRule = ChooseMappingRule;
    options.engine = test.engine;
    options.field = kNdvi;
    if (test.geoTiffs) {
        input = folder / "ndvi.tif";
        viQuality = folder / "qualidade.tif";
        ASSERT_TRUE(Exported(granule, kNdvi, input, folder.Path()));
        ASSERT_TRUE(Exported(granule, kViQuality, viQuality, folder.Path()));
        options.quality.qualityFile = viQuality;
    }
    // This run has to come before the mask is set below, since both use the same options object.
    // In the GeoTIFF rows the quality file is already named here, with no mask to apply.
    ConvertResult unmasked = Convert(input, folder / "sem máscara.tif", options);
    ASSERT_TRUE(unmasked.Ok()) << ResultMessage(unmasked);
    options.quality.mask = test.mask;
    options.quality.qualityField = test.qualityField;
    ConvertResult masked = Convert(input, folder / "mascarada.tif", options);
    ASSERT_TRUE(masked.Ok()) << ResultMessage(masked);

    std::vector<std::string> arguments{"mask", folder / "mascarada.tif", folder / "sem máscara.tif", "0", test.mask,
                                       viQuality};
    // The reliability is a second field, so the script gets it only when the mask mentions it. It
    // is read from the granule even when the other inputs are GeoTIFFs.
    if (test.mask.find("reliability") != std::string::npos)
        arguments.push_back(GdalName(granule, kReliability));
    ProgramRun reference = Reference(arguments, folder.Path());
    EXPECT_EQ(reference.status, 0) << reference.out << reference.err;
}

// The numeric presets go up to their highest accepted limits, usefulness 15 and reliability 3; the
// table of refusals takes the next number up. A raw mask lists the accepted values after the
// colon, so bits=6-7:0|3 takes two of the four values of those bits. The value 4660 occurs at a
// single pixel, row 18, column 52, where the NDVI is not fill. The space after the comma in
// "combined" checks that it is accepted.
INSTANTIATE_TEST_SUITE_P(
    Presets, QualityMasks,
    testing::Values(Preset("modland_good", "modland-good"), Preset("modland_checked", "modland-checked"),
                    Preset("usefulness_0", "usefulness<=0"), Preset("usefulness_7", "usefulness<=7"),
                    Preset("usefulness_15", "usefulness<=15"), Preset("no_adjacent_cloud", "no-adjacent-cloud"),
                    Preset("no_mixed_cloud", "no-mixed-cloud"), Preset("no_snow", "no-snow"),
                    Preset("no_shadow", "no-shadow"), Preset("land", "land"),
                    Preset("reliability_0", "reliability<=0"), Preset("reliability_1", "reliability<=1"),
                    Preset("reliability_3", "reliability<=3"), Preset("raw_aerosol", "bits=6-7:0|3"),
                    Preset("raw_land_water", "bits=11-13:1|2|5"), Preset("raw_whole_field", "bits=0-15:4660"),
                    Preset("combined", "modland-checked, no-snow,land"),
                    // Two fields, each its own stage.
                    Preset("reliability_and_bits", "reliability<=1,no-shadow,usefulness<=3"),
                    MaskCase{"pipeline", "modland-checked,no-adjacent-cloud", "", false, Engine::Pipeline},
                    MaskCase{"field_named", "bits=0-1:0|2", kViQuality},
                    MaskCase{"geotiffs", "modland-checked,no-mixed-cloud", "", true},
                    MaskCase{"geotiffs_pipeline", "usefulness<=5", "", true, Engine::Pipeline}),
    [](const testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.what); });

// What the refused job was asked for.
enum class Setup {
    Granule,            // the mask granule, NDVI masked
    NoQualityField,     // a granule of one NDVI field
    TiffWithoutQuality, // a GeoTIFF input, no quality file
    TiffWithoutFill,    // a GeoTIFF under the default rule, without GDAL_NODATA
    OtherSize,          // a quality file of another size
    OtherOrigin,        // a quality file shifted by one pixel
};

struct RefusedCase {
    const char* what;
    Setup setup;
    std::string mask;
    std::string qualityField;
    ConvertStatus status;
};

class RefusedMasks : public testing::TestWithParam<RefusedCase> {};

// Builds the input its Setup asks for, lists the folder, converts, and lists it again. The status
// has to be the expected one, the message must not be empty and the folder must be unchanged.
TEST_P(RefusedMasks, SayWhyAndLeaveNothing)
{
    const RefusedCase& test = GetParam();
    TempFolder folder;
    const std::string granule = folder / "MOD13Q1.hdf";
    TestGranule written = MaskGranule(64, 32);
    // Keeps only the first field, the NDVI, so neither kind of quality can be found.
    if (test.setup == Setup::NoQualityField)
        written.grids[0].fields.resize(1);
    ASSERT_TRUE(WriteTestGranule(granule, written));
    std::string input = granule;
    ConvertOptions options;
    options.chooseRule = ChooseMappingRule;
    options.field = kNdvi;
    options.quality.mask = test.mask;
    options.quality.qualityField = test.qualityField;
    if (test.setup == Setup::TiffWithoutQuality || test.setup == Setup::TiffWithoutFill) {
        TestImage image;
        image.width = 64;
        image.height = 32;
        // Ties the top left corner to longitude 10, latitude 20, with pixels of 0.01 degree. The
        // quality file below is a copy of the same image, so the two grids agree.
        image.tiepoints = {0, 0, 0, 10, 20, 0};
        image.pixelScale = {0.01, 0.01, 0};
        image.geoKeys = SetWgs84Keys;
        // The name is the only difference between the two inputs: the missing fill has to be met
        // under the default rule, so that input is not called NDVI.
        input = folder / (test.setup == Setup::TiffWithoutFill ? "reflectancia.tif" : "NDVI.tif");
        ASSERT_TRUE(WriteTestTiff(input, image));
        if (test.setup == Setup::TiffWithoutFill) {
            // Same size and position as the input, so that the refusal comes from the missing fill
            // and not from a mismatch of the grids.
            TestImage quality = image;
            ASSERT_TRUE(WriteTestTiff(folder / "q.tif", quality));
            options.quality.qualityFile = folder / "q.tif";
        }
    }
    if (test.setup == Setup::OtherSize || test.setup == Setup::OtherOrigin) {
        ASSERT_TRUE(Exported(granule, kViQuality, folder / "q.tif", folder.Path()));
        const std::string moved = folder / "q2.tif";
        // The window is column, row, width, height. The first cuts the 64 columns to 63 and keeps
        // the origin; the second keeps 64 x 32 but starts one column further right, reaching one
        // column past the edge. Each case thus changes one property only.
        const std::vector<std::string> change =
            test.setup == Setup::OtherSize ? std::vector<std::string>{"-srcwin", "0", "0", "63", "32"}
                                           : std::vector<std::string>{"-srcwin", "1", "0", "64", "32"};
        std::vector<std::string> argv{"gdal_translate", "-q"};
        argv.insert(argv.end(), change.begin(), change.end());
        argv.insert(argv.end(), {folder / "q.tif", moved});
        ASSERT_EQ(RunProgram(argv, folder.Path()).status, 0);
        std::filesystem::remove(folder / "q.tif");
        options.quality.qualityFile = moved;
    }
    // Taken after all the inputs are written, so they appear in both lists. A partial output or a
    // temporary file left by the refused job would show up as a difference.
    const std::vector<std::string> before = ListFolder(folder.Path());
    ConvertResult result = Convert(input, folder / "saida.tif", options);
    EXPECT_EQ(result.status, test.status) << ResultMessage(result);
    EXPECT_FALSE(ResultMessage(result).empty());
    EXPECT_EQ(ListFolder(folder.Path()), before);
}

// The first rows fail on the mask's text alone: two bits hold at most 3, so bits=0-1:4 is refused,
// and bit 15 is the last one. Later rows have a valid mask but no field to suit it. A named field
// that does not exist gives FieldNotFound, while a quality field that cannot be found without a
// name gives QualityFieldNotFound. Naming one field for both reliability and bit presets is
// refused, as it can serve only one kind.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedMasks,
    testing::Values(
        RefusedCase{"unknown", Setup::Granule, "modland", "", ConvertStatus::QualityMaskInvalid},
        RefusedCase{"usefulness_16", Setup::Granule, "usefulness<=16", "", ConvertStatus::QualityMaskInvalid},
        RefusedCase{"usefulness_sign", Setup::Granule, "usefulness<=-1", "", ConvertStatus::QualityMaskInvalid},
        RefusedCase{"reliability_4", Setup::Granule, "reliability<=4", "", ConvertStatus::QualityMaskInvalid},
        RefusedCase{"empty_preset", Setup::Granule, "no-snow,,land", "", ConvertStatus::QualityMaskInvalid},
        RefusedCase{"trailing_comma", Setup::Granule, "no-snow,", "", ConvertStatus::QualityMaskInvalid},
        RefusedCase{"raw_reversed", Setup::Granule, "bits=3-2:1", "", ConvertStatus::QualityMaskInvalid},
        RefusedCase{"raw_value_too_big", Setup::Granule, "bits=0-1:4", "", ConvertStatus::QualityMaskInvalid},
        RefusedCase{"raw_no_values", Setup::Granule, "bits=0-1:", "", ConvertStatus::QualityMaskInvalid},
        RefusedCase{"raw_bit_16", Setup::Granule, "bits=0-16:1", "", ConvertStatus::QualityMaskInvalid},
        RefusedCase{"raw_empty_value", Setup::Granule, "bits=0-1:1||2", "", ConvertStatus::QualityMaskInvalid},
        RefusedCase{"no_quality_field", Setup::NoQualityField, "modland-good", "",
                    ConvertStatus::QualityFieldNotFound},
        RefusedCase{"no_reliability_field", Setup::NoQualityField, "reliability<=1", "",
                    ConvertStatus::QualityFieldNotFound},
        RefusedCase{"tiff_without_quality", Setup::TiffWithoutQuality, "modland-good", "",
                    ConvertStatus::QualityFieldNotFound},
        RefusedCase{"named_field_missing", Setup::Granule, "modland-good", "VI Qualidade", ConvertStatus::FieldNotFound},
        RefusedCase{"vi_preset_on_reliability", Setup::Granule, "modland-good", kReliability,
                    ConvertStatus::QualityFieldUnsuitable},
        RefusedCase{"reliability_on_vi_quality", Setup::Granule, "reliability<=1", kViQuality,
                    ConvertStatus::QualityFieldUnsuitable},
        RefusedCase{"both_kinds_on_one_field", Setup::Granule, "reliability<=1,no-snow", kViQuality,
                    ConvertStatus::QualityFieldUnsuitable},
        RefusedCase{"no_fill", Setup::TiffWithoutFill, "bits=0-1:0", "", ConvertStatus::NoFillForMask},
        RefusedCase{"other_size", Setup::OtherSize, "modland-good", "", ConvertStatus::QualityLatticeMismatch},
        RefusedCase{"other_origin", Setup::OtherOrigin, "modland-good", "", ConvertStatus::QualityLatticeMismatch}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.what); });

// Every range of at most 8 bits of a 16-bit field, from a granule's field (fill 65535) and
// from the same field as a GeoTIFF (GDAL_NODATA 65535), on both engines.
TEST(BitFields, EveryRangeMatchesNumpy)
{
    TempFolder folder;
    const std::string granule = folder / "MOD13Q1.hdf";
    ASSERT_TRUE(WriteTestGranule(granule, MaskGranule()));
    ASSERT_TRUE(Exported(granule, kViQuality, folder / "qualidade.tif", folder.Path()));
    for (const bool fromGranule : {true, false}) {
        // Collects one argument per output, so a single run of the script checks all the ranges of
        // a source.
        std::vector<std::string> arguments{"bits", fromGranule ? GdalName(granule, kViQuality) : folder / "qualidade.tif",
                                           "65535"};
        // Gives 100 ranges per source: eight for each lo from 0 to 8, then 7 down to 1 for lo from
        // 9 to 15.
        for (unsigned lo = 0; lo < 16; ++lo)
            for (unsigned hi = lo; hi < 16 && hi - lo <= 7; ++hi) {
                ConvertOptions options;
                options.field = kViQuality;
                // The parity of lo + hi is that of hi - lo, so the engine follows the width:
                // ranges of 1, 3, 5 or 7 bits use RowLoop, those of 2, 4, 6 or 8 use Pipeline. A
                // given range runs on one engine, the same for both sources.
                options.engine = (lo + hi) % 2 ? Engine::Pipeline : Engine::RowLoop;
                options.quality.bits = BitRange{lo, hi};
                const std::string range = std::to_string(lo) + "-" + std::to_string(hi);
                // The g or t in front keeps the outputs of the two sources apart in the same
                // folder, as in g0-7.tif and t0-7.tif.
                const std::string output = folder / ((fromGranule ? "g" : "t") + range + ".tif");
                ConvertResult result =
                    Convert(fromGranule ? granule : folder / "qualidade.tif", output, options);
                ASSERT_TRUE(result.Ok()) << range << ": " << ResultMessage(result);
                arguments.push_back(range + "=" + output);
            }
        ProgramRun reference = Reference(arguments, folder.Path());
        EXPECT_EQ(reference.status, 0) << reference.out << reference.err;
    }
}

TEST(BitFields, WiderOrReversedRangesAreRefused)
{
    TempFolder folder;
    ASSERT_TRUE(WriteTestGranule(folder / "g.hdf", MaskGranule(16, 8)));
    // In turn: nine bits from bit 0, nine bits that also pass bit 15, a reversed range, and a
    // single bit just past the end.
    for (const BitRange bits : {BitRange{0, 8}, BitRange{8, 16}, BitRange{5, 4}, BitRange{16, 16}}) {
        ConvertOptions options;
        options.field = kViQuality;
        options.quality.bits = bits;
        ConvertResult result = Convert(folder / "g.hdf", folder / "saida.tif", options);
        EXPECT_EQ(result.status, ConvertStatus::BitRangeInvalid) << bits.lo << "-" << bits.hi;
        EXPECT_EQ(ResultMessage(result), messages::kBitRangeInvalid);
        // Checked after each range, so the granule has to be the only file left before the next
        // one is tried.
        EXPECT_EQ(ListFolder(folder.Path()), std::vector<std::string>{"g.hdf"});
    }
}

} // namespace
