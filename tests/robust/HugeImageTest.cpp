// An output past the 4 GiB of a classic TIFF: 65,536 x 70,000 samples, from a small
// LERC-compressed input (whose output is uncompressed, so 4.6 GB), is written as a BigTIFF
// that libtiff and GDAL read whole. Needs 6 GB of free disk; skipped where there is less.
#include "LargeInput.h"
#include "RunProgram.h"
#include "TestFiles.h"
#include "mapping/SampleMapping.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <chrono>
#include <cstdio>
#include <sys/statvfs.h>

using namespace pardovex;

namespace {

// At one byte per output sample a strip takes 65536 x 16 bytes, exactly 1 MiB, and the 4375 strips
// together 4,587,520,000 bytes, past 2^32 = 4,294,967,296.
constexpr std::uint32_t kWidth = 65536, kHeight = 70000, kRowsPerStrip = 16;

std::uint64_t FreeBytes(const std::string& folder)
{
    // A failed statvfs counts as no free space, so the caller skips. The block count is widened
    // first to keep the product in 64 bits.
    struct statvfs info;
    return statvfs(folder.c_str(), &info) == 0 ? std::uint64_t{info.f_bavail} * info.f_frsize : 0;
}

// Works from the formula behind the input, so the input is never read back. At (65535, 69999) the
// row within the repeating 112 is 111, and the sample is (1023 * 37 + 13 * 101) % 12000 - 2000 =
// 1164, which MapSample turns into the output byte.
std::uint8_t Expected(std::uint32_t x, std::uint32_t y)
{
    return MapSample(MappingRule::Default, LargeInputSample(x, y, kRowsPerStrip));
}

TEST(HugeImage, OutputPast4GiBIsABigTiffThatReadsBack)
{
#ifdef PARDOVEX_SANITIZED
    GTEST_SKIP() << "4.6 GB through the sanitizers takes too long; the release build runs it";
#endif
    TempFolder folder;
    if (FreeBytes(folder.Path()) < (std::uint64_t{6} << 30))
        GTEST_SKIP() << "needs 6 GB of free disk in " << folder.Path();
    const std::string input = folder / "grande.tif", output = folder / "saida.tif";
    ProgramRun made = RunProgram({PARDOVEX_MAKE_LARGE, input, std::to_string(kWidth), std::to_string(kHeight),
                                  std::to_string(kRowsPerStrip), "lerc"},
                                 folder.Path());
    ASSERT_EQ(made.status, 0) << made.err;

    auto start = std::chrono::steady_clock::now();
    ProgramRun run = RunProgram({PARDOVEX_BATCH, "-q", "--rule=default", input, output}, folder.Path());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(run.status, 0) << run.err;
    std::printf("converted %u x %u in %.1f s\n", kWidth, kHeight, seconds);

    TIFF* tiff = TIFFOpen(output.c_str(), "r");
    ASSERT_TRUE(tiff);
    EXPECT_TRUE(TIFFIsBigTIFF(tiff));
    std::uint32_t width = 0, height = 0, rowsPerStrip = 0;
    // TIFFGetField stores through untyped variadic pointers, so each variable must have exactly
    // its tag's width: 32 bits for the sizes, 16 for these two.
    std::uint16_t bits = 0, compression = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(compression, COMPRESSION_NONE);
    EXPECT_EQ(rowsPerStrip, kRowsPerStrip);
    // The array belongs to the TIFF handle: it must not be freed, nor used after TIFFClose.
    std::uint64_t* offsets = nullptr;
    ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_STRIPOFFSETS, &offsets) && offsets);
    EXPECT_GT(offsets[TIFFNumberOfStrips(tiff) - 1], std::uint64_t{1} << 32) << "the data does not pass 4 GiB";

    // Whole rows on both sides of the 4 GiB mark, at the ends and in between.
    std::vector<std::uint8_t> row(kWidth);
    // Row 65536 begins exactly 4 GiB into the samples (65536 x 65536 bytes). Rows 15 and 16 lie on
    // either side of the first strip boundary, and 69999 is the last row.
    for (std::uint32_t y : {0u, 15u, 16u, 12345u, 65535u, 65536u, 65537u, 69999u}) {
        ASSERT_EQ(TIFFReadScanline(tiff, row.data(), y, 0), 1) << "row " << y;
        // Mismatches are counted so that a bad row gives one failure, not up to 65536.
        std::uint32_t wrong = 0;
        for (std::uint32_t x = 0; x < kWidth; ++x)
            wrong += row[x] != Expected(x, y);
        EXPECT_EQ(wrong, 0u) << "row " << y;
    }
    TIFFClose(tiff);

    // The libtiff checks have already run here, so a missing GDAL leaves out only the rest.
    if (system("gdalinfo --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "GDAL is not installed";
    ProgramRun info = RunProgram({"gdalinfo", output}, folder.Path());
    EXPECT_NE(info.out.find("Size is 65536, 70000"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Origin = (-20015109.35"), std::string::npos) << info.out;
    for (auto [x, y] : {std::pair{0u, 0u}, {65535u, 69999u}, {1000u, 66000u}}) {
        ProgramRun value =
            RunProgram({"gdallocationinfo", "-valonly", output, std::to_string(x), std::to_string(y)}, folder.Path());
        // to_string promotes the byte to int, giving the decimal digits that the tool prints.
        EXPECT_EQ(value.out, std::to_string(Expected(x, y)) + "\n") << "at " << x << ", " << y;
    }
}

} // namespace
