// pardovex-batch on HDF-EOS2 granules: every convertible field beside the granule, the
// fields asked for, the listing, and the names the outputs take.
#include "BatchOptions.h"
#include "BatchRun.h"
#include "RunProgram.h"
#include "TestFiles.h"
#include "TestGranule.h"
#include "pardovex/MappingRule.h"

#include <gtest/gtest.h>

using pardovex::MappingRule;
using pardovex::MapSample;

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// The batch converter run in folder, its output files beside it.
ProgramRun RunIn(const std::string& folder, std::vector<std::string> args)
{
    // The program's path goes first, so the cases list only their options and files.
    args.insert(args.begin(), PARDOVEX_BATCH);
    return RunProgram(args, folder + "/..", {}, folder);
}

const char kGranule[] = "MOD13Q1.A2011081.h12v10.006.2015216102920.hdf";
// An output is named after the granule without its .hdf, then the field with its spaces turned
// into underscores.
const char kNdvi[] = "MOD13Q1.A2011081.h12v10.006.2015216102920.250m_16_days_NDVI.tif";
const char kQuality[] = "MOD13Q1.A2011081.h12v10.006.2015216102920.250m_16_days_VI_Quality.tif";

// A MOD13-like granule with a byte field besides, in work/ of a fresh folder.
struct GranuleFolder {
    // Declared before work, whose initializer uses it: members are initialized in the order they
    // are declared.
    TempFolder top;
    std::string work = top / "work";
    GranuleFolder()
    {
        std::filesystem::create_directory(work);
        TestGranule granule = VegetationGranule(30, 20);
        // A field of 8 bits is listed but not converted, which gives the cases one field to be
        // refused among the two that convert.
        TestField reliability;
        reliability.name = "250m 16 days pixel reliability";
        reliability.type = HdfType::Int8;
        granule.grids[0].fields.push_back(reliability);
        // An EXPECT, since the ASSERT macros return from the function they stand in and cannot be
        // used in a constructor.
        EXPECT_TRUE(WriteTestGranule(work + "/" + kGranule, granule));
    }
};

// One run of the converter in a fresh GranuleFolder and all it may leave behind. Both folders are
// compared whole, so a stray or partial file fails the case as a missing one does.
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
    // Made for every case, even those that write nothing into it, which is why each list of files
    // has "out" in it.
    std::filesystem::create_directory(folder.work + "/out");
    ProgramRun run = RunIn(folder.work, test.args);
    EXPECT_EQ(run.status, test.status) << run.err;
    // Sorted here so that a case can name its files in the order that reads best; inOut is
    // compared as it stands.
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

// The cases fix the naming as well as the choice of fields: a selector with its grid puts the grid
// into the output's name, and an output given as out/ndvi gains .tif. Where some fields fail, the
// status is 1 but the good field is still written. The what of each case becomes part of the
// test's name, so it may hold only letters, digits and underscores.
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

// The whole text is compared, spacing included. The byte field was given no attributes, so its
// fill value and range show as a dash.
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

// Granules whose NDVI field has attributes the job cannot take, or samples kept in another
// file: the listing says what was left out, and the conversion records a nodata value only
// from a fill value and a range it could read, or refuses the field before reading it.
enum class Samples { Inside, InAFifo, InARegularFile };

// One odd field, with what the listing must say of it and what converting it must give. An empty
// nodata with status 0 means the output must carry none; with status 1 it is not looked at.
struct OddFieldCase {
    const char* what;
    std::vector<TestAttribute> attributes;
    Samples samples;
    std::string listed; // the field's lines in the listing
    int status;
    std::optional<std::string> nodata; // of the output, when it converts
    std::string errorHas;
};

class OddFields : public testing::TestWithParam<OddFieldCase> {};

