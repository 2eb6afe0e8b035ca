// pardovex-batch on HDF-EOS2 granules: every convertible field beside the granule, the
// fields asked for, the listing, and the names the outputs take.
#include "RunProgram.h"
#include "TestFiles.h"
#include "TestGranule.h"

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

} // namespace
