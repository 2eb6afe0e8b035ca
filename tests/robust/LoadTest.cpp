// pardovex-batch with as many jobs as processors over a few hundred small files, a few large
// ones and some damaged ones: every good file converted exactly, every bad one named in one
// error line, no temporary file left behind.
#include "LargeInput.h"
#include "ReferenceImage.h"
#include "RunProgram.h"
#include "TestFiles.h"
#include "mapping/SampleMapping.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <thread>

using namespace pardovex;

namespace {

// Derives everything from the index, so the same index gives the same image again. Index 10 gives
// 71 x 131 samples, uncompressed and tiled, since 10 % 5 is 0 and 10 % 7 is 3.
TestImage SmallImage(int index)
{
    TestImage image;
    // 37 shares no factor with 300, so indices 0 to 299 give every width from 1 to 300 once.
    image.width = 1 + (index * 37) % 300;
    image.height = 1 + (index * 53) % 200;
    const std::uint16_t codecs[] = {COMPRESSION_NONE, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_LZW, COMPRESSION_PACKBITS,
                                    COMPRESSION_ZSTD};
    image.compression = codecs[index % 5];
    image.tiled = index % 7 == 3;
    // The strip height may exceed the image's: index 19 has 8 rows and 20 rows per strip.
    if (!image.tiled)
        image.rowsPerStrip = 1 + index % 23;
    // The product wraps modulo 2^32 in unsigned arithmetic, and its upper 16 bits become the
    // sample, so negative values occur too.
    for (std::uint32_t i = 0; i < image.width * image.height; ++i)
        image.samples.push_back(static_cast<std::int16_t>((i + 1) * (index + 7) * 2654435761u >> 16));
    image.geoKeys = SetWgs84Keys;
    image.tiepoints = {0, 0, 0, 10.0 * index, 20, 0};
    image.pixelScale = {0.5, 0.5, 0};
    return image;
}

// Writes all the inputs, converts them in a single batch run, then checks the error lines, the
// pixels and the output folder's listing in turn.
TEST(Load, ManyFilesOnEveryProcessor)
{
    TempFolder folder;
    const std::string in = folder / "entradas", out = folder / "saidas";
    std::filesystem::create_directory(in);
    std::filesystem::create_directory(out);

    // The small images stay in memory, keyed by file name, as the reference for the pixel check
    // after the run.
    std::map<std::string, TestImage> small;
    std::vector<std::string> large, damaged, inputs;
    for (int i = 0; i < 300; ++i) {
        std::string name = "pequeno-" + std::to_string(i) + ".tif";
        small[name] = SmallImage(i);
        ASSERT_TRUE(WriteTestTiff(in + "/" + name, small[name]));
    }
    for (int i = 0; i < 4; ++i) {
        std::string name = "grande-" + std::to_string(i) + ".tif";
        ProgramRun made = RunProgram({PARDOVEX_MAKE_LARGE, in + "/" + name, std::to_string(3000 + 500 * i), "4096",
                                      "16", i % 2 ? "lerc" : "deflate"},
                                     folder.Path());
        ASSERT_EQ(made.status, 0) << made.err;
        large.push_back(name);
    }
    // Damaged copies of good files: cut short, a strip past the end, not a TIFF at all.
    for (int i = 0; i < 30; ++i) {
        std::string name = "danificado-" + std::to_string(i) + ".tif";
        std::string path = in + "/" + name;
        TestImage image = SmallImage(i + 1000);
        // A single uncompressed strip leaves just one strip offset to overwrite. The offset
        // written below, 16,777,215, is past the end of any of these files, whose samples take at
        // most 300 x 200 x 2 = 120,000 bytes.
        image.tiled = false;
        image.compression = COMPRESSION_NONE;
        image.rowsPerStrip = image.height;
        ASSERT_TRUE(WriteTestTiff(path, image));
        std::string bytes = ReadFileBytes(path);
        if (i % 3 == 0)
            ASSERT_TRUE(WriteFileBytes(path, bytes.substr(0, bytes.size() / 2)));
        else if (i % 3 == 1)
            ASSERT_TRUE(SetTagValue(path, TIFFTAG_STRIPOFFSETS, 0x00FFFFFF));
        else
            ASSERT_TRUE(WriteFileBytes(path, "GIF89a" + bytes.substr(6)));
        damaged.push_back(name);
    }
    for (const std::string& name : ListFolder(in))
        inputs.push_back(in + "/" + name);
    // Large files among the small ones, not all at the end.
    std::reverse(inputs.begin(), inputs.end());

    // hardware_concurrency may return 0 when the count is unknown, hence the minimum of one job.
    std::vector<std::string> argv = {
        PARDOVEX_BATCH, "-q", "--rule=default", "-j", std::to_string(std::max(1u, std::thread::hardware_concurrency())),
        "-o",           out};
    argv.insert(argv.end(), inputs.begin(), inputs.end());
    ProgramRun run = RunProgram(argv, folder.Path());
    // One failed file is enough for status 1, even though the good files convert.
    EXPECT_EQ(run.status, 1);

    std::map<std::string, int> errorLines;
    for (const auto& [input, message] : BatchErrors(run.err)) {
        ++errorLines[input.substr(input.find_last_of('/') + 1)];
        EXPECT_TRUE(IsKnownMessage(message)) << message;
    }
    // Indexing adds a zero entry for a damaged file that had no error line, so after this loop the
    // map holds every damaged name. The size check that follows must come second: it then fails
    // only if some other file was named.
    for (const std::string& name : damaged)
        EXPECT_EQ(errorLines[name], 1) << name;
    EXPECT_EQ(errorLines.size(), damaged.size()) << run.err.substr(0, 3000);

    for (const auto& [name, image] : small) {
        std::vector<std::uint8_t> expected;
        for (std::int16_t sample : SamplesOf(image))
            expected.push_back(MapSample(MappingRule::Default, sample));
        EXPECT_EQ(ReadTiff(out + "/" + name).samples8, expected) << name;
    }
    // CheckConversion returns an empty string for a match and otherwise a text saying what is
    // wrong, which the failure then shows.
    for (const std::string& name : large)
        EXPECT_EQ(CheckConversion(in + "/" + name, out + "/" + name, MappingRule::Default, 1u << 25), "") << name;

    std::vector<std::string> expectedOutputs;
    for (const auto& [name, image] : small)
        expectedOutputs.push_back(name);
    expectedOutputs.insert(expectedOutputs.end(), large.begin(), large.end());
    // Vectors compare in order, and the large names were appended after the small ones, though
    // "grande" sorts before "pequeno". Equality also catches a missing output or one made from a
    // damaged file.
    std::sort(expectedOutputs.begin(), expectedOutputs.end());
    EXPECT_EQ(ListFolder(out), expectedOutputs) << "something besides the outputs, a temporary file perhaps, was left";
}

} // namespace
