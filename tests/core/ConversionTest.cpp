// Whole conversions of small files the tests write: tags, samples, strip layouts, progress.
#include "pardovex/Conversion.h"
#include "RecordingProgress.h"
#include "TestFiles.h"
#include "pardovex/Messages.h"
#include "pardovex/OutputName.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <sys/stat.h>

using namespace pardovex;

namespace {

// Every one of the 65,536 sample values, in a 256 x 256 image.
std::vector<std::int16_t> AllSamples()
{
    // The values rise in reading order: in a 256-wide image, row r and column c hold r * 256 + c -
    // 32768, from -32768 in the first corner to 32767 in the last.
    std::vector<std::int16_t> samples(65536);
    for (int i = 0; i < 65536; ++i)
        samples[i] = static_cast<std::int16_t>(i - 32768);
    return samples;
}

// The expectation comes from MapSample itself, so these tests prove that reading, mapping and
// writing keep each sample in its place; they do not check the mapping formulas.
std::vector<std::uint8_t> Expected(MappingRule rule, const std::vector<std::int16_t>& samples)
{
    std::vector<std::uint8_t> expected;
    for (std::int16_t s : samples)
        expected.push_back(MapSample(rule, s));
    return expected;
}

// One input layout, with the compression its output must carry. The name becomes part of the
// test's name, so it is limited to letters, digits and underscores.
struct Layout {
    const char* name;
    TestImage image;
    std::uint16_t outputCompression;
};

// GoogleTest finds this overload by argument type and shows the name instead of the struct's raw
// bytes.
void PrintTo(const Layout& layout, std::ostream* os)
{
    *os << layout.name;
}

// The adjustment runs last, so a case may override anything set here, even the size and the
// samples.
TestImage Image256(std::function<void(TestImage&)> adjust)
{
    TestImage image;
    image.width = 256;
    image.height = 256;
    image.samples = AllSamples();
    adjust(image);
    return image;
}

class Layouts : public testing::TestWithParam<Layout> {};

// The same checks run for each layout: the output must be 8-bit, single-sample and in strips,
// whatever the arrangement of the input, and the input must stay byte for byte as it was.
TEST_P(Layouts, EverySampleMapsExactlyAndTheTagsFollowTheInput)
{
    TempFolder folder;
    const Layout& layout = GetParam();
    const std::string input = folder / "MOD13Q1_NDVI.tif";
    ASSERT_TRUE(WriteTestTiff(input, layout.image));
    const std::string before = ReadFileBytes(input);

    const std::string output = folder / "saida.tif";
    ConvertOptions options;
    // With the chooser set, the rule follows from the input's path; for this file name it is
    // Index, which the sample check below relies on.
    options.chooseRule = ChooseMappingRule;
    EXPECT_EQ(Convert(input, output, options).status, ConvertStatus::Ok);

    TiffContents out = ReadTiff(output);
    ASSERT_TRUE(out.opened);
    EXPECT_EQ(out.width, layout.image.width);
    EXPECT_EQ(out.height, layout.image.height);
    EXPECT_EQ(out.bitsPerSample, 8);
    EXPECT_EQ(out.samplesPerPixel, 1);
    EXPECT_EQ(out.compression, layout.outputCompression);
    EXPECT_EQ(out.photometric, 1);
    EXPECT_EQ(out.planar, PLANARCONFIG_CONTIG);
    EXPECT_TRUE(out.hasSubfileType);
    EXPECT_EQ(out.subfileType, 0u);
    // SampleFormat must be absent from the output even when the input states one, as the unsigned
    // case does.
    EXPECT_FALSE(out.hasSampleFormat);
    EXPECT_FALSE(out.tiled);
    EXPECT_EQ(out.samples8, Expected(MappingRule::Index, layout.image.samples));
    EXPECT_EQ(ReadFileBytes(input), before);
    // An exact listing, so a temporary file left behind fails the test too.
    EXPECT_EQ(ListFolder(folder.Path()), (std::vector<std::string>{"MOD13Q1_NDVI.tif", "saida.tif"}));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Layouts,
    testing::Values(Layout{"strips_of_one_row", Image256([](TestImage& i) { i.rowsPerStrip = 1; }), COMPRESSION_NONE},
                    Layout{"big_endian", Image256([](TestImage& i) {
                               i.bigEndian = true;
                               // 256 rows are 36 strips of 7 and a last one of 4, so a short final
                               // strip is covered together with byte swapping.
                               i.rowsPerStrip = 7;
                           }),
                           COMPRESSION_NONE},
                    Layout{"lzw_predictor", Image256([](TestImage& i) {
                               i.compression = COMPRESSION_LZW;
                               // Predictor 2 stores differences between neighbouring samples,
                               // which must be undone before the mapping.
                               i.predictor = 2;
                               i.rowsPerStrip = 16;
                           }),
                           COMPRESSION_LZW},
                    Layout{"deflate_single_strip", Image256([](TestImage& i) {
                               i.compression = COMPRESSION_ADOBE_DEFLATE;
                               i.rowsPerStrip = 256;
                           }),
                           COMPRESSION_ADOBE_DEFLATE},
                    Layout{"packbits", Image256([](TestImage& i) {
                               i.compression = COMPRESSION_PACKBITS;
                               // 51 strips of 5 rows leave a last strip of a single row.
                               i.rowsPerStrip = 5;
                           }),
                           COMPRESSION_PACKBITS},
                    Layout{"tiles_not_dividing_the_image", Image256([](TestImage& i) {
                               i.width = 250;
                               i.height = 262;
                               // Cuts the 65,536 samples to 65,500, so the 36 highest values are
                               // not in this case. The size leaves partial tiles on both edges: 8
                               // across, the last with 26 columns in use, and 6 down, the last
                               // with 22 rows.
                               i.samples.resize(250 * 262);
                               i.tiled = true;
                               i.tileWidth = 32;
                               i.tileLength = 48;
                               i.compression = COMPRESSION_LZW;
                           }),
                           COMPRESSION_LZW},
                    Layout{"unsigned_samples", Image256([](TestImage& i) { i.sampleFormat = SAMPLEFORMAT_UINT; }),
                           COMPRESSION_NONE}),
    [](const testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

// The tiled layout's image is not 256 x 256; check it on its own terms.
TEST(TiledInput, IsStrippedWithTheDefaultStripSize)
{
    TempFolder folder;
    TestImage image;
    // Two tiles across, the second with 488 columns in use, and one down with only 70 of its 512
    // rows. Tile padding that leaked into the rows would break the sample comparison.
    image.width = 1000;
    image.height = 70;
    image.tiled = true;
    image.tileWidth = 512;
    image.tileLength = 512;
    image.compression = COMPRESSION_LZW;
    const std::string input = folder / "QC_tiles.tif";
    ASSERT_TRUE(WriteTestTiff(input, image));

    const std::string output = folder / "out.tif";
    ConvertOptions options;
    // No chooser is set, so this rule is used as it stands.
    options.rule = MappingRule::Quality;
    ASSERT_EQ(Convert(input, output, options).status, ConvertStatus::Ok);
    TiffContents out = ReadTiff(output);
    EXPECT_FALSE(out.tiled);
    EXPECT_EQ(out.rowsPerStrip, 8u); // 8192 bytes of 1000-byte rows
    // The 70 rows make eight strips of 8 and one of 6.
    EXPECT_EQ(out.samples8, Expected(MappingRule::Quality, SamplesOf(image)));
}

// A single uncompressed strip is presented by the library in strips of whole rows of at most
// 8192 bytes (at least one row), and the output keeps that layout.
TEST(SingleUncompressedStrip, GivesTheChoppedRowsPerStrip)
{
    struct Case {
        std::uint32_t width;
        std::uint32_t expectedRows;
    };
    // The rows counted are the input's, at two bytes a sample: 1200 wide gives 2400 bytes and 8192
    // / 2400 = 3 rows; 2400 gives 4800 bytes and 1 row; 4096 fills the 8192 bytes exactly with 1
    // row; 100 gives 200 bytes and 40 rows.
    for (Case c : {Case{1200, 3}, Case{2400, 1}, Case{4096, 1}, Case{100, 40}}) {
        TempFolder folder;
        TestImage image;
        image.width = c.width;
        image.height = 50;
        // As many rows per strip as the image has, which makes it a single strip.
        image.rowsPerStrip = 50;
        const std::string input = folder / "banda.tif";
        ASSERT_TRUE(WriteTestTiff(input, image));
        const std::string output = folder / "out.tif";
        ASSERT_EQ(Convert(input, output).status, ConvertStatus::Ok);
        TiffContents out = ReadTiff(output);
        EXPECT_EQ(out.rowsPerStrip, c.expectedRows) << "width " << c.width;
        EXPECT_EQ(out.samples8, Expected(MappingRule::Default, SamplesOf(image))) << "width " << c.width;
    }
}

TEST(CompressedSingleStripWithoutRowsPerStrip, TakesTheDefaultStripSize)
{
    TempFolder folder;
    TestImage image;
    image.width = 300;
    image.height = 90;
    image.rowsPerStrip = 90;
    // The library splits only uncompressed single strips, so compression keeps this one whole and
    // the strip size must come from elsewhere.
    image.compression = COMPRESSION_ADOBE_DEFLATE;
    const std::string input = folder / "banda.tif";
    ASSERT_TRUE(WriteTestTiff(input, image));
    // Renumbering the tag to a private number hides it from the reader while the strip's data stay
    // where they are.
    ASSERT_TRUE(RenameTag(input, TIFFTAG_ROWSPERSTRIP, 65000));

    const std::string output = folder / "out.tif";
    ASSERT_EQ(Convert(input, output).status, ConvertStatus::Ok);
    TiffContents out = ReadTiff(output);
    // The default counts the output's rows, at one byte a sample: 8192 / 300 = 27, so the 90 rows
    // make strips of 27, 27, 27 and 9.
    EXPECT_EQ(out.rowsPerStrip, 8192u / 300u);
    EXPECT_EQ(out.samples8, Expected(MappingRule::Default, SamplesOf(image)));
}

// Absent tags take the documented values: Photometric 0, SamplesPerPixel 1, Compression 1.
TEST(AbsentTags, TakeTheirValuesBeforeReading)
{
    TempFolder folder;
    TestImage image;
    // Without a value the tag is left out when the file is written; the other two tags are hidden
    // by renumbering afterwards, each under its own private number.
    image.photometric.reset();
    image.rowsPerStrip = 1;
    const std::string input = folder / "banda.tif";
    ASSERT_TRUE(WriteTestTiff(input, image));
    ASSERT_TRUE(RenameTag(input, TIFFTAG_SAMPLESPERPIXEL, 65001));
    ASSERT_TRUE(RenameTag(input, TIFFTAG_COMPRESSION, 65002));

    const std::string output = folder / "out.tif";
    ASSERT_EQ(Convert(input, output).status, ConvertStatus::Ok);
    TiffContents out = ReadTiff(output);
    // The value assumed for the input is written out, so the output states it explicitly.
    EXPECT_TRUE(out.hasPhotometric);
    EXPECT_EQ(out.photometric, 0);
    EXPECT_EQ(out.samplesPerPixel, 1);
    EXPECT_EQ(out.compression, COMPRESSION_NONE);
    // Photometric 0 means that the lowest value is white, yet the samples are mapped as usual and
    // not inverted.
    EXPECT_EQ(out.samples8, Expected(MappingRule::Default, SamplesOf(image)));
}

// A scheme the library decodes but that would not keep the mapped values exactly (or that it
// cannot encode) gives an uncompressed output.
TEST(LossyOrSpecialCompression, FallsBackToNone)
{
    // LERC is an optional part of libtiff, and without it the input could not even be written.
    if (!TIFFIsCODECConfigured(COMPRESSION_LERC))
        GTEST_SKIP() << "libtiff without LERC";
    TempFolder folder;
    TestImage image;
    image.width = 64;
    image.height = 20;
    image.compression = COMPRESSION_LERC;
    image.rowsPerStrip = 20;
    const std::string input = folder / "banda.tif";
    ASSERT_TRUE(WriteTestTiff(input, image));
    const std::string output = folder / "out.tif";
    ASSERT_EQ(Convert(input, output).status, ConvertStatus::Ok);
    TiffContents out = ReadTiff(output);
    EXPECT_EQ(out.compression, COMPRESSION_NONE);
    EXPECT_EQ(out.samples8, Expected(MappingRule::Default, SamplesOf(image)));
}

// The Layouts tests show that this file name leads the chooser to Index. Here Quality is given and
// no chooser is set, so the name must have no effect; using every sample value brings out any
// difference between the two rules.
TEST(ForcedRule, OverridesThePathLetters)
{
    TempFolder folder;
    TestImage image;
    image.width = 256;
    image.height = 256;
    image.samples = AllSamples();
    const std::string input = folder / "MOD13Q1_NDVI.tif";
    ASSERT_TRUE(WriteTestTiff(input, image));
    const std::string output = folder / "out.tif";
    ConvertOptions options;
    options.rule = MappingRule::Quality;
    ASSERT_EQ(Convert(input, output, options).status, ConvertStatus::Ok);
    EXPECT_EQ(ReadTiff(output).samples8, Expected(MappingRule::Quality, image.samples));
}

// The rows announced, one report per row in order, then the end: all a caller needs to show
// the job's advance and bring it back to rest.
TEST(Progress, IsToldEachRowInOrderThenTheEnd)
{
    TempFolder folder;
    TestImage image;
    // Width and height differ, so a report that counted columns instead of rows would fail.
    image.width = 5;
    image.height = 4;
    const std::string input = folder / "banda.tif";
    ASSERT_TRUE(WriteTestTiff(input, image));

    RecordingProgress progress;
    ConvertOptions options;
    options.progress = &progress;
    ASSERT_EQ(Convert(input, folder / "out.tif", options).status, ConvertStatus::Ok);

    // Six steps in all: the start with 4 rows, four rows and the end. An extra, missing or
    // misplaced report breaks the comparison.
    std::vector<ProgressStep> expected = {{ProgressStep::Begin, 4}};
    for (int row = 0; row < 4; ++row)
        expected.push_back({ProgressStep::Row});
    expected.push_back({ProgressStep::End});
    EXPECT_EQ(progress.Steps(), expected);
    // Progress objects need no locking of their own as long as this holds, even when the work is
    // spread over threads.
    EXPECT_TRUE(progress.AllOnCallingThread());
}

struct NameCase {
    const char* typed;
    const char* expected;
};

// The cases fix what counts as having the letters: they may stand in a folder's name (TIFFS), in
// either case, and reversed as in fit, but not split as in Ti_F. An empty name becomes just .tif.
TEST(OutputName, GainsTifUnlessItHasTheLetters)
{
    for (NameCase c : {NameCase{"", ".tif"}, NameCase{"C:\\dados\\saida", "C:\\dados\\saida.tif"},
                       NameCase{"/dados/TIFFS/saida", "/dados/TIFFS/saida"}, NameCase{"/dados/fit", "/dados/fit"},
                       NameCase{"/dados/saida.TIF", "/dados/saida.TIF"}, NameCase{"/dados/Ti_F", "/dados/Ti_F.tif"},
                       NameCase{"/dados/saida.tif", "/dados/saida.tif"}}) {
        // Compared as plain text, so that path equality rules cannot hide a changed separator;
        // backslashes must come through untouched.
        EXPECT_EQ(CompleteOutputPath(c.typed).native(), c.expected) << c.typed;
    }
}

// The job writes the path it is given; the front ends complete a typed name first, and a
// completed name is completed no further.
TEST(OutputName, IsTheCallersToComplete)
{
    TempFolder folder;
    TestImage image;
    const std::string input = folder / "banda.tif";
    ASSERT_TRUE(WriteTestTiff(input, image));
    ConvertResult exact = Convert(input, folder / "saida");
    ASSERT_EQ(exact.status, ConvertStatus::Ok);
    EXPECT_EQ(exact.output.string(), folder / "saida");
    EXPECT_TRUE(ReadTiff(folder / "saida").opened);
    // Completing the name inside the job would have created this file instead.
    EXPECT_FALSE(std::filesystem::exists(folder / "saida.tif"));
    const std::filesystem::path completed = CompleteOutputPath(folder / "saida");
    // Completing twice changes nothing, so a caller need not know whether a name was already
    // completed.
    EXPECT_EQ(CompleteOutputPath(completed), completed);
    ConvertResult again = Convert(input, completed);
    ASSERT_EQ(again.status, ConvertStatus::Ok);
    EXPECT_EQ(again.output.string(), folder / "saida.tif");
    EXPECT_TRUE(ReadTiff(folder / "saida.tif").opened);
}

// The rule is the one given, whatever the input's name says, unless the caller has it chosen.
TEST(MappingRuleOption, IsAsGivenUnlessAChooserIsSet)
{
    TempFolder folder;
    TestImage image;
    const std::string input = folder / "MOD13Q1_NDVI.tif";
    ASSERT_TRUE(WriteTestTiff(input, image));
    // The name would lead a chooser to Index, but with none set the Default rule applies.
    ASSERT_TRUE(Convert(input, folder / "dado.tif").Ok());
    EXPECT_EQ(ReadTiff(folder / "dado.tif").samples8, Expected(MappingRule::Default, SamplesOf(image)));
    ConvertOptions options;
    // Same input, now with the chooser: only this option differs, so it alone accounts for the
    // change to Index.
    options.chooseRule = ChooseMappingRule;
    ASSERT_TRUE(Convert(input, folder / "escolhido.tif", options).Ok());
    EXPECT_EQ(ReadTiff(folder / "escolhido.tif").samples8, Expected(MappingRule::Index, SamplesOf(image)));
}

} // namespace
