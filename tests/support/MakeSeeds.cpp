// pardovex-make-seeds FOLDER: writes one small valid GeoTIFF of every kind the tests use
// (strips and tiles, every lossless codec, both byte orders, GeoKeys of every storage), as
// seeds for the fuzzer and the damaged-file corpus.
#include "TestFiles.h"

#include <geotiffio.h>
#include <tiffio.h>
#include <xtiffio.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// The name becomes part of the file name, as in seed-one-pixel.tif, so names must be unique or a
// later seed overwrites an earlier one.
struct Seed {
    const char* name;
    TestImage image;
};

TestImage Image(std::uint32_t width, std::uint32_t height)
{
    TestImage image;
    image.width = width;
    image.height = height;
    // The product wraps modulo 2^32 and the shift keeps its top 15 bits, 0 to 32767, so the
    // samples run from -12000 to 20767 and fit 16 bits. The first three are -12000, 8251 and
    // -4265: scattered, of both signs, and the same on every run.
    for (std::uint32_t i = 0; i < width * height; ++i)
        image.samples.push_back(static_cast<std::int16_t>((i * 2654435761u) >> 17) - 12000);
    // Pixel position (column, row, 0) first, then the model position it is tied to: the image's
    // upper-left corner.
    image.tiepoints = {0, 0, 0, -5559752.598, -1111950.520, 0};
    image.pixelScale = {926.625, 926.625, 0};
    image.geoKeys = SetWgs84Keys;
    return image;
}

// The samples are already filled for width x height when adjust runs, so it may change layout,
// codec or tags but not the dimensions.
template <typename Adjust> TestImage Image(std::uint32_t width, std::uint32_t height, Adjust adjust)
{
    TestImage image = Image(width, height);
    adjust(image);
    return image;
}

// Key sets that reach the GeoTIFF library's writer at its limits: a directory written as it
// stands, with its own parameters.
TestImage Keys(std::vector<std::uint16_t> directory, std::function<void(TIFF*)> parameters = {})
{
    TestImage image = Image(6, 5);
    // The key setter is cleared, so the raw directory is the only source of keys. The double and
    // ASCII values it refers to must come from parameters, which sets their tags.
    image.geoKeys = nullptr;
    image.rawGeoKeyDirectory = std::move(directory);
    image.moreTags = std::move(parameters);
    return image;
}

// The header, then count keys from first on, each made by entry(k).
template <typename MakeEntry>
std::vector<std::uint16_t> Directory(int count, MakeEntry entry, std::vector<std::uint16_t> extra = {})
{
    // Version 1, revision 1.0 and the number of keys. Four shorts here and four for each key put
    // the first extra value at index 4 + 4 x count: 16 for 3 keys, 404 for 100. Entries that point
    // into the directory must use that index as their offset. With 100 keys and 600 extra values
    // the total is 1004 shorts.
    std::vector<std::uint16_t> shorts = {1, 1, 0, static_cast<std::uint16_t>(count)};
    for (int k = 0; k < count; ++k) {
        std::array<std::uint16_t, 4> e = entry(k);
        shorts.insert(shorts.end(), e.begin(), e.end());
    }
    shorts.insert(shorts.end(), extra.begin(), extra.end());
    return shorts;
}

// Location 0 means that offset is the value itself. Otherwise location is the tag holding the
// values, 34735 for this directory, 34736 for the doubles and 34737 for the ASCII text, and offset
// is the index of the first one there.
std::array<std::uint16_t, 4> Entry(int id, int location, int count, int offset)
{
    auto u16 = [](int v) { return static_cast<std::uint16_t>(v); };
    return {u16(id), u16(location), u16(count), u16(offset)};
}

// The ids rise with k, as GeoTIFF wants its entries sorted. The 101st key is 1124, still below the
// 3000 that other directories put last.
std::array<std::uint16_t, 4> LocalKey(int k)
{
    return Entry(1024 + k, 0, 1, k);
}

