// Granules through the whole job: each field's samples mapped by the rule its name chooses,
// the grid's georeferencing on the output, refusals that name the field and leave nothing.
#include "RunProgram.h"
#include "TestFiles.h"
#include "TestGranule.h"
#include "metadata/OutputMetadata.h"
#include "pardovex/Conversion.h"
#include "pardovex/Granule.h"
#include "pardovex/Messages.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <set>

using namespace pardovex;

namespace {

std::vector<std::uint8_t> Mapped(const std::vector<double>& samples, MappingRule rule)
{
    std::vector<std::uint8_t> out;
    for (double s : samples)
        out.push_back(MapSample(
            rule, static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::int32_t>(s) & 0xffff))));
    return out;
}

struct FieldCase {
    const char* what;
    std::string field;
    std::optional<MappingRule> rule;
    MappingRule expected;
    Engine engine;
    std::string nodata; // "" for none
};

class GranuleFields : public testing::TestWithParam<FieldCase> {};

TEST_P(GranuleFields, AreMappedByTheirRule)
{
    const FieldCase& test = GetParam();
    TempFolder folder;
    TestGranule granule = VegetationGranule(300, 70);
    const std::string input = folder / "MOD13Q1.A2011081.h12v10.006.hdf";
    ASSERT_TRUE(WriteTestGranule(input, granule));
    ConvertOptions options;
    options.field = test.field;
    if (test.rule)
        options.rule = *test.rule;
    else
        options.chooseRule = ChooseMappingRule;
    options.engine = test.engine;
    ConvertResult result = Convert(input, folder / "saida.tif", options);
    ASSERT_TRUE(result.Ok()) << ResultMessage(result);

    TiffContents out = ReadTiff(folder / "saida.tif");
    const TestField& field = granule.grids[0].fields[test.field.find("Quality") == std::string::npos ? 0 : 1];
    EXPECT_EQ(out.width, 300u);
    EXPECT_EQ(out.height, 70u);
    EXPECT_EQ(out.bitsPerSample, 8);
    EXPECT_EQ(out.compression, COMPRESSION_NONE);
    EXPECT_EQ(out.samples8, Mapped(field.samples, test.expected));
    ASSERT_EQ(out.tiepoints.size(), 6u);
    EXPECT_NEAR(out.tiepoints[3], granule.grids[0].upperLeft[0], 1e-6);

    TIFF* tiff = TIFFOpen((folder / "saida.tif").c_str(), "r");
    ASSERT_TRUE(tiff);
    // A tag the library does not know: read with its count.
    std::uint32_t count = 0;
    const char* nodata = nullptr;
    EXPECT_EQ(TIFFGetField(tiff, TIFFTAG_GDAL_NODATA, &count, &nodata) == 1, !test.nodata.empty());
    if (nodata) {
        EXPECT_EQ(std::string(nodata, count).c_str(), test.nodata);
    }
    TIFFClose(tiff);
}

INSTANTIATE_TEST_SUITE_P(
    Vegetation, GranuleFields,
    testing::Values(
        // The letters of the field's name choose: NDVI takes the index mapping, whose fill
        // output 0 no valid sample reaches, so it is recorded as nodata.
        FieldCase{"ndvi", "250m 16 days NDVI", std::nullopt, MappingRule::Index, Engine::RowLoop, "0"},
        FieldCase{"ndvi_pipeline", "250m 16 days NDVI", std::nullopt, MappingRule::Index, Engine::Pipeline, "0"},
        // "VI Quality" has a Q but no C: the default mapping, where valid values share the
        // fill's output.
        FieldCase{"quality", "250m 16 days VI Quality", std::nullopt, MappingRule::Default, Engine::RowLoop, ""},
        FieldCase{"quality_by_rule", "MODIS_Grid_16DAY_250m_500m_VI:250m 16 days VI Quality", MappingRule::Quality,
                  MappingRule::Quality, Engine::Pipeline, ""},
        FieldCase{"first_field", "", std::nullopt, MappingRule::Index, Engine::Auto, "0"}),
    [](const testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.what); });

