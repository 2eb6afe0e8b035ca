// pardovex-batch on HDF-EOS2 granules: every convertible field beside the granule, the
// fields asked for, the listing, and the names the outputs take.
#include "RunProgram.h"
#include "TestFiles.h"
#include "TestGranule.h"
#include "mapping/SampleMapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// The batch converter run in folder, its output files beside it.
ProgramRun RunIn(const std::string& folder, std::vector<std::string> args)
{
    args.insert(args.begin(), PARDOVEX_BATCH);
    return RunProgram(args, folder + "/..", {}, folder);
}

const char kGranule[] = "MOD13Q1.A2011081.h12v10.006.2015216102920.hdf";
const char kNdvi[] = "MOD13Q1.A2011081.h12v10.006.2015216102920.250m_16_days_NDVI.tif";
const char kQuality[] = "MOD13Q1.A2011081.h12v10.006.2015216102920.250m_16_days_VI_Quality.tif";

// A MOD13-like granule with a byte field besides, in work/ of a fresh folder.
struct GranuleFolder {
    TempFolder top;
    std::string work = top / "work";
    GranuleFolder()
    {
        std::filesystem::create_directory(work);
        TestGranule granule = VegetationGranule(30, 20);
        TestField reliability;
        reliability.name = "250m 16 days pixel reliability";
        reliability.type = HdfType::Int8;
        granule.grids[0].fields.push_back(reliability);
        EXPECT_TRUE(WriteTestGranule(work + "/" + kGranule, granule));
    }
};

struct BatchCase {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> files; // in work/ afterwards
    std::vector<std::string> inOut; // in work/out/ afterwards, sorted
    std::string errorHas;           // "" for no error output
};

class GranuleBatch : public testing::TestWithParam<BatchCase> {};

TEST_P(GranuleBatch, WritesTheFieldsAskedFor)
{
    const BatchCase& test = GetParam();
    GranuleFolder folder;
    std::filesystem::create_directory(folder.work + "/out");
    ProgramRun run = RunIn(folder.work, test.args);
    EXPECT_EQ(run.status, test.status) << run.err;
    std::vector<std::string> files = test.files;
    std::sort(files.begin(), files.end());
    EXPECT_EQ(ListFolder(folder.work), files);
    EXPECT_EQ(ListFolder(folder.work + "/out"), test.inOut);
    if (test.errorHas.empty()) {
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_NE(run.err.find(test.errorHas), std::string::npos) << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Options, GranuleBatch,
    testing::Values(
        BatchCase{"every_convertible_field_beside", {kGranule}, 0, {kGranule, kNdvi, kQuality, "out"}, {}, ""},
        BatchCase{"into_a_folder_on_two_jobs",
                  {"-j", "2", "-o", "out", kGranule},
                  0,
                  {kGranule, "out"},
                  {kNdvi, kQuality},
                  ""},
        BatchCase{"fields_asked_for",
                  {"--field=250m 16 days NDVI", "-o", "out", kGranule},
                  0,
                  {kGranule, "out"},
                  {kNdvi},
                  ""},
        BatchCase{"grid_and_field",
                  {"--field=MODIS_Grid_16DAY_250m_500m_VI:250m 16 days VI Quality", kGranule},
                  0,
                  {kGranule,
                   "MOD13Q1.A2011081.h12v10.006.2015216102920.MODIS_Grid_16DAY_250m_500m_VI_250m_16_days_VI_Quality."
                   "tif",
                   "out"},
                  {},
                  ""},
        BatchCase{"one_field_to_one_output",
                  {"--field=250m 16 days NDVI", kGranule, "out/ndvi"},
                  0,
                  {kGranule, "out"},
                  {"ndvi.tif"},
                  ""},
        BatchCase{"refused_and_missing_fields_fail_alone",
                  {"--field=250m 16 days pixel reliability", "--field=EVI", "--field=250m 16 days NDVI", "-o", "out",
                   kGranule},
                  1,
                  {kGranule, "out"},
                  {kNdvi},
                  "Campo \"250m 16 days pixel reliability\" do tipo int8 não suportado"},
        BatchCase{"listing_converts_nothing", {"--list", kGranule}, 0, {kGranule, "out"}, {}, ""},
        BatchCase{"listing_a_tiff", {"--list", "nada.tif"}, 1, {kGranule, "out"}, {}, "não é um arquivo HDF-EOS"}),
    [](const testing::TestParamInfo<BatchCase>& info) { return std::string(info.param.what); });

TEST(GranuleBatch, ListsGridsAndFields)
{
    GranuleFolder folder;
    ProgramRun run = RunIn(folder.work, {"--list", kGranule});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string(kGranule) +
                           "\n"
                           "  grade \"MODIS_Grid_16DAY_250m_500m_VI\"  30 x 20  sinusoidal\n"
                           "    \"250m 16 days NDVI\"  30 x 20  int16  preenchimento -3000  faixa válida -2000..10000  "
                           "convertível\n"
                           "    \"250m 16 days VI Quality\"  30 x 20  uint16  preenchimento 65535  faixa válida "
                           "0..65534  convertível\n"
                           "    \"250m 16 days pixel reliability\"  30 x 20  int8  preenchimento -  faixa válida -  "
                           "não convertível\n");
}

// Grids A and B with a field X each, grid C with a field named "A:X" (written as "A_X"): each
// field converted by the selector the listing gives it, each output holding its own field.
TEST(GranuleBatch, ConvertsEveryFieldByTheSelectorItLists)
{
    TempFolder top;
    const std::string work = top / "work";
    std::filesystem::create_directory(work);
    TestGranule granule;
    granule.grids.clear();
    const char* names[][2] = {{"A", "X"}, {"B", "X"}, {"C", "A_X"}};
    for (int i = 0; i < 3; ++i) {
        TestGrid& grid = granule.grids.emplace_back();
        grid.name = names[i][0];
        grid.fields[0].name = names[i][1];
        grid.fields[0].samples.assign(std::size_t{grid.width} * grid.height, 1000.0 * (i + 1));
    }
    granule.renames = {{"A_X", "A:X"}};
    ASSERT_TRUE(WriteTestGranule(work + "/g.hdf", granule));

    ProgramRun list = RunIn(work, {"--list", "g.hdf"});
    EXPECT_EQ(list.status, 0) << list.err;
    for (const char* offered : {"(--field=\"A:X\")", "(--field=\"B:X\")", "(--field=\"C:A:X\")"})
        EXPECT_NE(list.out.find(offered), std::string::npos) << list.out;

    std::filesystem::create_directory(work + "/out");
    ProgramRun run = RunIn(work, {"-j", "2", "--rule=default", "-o", "out", "g.hdf"});
    EXPECT_EQ(run.status, 0) << run.err;
    const char* outputs[] = {"g.A_X.tif", "g.B_X.tif", "g.C_A_X.tif"};
    for (int i = 0; i < 3; ++i) {
        // -100..10000 onto 0..255.
        const std::uint8_t expected = MapSample(MappingRule::Default, static_cast<std::int16_t>(1000 * (i + 1)));
        EXPECT_EQ(ReadTiff(work + "/out/" + outputs[i]).samples8, std::vector<std::uint8_t>(200, expected))
            << outputs[i];
    }
}

} // namespace
