// pardovex-make-seeds FOLDER: writes one small valid GeoTIFF of every kind the tests use
// (strips and tiles, every lossless codec, both byte orders, GeoKeys of every storage), as
// seeds for the fuzzer and the damaged-file corpus.
#include "TestFiles.h"

#include <geotiffio.h>
#include <tiffio.h>

#include <cstdio>
#include <string>

namespace {

// A TestImage with the name its file gets: "lzw" is written as seed-lzw.tif, so two entries with
// the same name would share one path.
struct Seed {
    const char* name;
    TestImage image;
};

// The plain image the seeds start from, the same on every run: it depends on width and height
// alone.
TestImage Image(std::uint32_t width, std::uint32_t height)
{
    TestImage image;
    image.width = width;
    image.height = height;
    // The product wraps at 32 bits and the shift keeps its top 15, 0 to 32767, so the cast cannot
    // turn negative and the samples lie in -12000..20767, past both ends of the mapping rules'
    // ranges. The first three are -12000, 8251 and -4265.
    for (std::uint32_t i = 0; i < width * height; ++i)
        image.samples.push_back(static_cast<std::int16_t>((i * 2654435761u) >> 17) - 12000);
    // Raster point (0, 0) tied to its model coordinates; with the pixel scale below it places the
    // whole grid.
    image.tiepoints = {0, 0, 0, -5559752.598, -1111950.520, 0};
    image.pixelScale = {926.625, 926.625, 0};
    image.geoKeys = SetWgs84Keys;
    return image;
}

// The adjustment runs once the samples are filled in, so it can change layout, codec, tags or
// georeferencing, but a new width or height would no longer match the sample count.
template <typename Adjust>
TestImage Image(std::uint32_t width, std::uint32_t height, Adjust adjust)
{
    TestImage image = Image(width, height);
    adjust(image);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Uso: pardovex-make-seeds PASTA\n");
        return 2;
    }
    // Sizes are chosen against the layout: 7 rows in strips of 2 leave a last strip of one row,
    // and 50 columns in tiles of 32 leave the second tile partly outside the image. "matrix"
    // clears the tiepoint and scale so that the transformation alone places the pixels: column 1,
    // row 1 goes to (12.5, 18.5).
    const Seed seeds[] = {
        {"strips-plain", Image(9, 7, [](TestImage& i) { i.rowsPerStrip = 2; })},
        {"one-strip", Image(13, 5)},
        {"deflate-predictor", Image(37, 23, [](TestImage& i) { i.compression = COMPRESSION_ADOBE_DEFLATE; i.predictor = 2; i.rowsPerStrip = 4; })},
        {"lzw", Image(33, 17, [](TestImage& i) { i.compression = COMPRESSION_LZW; i.rowsPerStrip = 5; })},
        {"packbits", Image(20, 20, [](TestImage& i) { i.compression = COMPRESSION_PACKBITS; i.rowsPerStrip = 3; })},
        {"zstd", Image(16, 12, [](TestImage& i) { i.compression = COMPRESSION_ZSTD; i.rowsPerStrip = 6; })},
        {"lzma", Image(11, 9, [](TestImage& i) { i.compression = COMPRESSION_LZMA; })},
        {"lerc", Image(12, 10, [](TestImage& i) { i.compression = COMPRESSION_LERC; i.rowsPerStrip = 5; })},
        {"tiles-odd-edges", Image(40, 35, [](TestImage& i) { i.tiled = true; })},
        {"tiles-deflate", Image(50, 20, [](TestImage& i) { i.tiled = true; i.tileWidth = 32; i.compression = COMPRESSION_ADOBE_DEFLATE; })},
        {"big-endian", Image(9, 7, [](TestImage& i) { i.bigEndian = true; i.rowsPerStrip = 3; })},
        {"big-endian-lzw-predictor", Image(10, 6, [](TestImage& i) { i.bigEndian = true; i.compression = COMPRESSION_LZW; i.predictor = 2; })},
        {"unsigned-no-photometric", Image(6, 4, [](TestImage& i) { i.sampleFormat = 1; i.photometric.reset(); })},
        {"no-sample-format", Image(5, 5, [](TestImage& i) { i.sampleFormat.reset(); })},
        {"no-geokeys", Image(4, 3, [](TestImage& i) { i.geoKeys = nullptr; })},
        {"matrix", Image(4, 4, [](TestImage& i) { i.tiepoints.clear(); i.pixelScale.clear(); i.transformation = {2, 0.5, 0, 10, 0.5, -2, 0, 20, 0, 0, 1, 0, 0, 0, 0, 1}; })},
        {"one-pixel", Image(1, 1)},
        {"one-row", Image(300, 1)},
        {"one-column", Image(1, 40, [](TestImage& i) { i.rowsPerStrip = 7; })},
        // Layouts the worker threads take: many strips, and tile rows that output strips divide.
        {"lzw-predictor-strips-of-one-row", Image(24, 30, [](TestImage& i) { i.compression = COMPRESSION_LZW; i.predictor = 2; i.rowsPerStrip = 1; })},
        {"big-endian-deflate-strips", Image(20, 12, [](TestImage& i) { i.bigEndian = true; i.compression = COMPRESSION_ADOBE_DEFLATE; i.rowsPerStrip = 3; })},
        {"tiles-lzw-one-tile-row", Image(100, 16, [](TestImage& i) { i.tiled = true; i.compression = COMPRESSION_LZW; })},
        {"tiles-deflate-predictor-two-tile-rows", Image(256, 40, [](TestImage& i) { i.tiled = true; i.tileLength = 32; i.compression = COMPRESSION_ADOBE_DEFLATE; i.predictor = 2; })},
    };
    int failures = 0;
    // A seed that cannot be written is reported and counted, and the others are still tried.
    for (const Seed& seed : seeds) {
        std::string path = std::string(argv[1]) + "/seed-" + seed.name + ".tif";
        if (!WriteTestTiff(path, seed.image)) {
            std::fprintf(stderr, "pardovex-make-seeds: cannot write %s\n", path.c_str());
            ++failures;
        }
    }
    // 1 when at least one seed failed, apart from the 2 of a wrong command line.
    return failures ? 1 : 0;
}
