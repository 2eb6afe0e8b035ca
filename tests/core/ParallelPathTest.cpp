// The default conversion spreads rows over worker threads and writes whole strips; the
// plain row loop is the reference. Both must write the same file byte for byte and tell the
// progress the same steps, on the calling thread, whatever the layout; and the vector row
// mapping must agree with the rule's arithmetic on every sample. An input whose GDAL nodata
// the 8-bit values cannot tell apart gets its fill mask from both, bit for bit.
#include "BothEngines.h"
#include "TestFiles.h"
#include "mapping/FillBits.h"
#include "mapping/RowMapper.h"
#include "pipeline/LibtiffDeflate.h"
#include "pipeline/PipelinePlan.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <tiffio.h>

using namespace pardovex;

namespace {

// The vector path against a plain loop, from every bit of a byte and over every tail length.
TEST(FillMaskBits, MarkExactlyTheFillFromAnyBit)
{
    std::vector<std::int16_t> samples(300);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i * 7) % 5 == 0 || i % 61 == 60 ? -3000 : static_cast<std::int16_t>(i * 977);
    for (std::size_t first : {0, 1, 5, 8, 64}) {
        for (std::size_t count : {0, 1, 7, 8, 31, 32, 33, 63, 64, 65, 200}) {
            std::vector<std::uint8_t> row(MaskRowBytes(first + count) + 1, 0xA5);
            FillMaskBits(samples.data(), count, -3000, row.data(), first);
            for (std::size_t j = 0; j < count; ++j)
                ASSERT_EQ((row[(first + j) / 8] >> (7 - (first + j) % 8)) & 1, samples[j] == -3000 ? 0 : 1)
                    << "from bit " << first << ", " << count << " samples, sample " << j;
            // Bits before the first stay; a byte-aligned start writes whole bytes, zeros past count.
            for (std::size_t bit = 0; bit < first; ++bit)
                ASSERT_EQ((row[bit / 8] >> (7 - bit % 8)) & 1, (0xA5 >> (7 - bit % 8)) & 1);
            if (first % 8 == 0 && count % 8 != 0) {
                EXPECT_EQ(row[(first + count) / 8] & (0xFF >> (count % 8)), 0);
            }
            EXPECT_EQ(row[MaskRowBytes(first + count)], 0xA5) << "written past the row";
        }
    }
}

TEST(RowMapper, AgreesWithTheRuleOnEverySampleAndEveryAlignment)
{
    std::vector<std::int16_t> samples(65536 + 40);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<int>(i % 65536) - 32768);
    for (MappingRule rule : {MappingRule::Index, MappingRule::Quality, MappingRule::Default}) {
        RowMapper mapper(rule);
        // Lengths and starting points that leave every remainder to the scalar tail.
        for (std::size_t start : {0, 1, 7, 31}) {
            std::size_t width = samples.size() - start - 5;
            std::vector<std::uint8_t> out(width + 1, 0xA5);
            mapper.MapRow(samples.data() + start, out.data(), width);
            for (std::size_t i = 0; i < width; ++i)
                ASSERT_EQ(out[i], MapSample(rule, samples[start + i])) << "sample " << samples[start + i];
            EXPECT_EQ(out[width], 0xA5) << "written past the row";
        }
    }
}

// Samples with some structure, so that the codecs find runs and repeats to work on.
std::vector<std::int16_t> FieldSamples(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::int16_t> samples;
    samples.reserve(std::size_t{width} * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            int value = static_cast<int>((x * 37 + y * 11) % 20000) - 10000;
            if ((x / 7 + y / 5) % 9 == 0)
                value = -3000;
            if ((x * 2654435761u + y * 40503u) % 97 == 0)
                value = static_cast<std::int16_t>((x * 7919 + y * 104729) & 0xFFFF);
            samples.push_back(static_cast<std::int16_t>(value));
        }
    }
    return samples;
}

struct Layout {
    const char* name;
    std::uint32_t width, height;
    std::uint16_t compression;
    std::optional<std::uint32_t> rowsPerStrip; // strips; empty: tiles below, or the library's choice
    std::uint16_t predictor = 1;
    bool bigEndian = false;
    std::uint32_t tileWidth = 0, tileLength = 0;
    bool nodata = false; // the input's GDAL nodata tag says -3000: the output gets a fill mask
};