struct RefusedCase {
    const char* what;
    TestGranule granule;
    std::string field;
    ConvertStatus status;
    std::string message;
};

TestGranule OneField(HdfType type, std::string name = "Sur Refl")
{
    TestGranule granule;
    granule.grids[0].fields[0].type = type;
    granule.grids[0].fields[0].name = std::move(name);
    return granule;
}

class RefusedFields : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFields, NameTheFieldAndLeaveNothing)
{
    const RefusedCase& test = GetParam();
    TempFolder folder;
    ASSERT_TRUE(WriteTestGranule(folder / "g.hdf", test.granule));
    ConvertOptions options;
    options.field = test.field;
    ConvertResult result = Convert(folder / "g.hdf", folder / "saida.tif", options);
    EXPECT_EQ(result.status, test.status);
    EXPECT_EQ(ResultMessage(result), test.message);
    EXPECT_EQ(ListFolder(folder.Path()), std::vector<std::string>{"g.hdf"});
}

TestGranule Lambert()
{
    TestGranule granule;
    granule.grids[0].projection = 11;
    return granule;
}

TestGranule SharedName()
{
    TestGranule granule;
    granule.grids.push_back(TestGrid{});
    granule.grids[1].name = "Outra";
    return granule;
}

INSTANTIATE_TEST_SUITE_P(
    Granules, RefusedFields,
    testing::Values(
        RefusedCase{"uint8", OneField(HdfType::UInt8, "500m 16 days pixel reliability"),
                    "500m 16 days pixel reliability", ConvertStatus::FieldNotConvertible,
                    "Campo \"500m 16 days pixel reliability\" do tipo uint8 não suportado (só campos int16 ou uint16 "
                    "de duas dimensões podem ser convertidos)"},
        RefusedCase{"float32", OneField(HdfType::Float32), "Sur Refl", ConvertStatus::FieldNotConvertible,
                    "Campo \"Sur Refl\" do tipo float32 não suportado (só campos int16 ou uint16 de duas dimensões "
                    "podem ser convertidos)"},
        RefusedCase{"uint32", OneField(HdfType::UInt32), "Sur Refl", ConvertStatus::FieldNotConvertible,
                    "Campo \"Sur Refl\" do tipo uint32 não suportado (só campos int16 ou uint16 de duas dimensões "
                    "podem ser convertidos)"},
        RefusedCase{"missing", TestGranule{}, "EVI", ConvertStatus::FieldNotFound,
                    "Campo \"EVI\" não encontrado no arquivo HDF-EOS"},
        RefusedCase{"shared", SharedName(), "NDVI", ConvertStatus::FieldAmbiguous,
                    "Há campos \"NDVI\" em mais de uma grade; indique GRADE:CAMPO"},
        RefusedCase{"lambert", Lambert(), "NDVI", ConvertStatus::ProjectionNotSupported,
                    "Projeção da grade \"MODIS_Grid_16DAY_250m_500m_VI\" do campo \"NDVI\" não suportada (só grades "
                    "sinusoidais ou geográficas podem ser convertidas)"},
        RefusedCase{"lying_size",
                    [] {
                        TestGranule g;
                        g.edits.emplace_back("XDim=20", "XDim=21");
                        return g;
                    }(),
                    "NDVI", ConvertStatus::ReadFailed, messages::kReadError}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.what); });

// Granules whose names make selectors awkward. Every field holds its own value; a name the
// library refuses to write is written with "_" in place of ":" and renamed in the bytes.
struct SelectorCase {
    const char* what;
    std::vector<std::pair<std::string, std::vector<std::string>>> grids; // names as written
    std::vector<std::pair<std::string, std::string>> renames;
    std::vector<std::string> selectors; // the listing's, field after field
};

class AwkwardNames : public testing::TestWithParam<SelectorCase> {};

