// --bbox and --window end to end: the batch converter writes what the library writes for
// the same region, and refuses malformed boxes as it refuses other bad options.
#include "RunProgram.h"
#include "TestFiles.h"
#include "pardovex/Conversion.h"

#include <gtest/gtest.h>

namespace {

// One command line and its outcome. Whether region is set decides which half of the test runs:
// with it the output is compared with the library's, without it there must be no output at all.
struct BatchRegionCase {
    const char* name;
    std::vector<std::string> options;
    int exitStatus;
    const char* inError; // a part of what the batch converter prints on stderr; "" for nothing
    std::optional<pardovex::RegionOptions> region; // what the library is given for the same output
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BatchRegionCase; without it a failure would print the struct's raw bytes.
void PrintTo(const BatchRegionCase& c, std::ostream* out)
{
    *out << c.name;
}

class BatchRegions : public testing::TestWithParam<BatchRegionCase> {};

TEST_P(BatchRegions, WriteTheLibrarysWindowOrRefuse)
{
    const BatchRegionCase& c = GetParam();
    TempFolder folder;
    // A north-up WGS 84 image from 50° W, 10° N, of 0.002° pixels.
    TestImage image = LaidOutImage(200, 100, {}, PieceLayout{8, 2, false, 16, 0, 0});
    const std::string input = folder / "entrada.tif";
    ASSERT_TRUE(WriteTestTiff(input, image));
    // The case's options go between the fixed ones and the two paths. The rule given here must be
    // the one set for the library below, or the two files would differ for a reason other than the
    // region.
    std::vector<std::string> argv{PARDOVEX_BATCH, "-q", "--rule=default"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.push_back(input);
    argv.push_back(folder / "saida.tif");
    const ProgramRun run = RunProgram(argv, folder.Path());
    EXPECT_EQ(run.status, c.exitStatus) << run.err;
    EXPECT_NE(run.err.find(c.inError), std::string::npos) << run.err;
    if (!c.region) {
        EXPECT_FALSE(FileExists(folder / "saida.tif"));
        return;
    }
    pardovex::ConvertOptions options;
    options.rule = pardovex::MappingRule::Default;
    options.region = *c.region;
    ASSERT_TRUE(pardovex::Convert(input, folder / "biblioteca.tif", options).Ok());
    // Both files are compared byte for byte, so tags and compression must agree as well as pixels.
    EXPECT_EQ(ReadFileBytes(folder / "saida.tif"), ReadFileBytes(folder / "biblioteca.tif"));
    // Equal files would also result if both sides ignored the region. The first box spans 0.19° of
    // longitude, about 95 of the 200 columns, so a full-width output gives that away.
    EXPECT_LT(ReadTiff(folder / "saida.tif").width, image.width);
}

// Sets only the box in degrees and leaves window unset, as InUnits does the other way round; the
// two are alternatives, and the last case expects a refusal when both are given.
pardovex::RegionOptions Degrees(pardovex::Box box)
{
    pardovex::RegionOptions region;
    region.lonLatBox = box;
    return region;
}

pardovex::RegionOptions InUnits(pardovex::Box box)
{
    pardovex::RegionOptions region;
    region.window = box;
    return region;
}

// Boxes list west, south, east, north. Status 2 goes with options that are refused as such, and 1
// with a well-formed box that covers none of the input.
const BatchRegionCase kCases[] = {
    {"bbox", {"--bbox=-49.9,9.85,-49.71,9.97"}, 0, "", Degrees({-49.9, 9.85, -49.71, 9.97})},
    {"window", {"--window=-49.95,9.9,-49.9,9.95"}, 0, "", InUnits({-49.95, 9.9, -49.9, 9.95})},
    {"bbox_outside", {"--bbox=10,10,11,11"}, 1, "A caixa da região não cobre nenhum pixel da entrada", std::nullopt},
    {"bbox_three_numbers", {"--bbox=1,2,3"}, 2, "--bbox inválido: '1,2,3'", std::nullopt},
    {"bbox_not_numbers", {"--bbox=a,b,c,d"}, 2, "--bbox inválido", std::nullopt},
    {"window_trailing_comma", {"--window=1,2,3,4,"}, 2, "--window inválido", std::nullopt},
    {"bbox_infinite", {"--bbox=-inf,0,1,1"}, 2, "--bbox inválido", std::nullopt},
    {"bbox_across_antimeridian", {"--bbox=170,0,-170,1"}, 2, "antimeridiano", std::nullopt},
    {"window_upside_down", {"--window=0,10,10,0"}, 2, "--window: A caixa da região não é válida", std::nullopt},
    {"both", {"--bbox=-49.9,9.85,-49.71,9.97", "--window=0,0,1,1"}, 2, "não os dois", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Options, BatchRegions, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BatchRegionCase>& info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

} // namespace