// Lists the granule first, then converts its one field, and checks the folder after the
// conversion. The listing must succeed in every case, even where the samples cannot be read.
TEST_P(OddFields, AreListedAndConvertedByWhatTheJobCouldRead)
{
    const OddFieldCase& test = GetParam();
    TempFolder top;
    // The spaces in the folder's name also run through every path used here, that of the external
    // samples included.
    const std::string work = top / "pasta de trabalho";
    std::filesystem::create_directory(work);
    TestGranule granule;
    // The default granule has this field as NDVI, 20 x 10 of int16, which the expected listings
    // rely on.
    TestField& field = granule.grids[0].fields[0];
    field.attributes = test.attributes;
    const std::string external = work + "/amostras.bin";
    if (test.samples != Samples::Inside) {
        field.deflate = false;
        field.externalFile = external;
    }
    ASSERT_TRUE(WriteTestGranule(work + "/g.hdf", granule));
    // The granule has to be written with a regular file for its samples; only then is that file
    // swapped for a FIFO of the same name. An ordinary open of a FIFO for reading waits for a
    // writer, and none comes here, so the run ends only if the field is refused without that wait.
    if (test.samples == Samples::InAFifo) {
        ASSERT_TRUE(std::filesystem::remove(external));
        ASSERT_EQ(mkfifo(external.c_str(), 0600), 0);
    }
    // Taken once the granule and its external samples are in place, so the only difference allowed
    // later is the output.
    const std::vector<std::string> before = ListFolder(work);

    ProgramRun list = RunIn(work, {"--list", "g.hdf"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, "g.hdf\n  grade \"MODIS_Grid_16DAY_250m_500m_VI\"  20 x 10  sinusoidal\n" + test.listed);

    ProgramRun run = RunIn(work, {"--field=NDVI", "g.hdf", "saida"});
    EXPECT_EQ(run.status, test.status) << run.err;
    if (test.errorHas.empty()) {
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_NE(run.err.find(test.errorHas), std::string::npos) << run.err;
    }
    // A refused field must leave the folder exactly as it was, with no output begun and left
    // behind.
    std::vector<std::string> after = before;
    if (test.status == 0)
        after.push_back("saida.tif");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(ListFolder(work), after);
    if (test.status == 0) {
        TiffContents out = ReadTiff(work + "/saida.tif");
        // 20 x 10 samples, one byte each.
        EXPECT_EQ(out.samples8.size(), 200u);
        // Both sides are optionals: a missing nodata value is equal only to another missing one,
        // not to an empty text.
        EXPECT_EQ(out.gdalNodata, test.nodata);
    }
}

// Values are given as doubles whatever the attribute's type, so one list serves integers,
// characters and NaN.
TestAttribute Attribute(std::string name, HdfType type, std::vector<double> values)
{
    return {std::move(name), type, std::move(values)};
}

// A fill value and a range of the field's own type, both readable. Each case with a bad attribute
// spoils one and keeps the other, so the listing shows that one is left out without losing its
// neighbour.
const TestAttribute kFill = Attribute("_FillValue", HdfType::Int16, {-3000});
const TestAttribute kRange = Attribute("valid_range", HdfType::Int16, {-2000, 10000});
// The field's line when nothing is left out. The cases with external samples expect it too: where
// the samples lie does not show in the listing.
const char kWholeLine[] = "    \"NDVI\"  20 x 10  int16  preenchimento -3000  faixa válida -2000..10000  convertível\n";

// A nodata value of 0 is expected only where both attributes can be read; with either left out,
// the field still converts but the output records none. The 400 characters are reported for their
// type, not their number. External samples are refused in a regular file just as in a FIFO, with
// the same error.
INSTANTIATE_TEST_SUITE_P(
    Granules, OddFields,
    testing::Values(
        OddFieldCase{"fill_and_range_of_the_field_type", {kFill, kRange}, Samples::Inside, kWholeLine, 0, "0", ""},
        OddFieldCase{"fill_of_400_characters",
                     {Attribute("_FillValue", HdfType::Char8, std::vector<double>(400, 'A')), kRange},
                     Samples::Inside,
                     "    \"NDVI\"  20 x 10  int16  preenchimento -  faixa válida -2000..10000  convertível\n"
                     "      _FillValue ignorado: tipo diferente do campo\n",
                     0,
                     std::nullopt,
                     ""},
        OddFieldCase{"range_of_one_value",
                     {kFill, Attribute("valid_range", HdfType::Int16, {-2000})},
                     Samples::Inside,
                     "    \"NDVI\"  20 x 10  int16  preenchimento -3000  faixa válida -  convertível\n"
                     "      valid_range ignorado: número de valores inesperado\n",
                     0,
                     std::nullopt,
                     ""},
        OddFieldCase{"int8_fill",
                     {Attribute("_FillValue", HdfType::Int8, {-5}), kRange},
                     Samples::Inside,
                     "    \"NDVI\"  20 x 10  int16  preenchimento -  faixa válida -2000..10000  convertível\n"
                     "      _FillValue ignorado: tipo diferente do campo\n",
                     0,
                     std::nullopt,
                     ""},
        OddFieldCase{"float64_nan_fill",
                     {Attribute("_FillValue", HdfType::Float64, {std::nan("")}), kRange},
                     Samples::Inside,
                     "    \"NDVI\"  20 x 10  int16  preenchimento -  faixa válida -2000..10000  convertível\n"
                     "      _FillValue ignorado: tipo diferente do campo\n",
                     0,
                     std::nullopt,
                     ""},
        OddFieldCase{"samples_in_a_fifo",
                     {kFill, kRange},
                     Samples::InAFifo,
                     kWholeLine,
                     1,
                     std::nullopt,
                     "Erro na leitura do arquivo de entrada"},
        OddFieldCase{"samples_in_a_regular_file",
                     {kFill, kRange},
                     Samples::InARegularFile,
                     kWholeLine,
                     1,
                     std::nullopt,
                     "Erro na leitura do arquivo de entrada"}),
    [](const testing::TestParamInfo<OddFieldCase>& info) { return std::string(info.param.what); });

// Grids A and B with a field X each, grid C with a field named "A:X" (written as "A_X"): each
// field converted by the selector the listing gives it, each output holding its own field.
TEST(GranuleBatch, ConvertsEveryFieldByTheSelectorItLists)
{
    TempFolder top;
    const std::string work = top / "work";
    std::filesystem::create_directory(work);
    TestGranule granule;
    // Drops the grid a TestGranule starts with, so only the three below are written.
    granule.grids.clear();
    // Each pair is a grid and its field, under the name the field has before the rename.
    const char* names[][2] = {{"A", "X"}, {"B", "X"}, {"C", "A_X"}};
    for (int i = 0; i < 3; ++i) {
        TestGrid& grid = granule.grids.emplace_back();
        grid.name = names[i][0];
        grid.fields[0].name = names[i][1];
        // A constant per grid, 1000, 2000 and 3000, so an output holding another grid's field
        // shows in its samples.
        grid.fields[0].samples.assign(std::size_t{grid.width} * grid.height, 1000.0 * (i + 1));
    }
    granule.renames = {{"A_X", "A:X"}};
    ASSERT_TRUE(WriteTestGranule(work + "/g.hdf", granule));

    ProgramRun list = RunIn(work, {"--list", "g.hdf"});
    EXPECT_EQ(list.status, 0) << list.err;
    // "A:X" could mean field X of grid A or the field of grid C. It must stand for the first, and
    // C's field is offered with its grid in front.
    for (const char* offered : {"(--field=\"A:X\")", "(--field=\"B:X\")", "(--field=\"C:A:X\")"})
        EXPECT_NE(list.out.find(offered), std::string::npos) << list.out;

    std::filesystem::create_directory(work + "/out");
    // The rule is named so that the outputs can be checked against MapSample with the same rule.
    ProgramRun run = RunIn(work, {"-j", "2", "--rule=default", "-o", "out", "g.hdf"});
    EXPECT_EQ(run.status, 0) << run.err;
    // In the order of names above, so that the index gives both the file and its constant. The
    // colon of C's field becomes an underscore, and the grid in front keeps it apart from
    // g.A_X.tif.
    const char* outputs[] = {"g.A_X.tif", "g.B_X.tif", "g.C_A_X.tif"};
    for (int i = 0; i < 3; ++i) {
        // -100..10000 onto 0..255.
        const std::uint8_t expected = MapSample(MappingRule::Default, static_cast<std::int16_t>(1000 * (i + 1)));
        EXPECT_EQ(ReadTiff(work + "/out/" + outputs[i]).samples8, std::vector<std::uint8_t>(200, expected))
            << outputs[i];
    }
}

// Every field of a granule of several grids converted on two threads in this process, whose
// readers serve field after field: the outputs of one batch converter each run for one field,
// byte for byte, and no reader left once the batch has ended, running or unreaped.
TEST(GranuleBatch, ConvertsFieldAfterFieldAsRunsOfOneFieldDoAndLeavesNoReader)
{
    TempFolder top;
    const std::string work = top / "work";
    std::filesystem::create_directory(work);
    TestGranule granule;
    granule.grids.clear();
    for (int i = 0; i < 3; ++i) {
        TestGrid& grid = granule.grids.emplace_back();
        grid.name = "Grade " + std::to_string(i);
        // Widths of 9, 10 and 11: a reader that kept the grid of the field before would give an
        // output of the wrong size.
        grid.width = 9 + i;
        grid.fields.resize(3);
        for (int f = 0; f < 3; ++f) {
            grid.fields[f].name = "Campo " + std::to_string(f);
            // Nine constants from 0 to 4000 in steps of 500, one for each field, so a mix-up
            // within a grid shows as well.
            grid.fields[f].samples.assign(std::size_t{grid.width} * grid.height, 500.0 * (3 * i + f));
        }
    }
    ASSERT_TRUE(WriteTestGranule(work + "/g.hdf", granule));

    // Run in this process and not through RunIn, so that the readers are this process's own
    // children and the check below can see them.
    BatchOptions options;
    options.inputs = {work + "/g.hdf"};
    options.outputFolder = work + "/todos";
    options.jobs = 2;
    options.quiet = true;
    std::filesystem::create_directory(options.outputFolder);
    EXPECT_EQ(RunBatch(options), 0);
    int status = 0;
    // With WNOHANG, a child still running would give 0 and an ended one not waited for its process
    // id; -1 with ECHILD means there is no child at all. Asked before the runs below start
    // processes of their own.
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    const std::vector<std::string> outputs = ListFolder(options.outputFolder);
    // Three grids of three fields; fewer would mean that two outputs took the same name or that a
    // field was skipped.
    ASSERT_EQ(outputs.size(), 9u);
    for (int i = 0; i < 3; ++i)
        for (int f = 0; f < 3; ++f) {
            // Every field name occurs in all three grids, so the selector needs the grid.
            const std::string selector = "Grade " + std::to_string(i) + ":Campo " + std::to_string(f);
            // A folder for each run, numbered 0 to 8, so that its single file can be found without
            // knowing its name.
            const std::string alone = work + "/sozinho-" + std::to_string(3 * i + f);
            std::filesystem::create_directory(alone);
            ProgramRun run = RunIn(work, {"-q", "--field=" + selector, "-o", alone, "g.hdf"});
            ASSERT_EQ(run.status, 0) << run.err;
            const std::vector<std::string> written = ListFolder(alone);
            // Has to stop the test here, since written[0] is used next.
            ASSERT_EQ(written.size(), 1u) << selector;
            // The lone run's file name is looked up in the batch's folder too, so both must also
            // agree on the names.
            EXPECT_EQ(ReadFileBytes(options.outputFolder + "/" + written[0]), ReadFileBytes(alone + "/" + written[0]))
                << selector;
        }
}

} // namespace