TEST_P(AwkwardNames, EveryListedSelectorConvertsItsOwnField)
{
    const SelectorCase& test = GetParam();
    TempFolder folder;
    TestGranule granule;
    granule.grids.clear();
    granule.renames = test.renames;
    // Values far apart, which the default rule keeps apart in 8 bits.
    std::vector<double> values;
    for (const auto& [gridName, fieldNames] : test.grids) {
        TestGrid& grid = granule.grids.emplace_back();
        grid.name = gridName;
        grid.width = 6;
        grid.height = 3;
        grid.fields.clear();
        for (const std::string& fieldName : fieldNames) {
            TestField& field = grid.fields.emplace_back();
            field.name = fieldName;
            values.push_back(500.0 + 1200.0 * static_cast<double>(values.size()));
            field.samples.assign(18, values.back());
        }
    }
    const std::string input = folder / "g.hdf";
    ASSERT_TRUE(WriteTestGranule(input, granule));

    std::vector<GranuleGrid> listed;
    ASSERT_TRUE(ReadGranuleContents(input, listed));
    std::vector<std::string> selectors;
    std::size_t index = 0;
    std::set<std::uint8_t> outputs;
    for (const GranuleGrid& grid : listed)
        for (const GranuleField& field : grid.fields) {
            selectors.push_back(field.selector);
            ASSERT_TRUE(field.convertible) << field.selector;
            ConvertOptions options;
            options.field = field.selector;
            options.rule = MappingRule::Default;
            const std::string output = folder / ("saida" + std::to_string(index) + ".tif");
            ConvertResult result = Convert(input, output, options);
            ASSERT_TRUE(result.Ok()) << field.selector << ": " << ResultMessage(result);
            const std::uint8_t expected = MapSample(MappingRule::Default, static_cast<std::int16_t>(values[index]));
            EXPECT_EQ(ReadTiff(output).samples8, std::vector<std::uint8_t>(18, expected)) << field.selector;
            outputs.insert(expected);
            ++index;
        }
    EXPECT_EQ(index, values.size());
    EXPECT_EQ(outputs.size(), values.size()); // the values told the fields apart
    EXPECT_EQ(selectors, test.selectors);
}

INSTANTIATE_TEST_SUITE_P(Granules, AwkwardNames,
                         testing::Values(
                             // "A:X" names grid A's X, before the field named "A:X" in grid C.
                             SelectorCase{"field_named_grid_colon_field",
                                          {{"A", {"X"}}, {"B", {"X"}}, {"C", {"A_X"}}},
                                          {{"A_X", "A:X"}},
                                          {"A:X", "B:X", "C:A:X"}},
                             // "A:B:X" reads as grid A's "B:X" and as grid "A:B"'s X: only the quoted grid name
                             // tells them apart. (The library writes a grid whose name begins another's first.)
                             SelectorCase{"grid_name_with_colon",
                                          {{"A", {"B_X"}}, {"A_B", {"X"}}, {"D", {"X"}}},
                                          {{"A_B", "A:B"}, {"B_X", "B:X"}},
                                          {"B:X", "\"A:B\":X", "D:X"}},
                             SelectorCase{"field_named_like_a_grid",
                                          {{"NDVI", {"EVI"}}, {"G", {"NDVI", "NDVI_EVI"}}},
                                          {{"NDVI_EVI", "NDVI:EVI"}},
                                          {"EVI", "NDVI", "G:NDVI:EVI"}},
                             SelectorCase{"spaces_and_accents",
                                          {{"Grade de teste", {"Índice de vegetação", "250m 16 days NDVI"}},
                                           {"Outra grade", {"Índice de vegetação"}}},
                                          {},
                                          {"Grade de teste:Índice de vegetação", "250m 16 days NDVI",
                                           "Outra grade:Índice de vegetação"}}),
                         [](const testing::TestParamInfo<SelectorCase>& info) { return std::string(info.param.what); });