void PrintTo(const Layout& layout, std::ostream* os)
{
    *os << layout.name;
}

TestImage ImageOf(const Layout& layout)
{
    TestImage image = LaidOutImage(layout.width, layout.height, FieldSamples(layout.width, layout.height),
                                   {layout.compression, layout.predictor, layout.bigEndian, layout.rowsPerStrip,
                                    layout.tileWidth, layout.tileLength});
    if (layout.nodata)
        image.moreTags = [](TIFF* tiff) { SetGdalNodata(tiff, "-3000"); };
    return image;
}

class SameFile : public testing::TestWithParam<Layout> {};

TEST_P(SameFile, AsThePlainRowLoop)
{
    TempFolder folder;
    const std::string input = folder / "MOD13Q1_NDVI.tif";
    ASSERT_TRUE(WriteTestTiff(input, ImageOf(GetParam())));

    // The small images here take the parallel path too.
    BothEngineRuns runs = ConvertWithBothEngines(input, folder / "saida.tif");
    const EngineRun &plain = runs.rowLoop, &fast = runs.pipeline;
    ASSERT_EQ(plain.status, ConvertStatus::Ok);
    ASSERT_EQ(fast.status, ConvertStatus::Ok);
    ASSERT_FALSE(plain.bytes.empty());
    EXPECT_TRUE(fast.bytes == plain.bytes)
        << "the files differ (" << fast.bytes.size() << " and " << plain.bytes.size() << " bytes)";
    EXPECT_EQ(fast.steps, plain.steps);
    EXPECT_TRUE(fast.allOnCallingThread);
    EXPECT_EQ(fast.steps.size(), GetParam().height + 2u); // the rows announced, each row, the end
    // Every row is in the file: the same bytes could both lack strips.
    ASSERT_TRUE(WriteFileBytes(folder / "fast.tif", fast.bytes));
    TiffContents written = ReadTiff(folder / "fast.tif");
    EXPECT_EQ(written.samples8.size(), std::size_t{GetParam().width} * GetParam().height);
    // The mask: 0 exactly on the input's fill.
    std::vector<std::uint8_t> expected;
    if (GetParam().nodata)
        for (std::int16_t sample : FieldSamples(GetParam().width, GetParam().height))
            expected.push_back(sample == -3000 ? 0 : 1);
    EXPECT_EQ(MaskOf(folder / "fast.tif"), expected);
}

constexpr std::uint16_t kNone = COMPRESSION_NONE, kLzw = COMPRESSION_LZW, kDeflate = COMPRESSION_ADOBE_DEFLATE,
                        kZip = COMPRESSION_DEFLATE, kPackBits = COMPRESSION_PACKBITS;