// The text is captured by value because the function runs only when the file is written, after the
// caller's string is gone. Its length must cover the entries that use it: 59999 letters and "|UTM"
// give 60003 characters, of which the first key takes 60000 and the second the last 3, from offset
// 60000.
std::function<void(TIFF*)> Ascii(std::string text)
{
    return [text](TIFF* tiff) { TIFFSetField(tiff, TIFFTAG_GEOASCIIPARAMS, text.c_str()); };
}

// The values are 0, 0.5, 1 and so on, up to 499.5 for 1000 of them. The local vector may go after
// the call, since libtiff copies the array it is given.
std::function<void(TIFF*)> Doubles(int count)
{
    return [count](TIFF* tiff) {
        std::vector<double> values(count);
        for (int i = 0; i < count; ++i)
            values[i] = 0.5 * i;
        TIFFSetField(tiff, TIFFTAG_GEODOUBLEPARAMS, count, values.data());
    };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Uso: pardovex-make-seeds PASTA\n");
        return 2;
    }
    // Each row starts from a valid image and changes only what its lambda sets, so a seed can be
    // added or dropped without touching the others.
    const Seed seeds[] = {
        {"strips-plain", Image(9, 7, [](TestImage& i) { i.rowsPerStrip = 2; })},
        {"one-strip", Image(13, 5)},
        {"deflate-predictor", Image(37, 23,
                                    [](TestImage& i) {
                                        i.compression = COMPRESSION_ADOBE_DEFLATE;
                                        i.predictor = 2;
                                        // 23 rows at 4 a strip give six strips, the last with only
                                        // 3 rows.
                                        i.rowsPerStrip = 4;
                                    })},
        {"lzw", Image(33, 17,
                      [](TestImage& i) {
                          i.compression = COMPRESSION_LZW;
                          i.rowsPerStrip = 5;
                      })},
        {"packbits", Image(20, 20,
                           [](TestImage& i) {
                               i.compression = COMPRESSION_PACKBITS;
                               i.rowsPerStrip = 3;
                           })},
        {"zstd", Image(16, 12,
                       [](TestImage& i) {
                           i.compression = COMPRESSION_ZSTD;
                           i.rowsPerStrip = 6;
                       })},
        {"lzma", Image(11, 9, [](TestImage& i) { i.compression = COMPRESSION_LZMA; })},
        {"lerc", Image(12, 10,
                       [](TestImage& i) {
                           i.compression = COMPRESSION_LERC;
                           i.rowsPerStrip = 5;
                       })},
        {"tiles-odd-edges", Image(40, 35, [](TestImage& i) { i.tiled = true; })},
        {"tiles-deflate", Image(50, 20,
                                [](TestImage& i) {
                                    i.tiled = true;
                                    // 50 columns need two tiles across; the second holds 18
                                    // columns of image and 14 of padding.
                                    i.tileWidth = 32;
                                    i.compression = COMPRESSION_ADOBE_DEFLATE;
                                })},
        {"big-endian", Image(9, 7,
                             [](TestImage& i) {
                                 i.bigEndian = true;
                                 i.rowsPerStrip = 3;
                             })},
        {"big-endian-lzw-predictor", Image(10, 6,
                                           [](TestImage& i) {
                                               i.bigEndian = true;
                                               i.compression = COMPRESSION_LZW;
                                               i.predictor = 2;
                                           })},
        {"unsigned-no-photometric", Image(6, 4,
                                          [](TestImage& i) {
                                              i.sampleFormat = 1;
                                              i.photometric.reset();
                                          })},
        {"no-sample-format", Image(5, 5, [](TestImage& i) { i.sampleFormat.reset(); })},
        {"no-geokeys", Image(4, 3, [](TestImage& i) { i.geoKeys = nullptr; })},
        {"matrix", Image(4, 4,
                         [](TestImage& i) {
                             // Tie point and scale are cleared so that the matrix alone places the
                             // image. Its rows read x = 2 column + 0.5 row + 10 and y = 0.5 column
                             // - 2 row + 20, so pixel (1, 1) lands at (12.5, 18.5), rotated as
                             // well as scaled.
                             i.tiepoints.clear();
                             i.pixelScale.clear();
                             i.transformation = {2, 0.5, 0, 10, 0.5, -2, 0, 20, 0, 0, 1, 0, 0, 0, 0, 1};
                         })},
        {"one-pixel", Image(1, 1)},
        {"one-row", Image(300, 1)},
        {"one-column", Image(1, 40, [](TestImage& i) { i.rowsPerStrip = 7; })},
        // Layouts the worker threads take: many strips, and tile rows that output strips divide.
        {"lzw-predictor-strips-of-one-row", Image(24, 30,
                                                  [](TestImage& i) {
                                                      i.compression = COMPRESSION_LZW;
                                                      i.predictor = 2;
                                                      i.rowsPerStrip = 1;
                                                  })},
        {"big-endian-deflate-strips", Image(20, 12,
                                            [](TestImage& i) {
                                                i.bigEndian = true;
                                                i.compression = COMPRESSION_ADOBE_DEFLATE;
                                                i.rowsPerStrip = 3;
                                            })},
        {"tiles-lzw-one-tile-row", Image(100, 16,
                                         [](TestImage& i) {
                                             i.tiled = true;
                                             i.compression = COMPRESSION_LZW;
                                         })},
        {"tiles-deflate-predictor-two-tile-rows", Image(256, 40,
                                                        [](TestImage& i) {
                                                            i.tiled = true;
                                                            // 40 rows make two tile rows, and the second has
                                                            // only 8 rows of image.
                                                            i.tileLength = 32;
                                                            i.compression = COMPRESSION_ADOBE_DEFLATE;
                                                            i.predictor = 2;
                                                        })},
        // The GeoKey writer: 100 keys (its limit) and 101, SHORT values after the entries up to
        // the 1,004 shorts the reader keeps, many keys over one ASCII string just under the
        // 16-bit offsets, every double the reader keeps, and long model tags.
        {"geokeys-100", Keys(Directory(100, LocalKey))},
        {"geokeys-101", Keys(Directory(101, LocalKey))},
        {"geokeys-shorts-in-the-directory",
         Keys(Directory(3, [](int k) { return k < 2 ? LocalKey(k) : Entry(3000, 34735, 3, 16); }, {7, 8, 9}))},
        {"geokeys-largest-directory",
         Keys(Directory(
             100, [](int k) { return k < 99 ? LocalKey(k) : Entry(3000, 34735, 600, 404); },
             std::vector<std::uint16_t>(600, 5)))},
        {"geokeys-shared-ascii", Keys(Directory(20, [](int k) { return Entry(1026 + k, 34737, 2999, 0); }),
                                      Ascii(std::string(2998, 'w') + "|"))},
        {"geokeys-long-ascii",
         Keys(Directory(2, [](int k) { return k ? Entry(1027, 34737, 3, 60000) : Entry(1026, 34737, 60000, 0); }),
              Ascii(std::string(59999, 'a') + "|UTM"))},
        {"geokeys-1000-doubles",
         Keys(Directory(2, [](int k) { return k ? Entry(2058, 34736, 999, 1) : Entry(2057, 34736, 1, 0); }),
              Doubles(1000))},
        {"tiepoints-7000", Image(4, 4, [](TestImage& i) { i.tiepoints.assign(7000, 1.25); })},
    };
    int failures = 0;
    for (const Seed& seed : seeds) {
        std::string path = std::string(argv[1]) + "/seed-" + seed.name + ".tif";
        // A seed that can't be written is reported and counted, and the loop goes on, so one
        // missing codec doesn't cost the remaining seeds.
        if (!WriteTestTiff(path, seed.image)) {
            std::fprintf(stderr, "pardovex-make-seeds: cannot write %s\n", path.c_str());
            ++failures;
        }
    }
    // The count isn't returned itself, because an exit status keeps only 8 bits and 256 failures
    // would read as success.
    return failures ? 1 : 0;
}