// What GDAL makes of the same subdataset: its samples as 16-bit, and its georeferencing.
struct GdalSubdataset {
    std::vector<std::int16_t> samples;
    std::vector<double> tiepoints, pixelScale;
    std::vector<GeoKey> geoKeys;
};

std::string SubdatasetName(const std::string& granule, const std::string& grid, const std::string& field)
{
    return "HDF4_EOS:EOS_GRID:\"" + granule + "\":" + grid + ":" + field;
}

GdalSubdataset TranslatedByGdal(const std::string& granule, const std::string& grid, const std::string& field,
                                const std::string& tiff)
{
    GdalSubdataset out;
    std::string command = "gdal_translate -q '" + SubdatasetName(granule, grid, field) + "' '" + tiff + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return out;
    TIFF* in = TIFFOpen(tiff.c_str(), "r");
    if (!in)
        return out;
    std::uint32_t width = 0, height = 0;
    TIFFGetField(in, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(in, TIFFTAG_IMAGELENGTH, &height);
    out.samples.resize(std::size_t{width} * height);
    for (std::uint32_t row = 0; row < height; ++row)
        TIFFReadScanline(in, out.samples.data() + std::size_t{row} * width, row, 0);
    TIFFClose(in);
    TiffContents contents = ReadTiff(tiff);
    out.tiepoints = contents.tiepoints;
    out.pixelScale = contents.pixelScale;
    out.geoKeys = contents.geoKeys;
    return out;
}

std::size_t Occurrences(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Granules the tests write, beside the real ones: GDAL's reading of their grids is the
// oracle too.
TestGranule SinusoidalOfItsOwn()
{
    TestGranule granule;
    granule.grids[0].projectionParameters[0] = 6370997;
    granule.grids[0].projectionParameters[6] = 1000;
    granule.grids[0].projectionParameters[7] = -2000;
    return granule;
}

TestGranule Geographic()
{
    TestGranule granule;
    TestGrid& grid = granule.grids[0];
    grid.name = "MOD_Grid_monthly_CMG_VI";
    grid.width = 36;
    grid.height = 18;
    grid.projection = 0;
    grid.sphere = 0;
    grid.projectionParameters = {};
    grid.upperLeft = {-180000000.0, 90000000.0}; // packed degrees
    grid.lowerRight = {180000000.0, -90000000.0};
    grid.fields[0].name = "CMG 0.05 Deg Monthly NDVI";
    return granule;
}

struct GdalField {
    const char* what;
    std::string file; // a real granule in the fixtures, or the name `written` is given
    std::optional<TestGranule> written;
    const char* grid;
    const char* field;
    MappingRule rule; // by the letters of the file's name and the field's
};

class GranulesAsGdalReadsThem : public testing::TestWithParam<GdalField> {};

// The batch converter's output against gdal_translate's of the same field: the samples
// mapped, the model tags, and a coordinate system that GDAL, PROJ and a mosaic take for
// the same, key for key.
TEST_P(GranulesAsGdalReadsThem, MatchGdalsReading)
{
    const GdalField& test = GetParam();
    const std::string name = "hdf/" + test.file;
    if (std::string why = test.written ? "" : MissingFixture(name); !why.empty())
        GTEST_SKIP() << why;
    TempFolder folder;
    // Under its own name, in a folder whose path adds no letters of its own.
    const std::string granule = folder / test.file;
    if (test.written)
        ASSERT_TRUE(WriteTestGranule(granule, *test.written));
    else
        std::filesystem::copy_file(FixturePath(name), granule);
    const std::string output = folder / "saida.tif";
    ProgramRun batch =
        RunProgram({PARDOVEX_BATCH, "-q", std::string("--field=") + test.field, granule, output}, folder.Path());
    ASSERT_EQ(batch.status, 0) << batch.err;
    EXPECT_EQ(ChooseMappingRule(granule + ":" + test.field), test.rule);

    GdalSubdataset gdal = TranslatedByGdal(granule, test.grid, test.field, folder / "gdal.tif");
    ASSERT_FALSE(gdal.samples.empty()) << "gdal_translate could not read the subdataset";
    TiffContents out = ReadTiff(output);
    std::vector<std::uint8_t> expected;
    for (std::int16_t s : gdal.samples)
        expected.push_back(MapSample(test.rule, s));
    EXPECT_EQ(out.samples8, expected);
    ASSERT_EQ(out.tiepoints.size(), 6u);
    ASSERT_EQ(gdal.tiepoints.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(out.tiepoints[i], gdal.tiepoints[i], 1e-6);
    ASSERT_EQ(out.pixelScale.size(), 3u);
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(out.pixelScale[i], gdal.pixelScale[i], 1e-6);
    EXPECT_EQ(out.geoKeys, gdal.geoKeys);

    // The system's python, whose packages GDAL's and PROJ's bindings are.
    ProgramRun same =
        RunProgram({"/usr/bin/python3", PARDOVEX_SAME_CRS_SCRIPT, output, folder / "gdal.tif"}, folder.Path());
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out, "osr: same\npyproj: same\n") << same.err;

    // A mosaic takes inputs of one sample type and scale only: GDAL's reading as bytes, given
    // the scale and offset ours carries for its rule, beside ours.
    const PhysicalScale physical = PhysicalScaleOf(test.rule).value_or(PhysicalScale{});
    auto text = [](double value) {
        char digits[32];
        return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    };
    ASSERT_EQ(RunProgram({"gdal_translate", "-q", "-ot", "Byte", "-a_scale", text(physical.scale), "-a_offset",
                          text(physical.offset), SubdatasetName(granule, test.grid, test.field), folder / "gdal8.tif"},
                         folder.Path())
                  .status,
              0);
    ProgramRun mosaic =
        RunProgram({"gdalbuildvrt", "-q", folder / "both.vrt", output, folder / "gdal8.tif"}, folder.Path());
    EXPECT_EQ(mosaic.status, 0) << mosaic.err;
    EXPECT_EQ(mosaic.err.find("Skipping"), std::string::npos) << mosaic.err;
    // Both in the image's band; an output with a fill mask gives the mosaic a mask band of its own.
    const std::string vrt = ReadFileBytes(folder / "both.vrt");
    EXPECT_EQ(Occurrences(vrt.substr(0, vrt.find("<MaskBand>")), "<SourceFilename"), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Granules, GranulesAsGdalReadsThem,
    testing::Values(GdalField{"MOD11B2_LST_Day_6km", "MOD11B2.A2017001.h14v04.006.2017013155631.hdf", std::nullopt,
                              "MODIS_Grid_8Day_6km_LST", "LST_Day_6km", MappingRule::Default},
                    GdalField{"MOD09A1_sur_refl_b01", "MOD09A1.A2017193.h18v04.006.2017202035302.hdf", std::nullopt,
                              "MOD_Grid_500m_Surface_Reflectance_463", "sur_refl_b01", MappingRule::Default},
                    GdalField{"MOD09A1_sur_refl_state_500m", "MOD09A1.A2017193.h18v04.006.2017202035302.hdf",
                              std::nullopt, "MOD_Grid_500m_Surface_Reflectance_463", "sur_refl_state_500m",
                              MappingRule::Default},
                    GdalField{"written_modis_sphere", "sinusoidal.hdf", TestGranule{}, "MODIS_Grid_16DAY_250m_500m_VI",
                              "NDVI", MappingRule::Index},
                    GdalField{"written_sphere_of_its_own", "sinusoidal.hdf", SinusoidalOfItsOwn(),
                              "MODIS_Grid_16DAY_250m_500m_VI", "NDVI", MappingRule::Index},
                    GdalField{"written_geographic", "geographic.hdf", Geographic(), "MOD_Grid_monthly_CMG_VI",
                              "CMG 0.05 Deg Monthly NDVI", MappingRule::Index}),
    [](const testing::TestParamInfo<GdalField>& info) { return std::string(info.param.what); });

} // namespace