INSTANTIATE_TEST_SUITE_P(
    Layouts, SameFile,
    testing::Values(
        Layout{"none_strips_of_one_row", 301, 97, kNone, 1}, Layout{"none_many_rows", 300, 200, kNone, 13},
        Layout{"none_single_strip_chopped_by_the_library", 1200, 40, kNone, 40},
        Layout{"none_odd_width_big_endian", 333, 70, kNone, 4, 1, true},
        Layout{"deflate_strips_of_one_row", 257, 120, kDeflate, 1},
        Layout{"deflate_last_strip_of_one_row", 300, 161, kDeflate, 16},
        Layout{"deflate_single_strip", 200, 150, kDeflate, 150},
        // The library's default, written out: one strip, whose count overflows 32 bits.
        Layout{"deflate_rows_per_strip_2_to_the_32_minus_1", 1200, 1200, kDeflate, 0xFFFFFFFFu},
        Layout{"lzw_rows_per_strip_2_to_the_32_minus_1", 1200, 1200, kLzw, 0xFFFFFFFFu, 2},
        Layout{"none_rows_per_strip_2_to_the_32_minus_1", 700, 500, kNone, 0xFFFFFFFFu},
        Layout{"deflate_old_code_predictor", 211, 90, kZip, 8, 2},
        Layout{"lzw_predictor_many_rows", 1001, 130, kLzw, 16, 2},
        Layout{"lzw_predictor_big_endian", 500, 77, kLzw, 3, 2, true}, Layout{"lzw_one_column", 1, 300, kLzw, 7},
        Layout{"packbits", 250, 90, kPackBits, 5},
        Layout{"lzw_tiles_not_dividing_the_image", 1000, 300, kLzw, std::nullopt, 1, false, 512, 128},
        Layout{"none_tiles_big_endian", 90, 70, kNone, std::nullopt, 1, true, 32, 96},
        Layout{"deflate_tiles_predictor", 2100, 150, kDeflate, std::nullopt, 2, false, 256, 48},
        Layout{"deflate_small_tiles_one_output_strip", 28, 14, kDeflate, std::nullopt, 1, false, 16, 16},
        Layout{"lzw_tiles_strips_across_tile_rows", 2400, 100, kLzw, std::nullopt, 1, false, 256, 32},
        Layout{"masked_none_strips_of_one_row", 301, 97, kNone, 1, 1, false, 0, 0, true},
        Layout{"masked_none_odd_width_big_endian", 333, 70, kNone, 4, 1, true, 0, 0, true},
        Layout{"masked_deflate_last_strip_of_one_row", 300, 161, kDeflate, 16, 1, false, 0, 0, true},
        Layout{"masked_lzw_single_strip", 1200, 1200, kLzw, 0xFFFFFFFFu, 2, false, 0, 0, true},
        Layout{"masked_lzw_tiles_not_dividing_the_image", 1000, 300, kLzw, std::nullopt, 1, false, 512, 128, true},
        Layout{"masked_deflate_tiles_mapped_row", 2100, 150, kDeflate, std::nullopt, 2, false, 256, 48, true},
        Layout{"masked_none_tiles_of_16_odd_width", 90, 70, kNone, std::nullopt, 1, true, 16, 96, true}),
    [](const testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

// With libtiff or libdeflate of another version than the one whose Deflate codec the
// pipeline copies, Deflate data goes to the library's own path: the same bytes, as a check at
// start-up finds it (here forced both ways).
TEST(DeflateInternals, OtherLibraryVersionsTakeTheLibrarysOwnPathToTheSameBytes)
{
    struct Restore {
        ~Restore() { OverrideDeflateInternalsKnown(std::nullopt); }
    } restore;
    EXPECT_TRUE(DeflateInternalsKnown()) << TIFFGetVersion() << ": the build said the versions match";
    TempFolder folder;
    for (const Layout& layout : {Layout{"", 257, 120, kDeflate, 1}, Layout{"", 300, 161, kDeflate, 16},
                                 Layout{"", 2100, 150, kDeflate, std::nullopt, 2, false, 256, 48}}) {
        const std::string input = folder / "MOD13Q1_NDVI.tif";
        ASSERT_TRUE(WriteTestTiff(input, ImageOf(layout)));
        std::string bytes[2];
        for (bool known : {true, false}) {
            OverrideDeflateInternalsKnown(known);
            // The plan refuses Deflate on either side, so the job takes the row loop.
            TiffPtr in(TIFFOpen(input.c_str(), "r"));
            TiffPtr out(TIFFOpen((folder / "plan.tif").c_str(), "w"));
            ASSERT_TRUE(in && out);
            BaselineTags tags;
            tags.width = layout.width;
            tags.length = layout.height;
            tags.compression = kDeflate;
            ASSERT_TRUE(SetBaselineTags(out.get(), tags) &&
                        TIFFSetField(out.get(), TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip.value_or(16)));
            PipelinePlan plan;
            EXPECT_EQ(PlanPipeline(in.get(), out.get(), plan), known);

            BothEngineRuns runs = ConvertWithBothEngines(input, folder / "saida.tif");
            EXPECT_EQ(EnginesDisagree(runs), "") << known;
            ASSERT_EQ(runs.pipeline.status, ConvertStatus::Ok);
            bytes[known] = runs.pipeline.bytes;
        }
        EXPECT_TRUE(bytes[0] == bytes[1]) << layout.width << " x " << layout.height;
    }
}

// How a tiled input's work is shared: a decoder for every tile across and, with the memory
// of many processors, the tile row's output rows held, so that the next row's tiles are decoded
// while this row's pieces are encoded; with little memory, the pieces map their own rows.
TEST(TileShape, DecodersForTheTilesAcrossThenTheMappedRow)
{
    PipelinePlan plan;
    plan.in = {.width = 4800, .compression = kLzw, .tiled = true, .tileWidth = 512, .tileLength = 512};
    plan.out = {.width = 4800, .height = 4800, .rowsPerStrip = 1, .compression = kLzw};
    plan.tilesAcross = 10;
    plan.largestTile = 563776; // the largest LZW tile of the benchmark's input, larger than the samples
    struct Case {
        unsigned processors, tileWorkers;
        bool mappedTileRow;
    };
    for (const Case& c :
         {Case{16, 10, true}, Case{15, 10, true}, Case{8, 8, false}, Case{2, 2, false}, Case{1, 1, false}}) {
        const PipelineShape shape = ShapePipeline(plan, c.processors, c.processors);
        EXPECT_EQ(shape.tileWorkers, c.tileWorkers) << c.processors;
        EXPECT_EQ(shape.mappedTileRow, c.mappedTileRow) << c.processors;
        EXPECT_GE(shape.inFlight, shape.mappedTileRow ? 2 * c.processors : 1u) << c.processors;
    }
}

// Pins the calling thread, and the threads it starts, to one of its processors.
class OneProcessor {
public:
    OneProcessor()
    {
        sched_getaffinity(0, sizeof m_saved, &m_saved);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &m_saved)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OneProcessor() { sched_setaffinity(0, sizeof m_saved, &m_saved); }
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;

private:
    cpu_set_t m_saved;
};

// On one processor a tile row's mapped rows do not fit in the memory for a wide image, and the
// pieces map their own rows; a small image keeps them. Both, whole and with a damaged tile, as
// the plain row loop.
TEST(TilesOnOneProcessor, AsThePlainRowLoop)
{
    OneProcessor pinned;
    TempFolder folder;
    for (const Layout& layout : {Layout{"", 6000, 600, kLzw, std::nullopt, 2, false, 256, 256},
                                 Layout{"", 1000, 300, kLzw, std::nullopt, 1, false, 512, 128}}) {
        const std::string input = folder / "MOD13Q1_NDVI.tif";
        ASSERT_TRUE(WriteTestTiff(input, ImageOf(layout)));
        BothEngineRuns runs = ConvertWithBothEngines(input, folder / "saida.tif");
        EXPECT_EQ(EnginesDisagree(runs), "") << layout.width;
        EXPECT_EQ(runs.pipeline.status, ConvertStatus::Ok);

        std::string bytes = ReadFileBytes(input);
        for (std::size_t k = bytes.size() / 2; k < bytes.size() / 2 + 64; ++k)
            bytes[k] = static_cast<char>(k * 31);
        ASSERT_TRUE(WriteFileBytes(input, bytes));
        runs = ConvertWithBothEngines(input, folder / "saida.tif");
        EXPECT_EQ(EnginesDisagree(runs), "") << layout.width << ", damaged";
    }
}

// A strip the workers cannot decode is read again by the plain path on the job's thread: the
// job fails the same way, after the same steps of the progress.
TEST(SameFailure, AsThePlainRowLoop)
{
    TempFolder folder;
    const std::string input = folder / "MOD13Q1_NDVI.tif";
    Layout layout{"", 400, 120, kDeflate, 4};
    ASSERT_TRUE(WriteTestTiff(input, ImageOf(layout)));
    std::string bytes = ReadFileBytes(input);
    for (std::size_t k = bytes.size() / 2; k < bytes.size() / 2 + 64; ++k)
        bytes[k] = static_cast<char>(k * 31);
    ASSERT_TRUE(WriteFileBytes(input, bytes));

    BothEngineRuns runs = ConvertWithBothEngines(input, folder / "saida.tif");
    const EngineRun &plain = runs.rowLoop, &fast = runs.pipeline;
    EXPECT_EQ(plain.status, ConvertStatus::ReadFailed);
    EXPECT_EQ(fast.status, plain.status);
    EXPECT_EQ(fast.steps, plain.steps);
    EXPECT_TRUE(fast.bytes.empty());
}

} // namespace
