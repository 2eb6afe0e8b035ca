/*
 * Decodes a 16-bit, one-band TIFF into memory and checks an 8-bit output against it through the
 * mapping table. ReadReference looks at the header, then fills the image with the tile, row or
 * strip reader. On the output side ReadOutput checks the header and hands each decoded row to a
 * callback, which either compares samples or accepts everything. CheckConversion joins the two: it
 * tries the whole-strip reading, then the row reading, and looks at structure alone only when
 * neither is available. The checks return a text, and an empty one means that nothing wrong was
 * found.
 */
#include "ReferenceImage.h"

#include "mapping/SampleMapping.h"

#include <tiffio.h>
#include <xtiffio.h>

#include <algorithm>
#include <memory>

using namespace pardovex;

namespace {

// Pairs with XTIFFOpen. A unique_ptr does not call its deleter on null, so a failed open needs no
// special case.
struct TiffCloser {
    void operator()(TIFF* tiff) const { XTIFFClose(tiff); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

bool ReadRows(TIFF* tiff, ReferenceImage& image)
{
    // Rows are asked for in ascending order because the library decodes a compressed strip
    // forwards.
    for (std::uint32_t row = 0; row < image.height; ++row)
        if (TIFFReadScanline(tiff, &image.samples[std::size_t{row} * image.width], row, 0) < 0)
            return false;
    return true;
}

bool ReadStrips(TIFF* tiff, ReferenceImage& image)
{
    std::uint32_t rowsPerStrip = 0;
    // A missing tag yields the default 2^32-1, meaning one strip for the whole image. Clamping it
    // to the height keeps that default from wrapping the sum below.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    if (rowsPerStrip == 0)
        return false;
    if (rowsPerStrip > image.height)
        rowsPerStrip = image.height;
    // Rounds up: 10 rows at 4 per strip give 13 / 4 = 3 strips, and the last one starts at row 8
    // and holds 2 rows.
    const std::uint32_t strips = (image.height + rowsPerStrip - 1) / rowsPerStrip;
    // If the library counts its strips differently, the first rows worked out below would not
    // match its strips, so the image is refused.
    if (strips != TIFFNumberOfStrips(tiff))
        return false;
    for (std::uint32_t strip = 0; strip < strips; ++strip) {
        std::uint32_t first = strip * rowsPerStrip;
        std::uint32_t rows = std::min(rowsPerStrip, image.height - first);
        tmsize_t bytes = static_cast<tmsize_t>(std::size_t{rows} * image.width * 2);
        // An error (-1) and a short strip are both refused; only the exact byte count passes.
        if (TIFFReadEncodedStrip(tiff, strip, &image.samples[std::size_t{first} * image.width], bytes) != bytes)
            return false;
    }
    return true;
}

bool ReadTiles(TIFF* tiff, ReferenceImage& image)
{
    std::uint32_t tileWidth = 0, tileLength = 0;
    // The product is taken in 64 bits so that two large sides cannot wrap past the limit. 2^26
    // samples keep the tile buffer at 128 MiB or less, whatever the header says.
    if (!TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth) || !TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileLength) ||
        tileWidth == 0 || tileLength == 0 || std::uint64_t{tileWidth} * tileLength > (1u << 26))
        return false;
    std::vector<std::int16_t> tile(std::size_t{tileWidth} * tileLength);
    const tmsize_t bytes = static_cast<tmsize_t>(tile.size() * 2);
    // The 64-bit counters let the last step go past a height or width near 2^32 without wrapping
    // back to zero.
    for (std::uint64_t y = 0; y < image.height; y += tileLength) {
        for (std::uint64_t x = 0; x < image.width; x += tileWidth) {
            ttile_t index = TIFFComputeTile(tiff, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 0, 0);
            std::fill(tile.begin(), tile.end(), 0); // what a short decode leaves is zero, as in the converter
            if (TIFFReadEncodedTile(tiff, index, tile.data(), bytes) != bytes)
                return false;
            // Tiles at the right and bottom edges reach beyond the image, and only the part inside
            // is copied. With a width of 100 and tiles of 64, the second tile starts at x = 64 and
            // gives 36 columns.
            for (std::uint64_t line = 0; line < tileLength && y + line < image.height; ++line)
                for (std::uint64_t column = 0; column < tileWidth && x + column < image.width; ++column)
                    image.samples[(y + line) * image.width + x + column] = tile[line * tileWidth + column];
        }
    }
    return true;
}

} // namespace

std::optional<ReferenceImage> ReadReference(const std::string& path, std::uint64_t maxSamples, StripReading reading)
{
    TiffPtr tiff(XTIFFOpen(path.c_str(), "r"));
    if (!tiff)
        return std::nullopt;
    std::uint16_t bits = 0, samplesPerPixel = 0, planar = 0;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_PLANARCONFIG, &planar);
    ReferenceImage image;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &image.width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &image.height);
    // Width and height stay 0 when their tags are missing, so the zero test covers that too. The
    // limit is applied before the samples are allocated.
    const std::uint64_t count = std::uint64_t{image.width} * image.height;
    if (bits != 16 || samplesPerPixel != 1 || count == 0 || count > maxSamples)
        return std::nullopt;
    image.samples.assign(static_cast<std::size_t>(count), 0);
    // The reading matters for strips only; a tiled input gives the same samples for either value.
    bool ok = TIFFIsTiled(tiff.get())           ? ReadTiles(tiff.get(), image)
              : reading == StripReading::ByRows ? ReadRows(tiff.get(), image)
                                                : ReadStrips(tiff.get(), image);
    if (!ok)
        return std::nullopt;
    return image;
}

namespace {

// Opens an output and checks what every output must be; reads each row into row.
template <typename OnRow>
std::string ReadOutput(const std::string& outputPath, std::uint32_t width, std::uint32_t height, OnRow onRow)
{
    TiffPtr tiff(XTIFFOpen(outputPath.c_str(), "r"));
    if (!tiff)
        return "the output does not open as a TIFF";
    std::uint32_t outWidth = 0, outHeight = 0;
    std::uint16_t bits = 0, samplesPerPixel = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &outWidth);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &outHeight);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    if (outWidth != width || outHeight != height)
        return "the output is " + std::to_string(outWidth) + " x " + std::to_string(outHeight) + ", not " +
               std::to_string(width) + " x " + std::to_string(height);
    if (bits != 8 || samplesPerPixel != 1 || TIFFIsTiled(tiff.get()))
        return "the output is not one band of 8-bit samples in strips";
    // The row buffer below holds width bytes, so a longer scanline must not reach
    // TIFFReadScanline.
    if (TIFFScanlineSize64(tiff.get()) != width)
        return "the output's rows are not one byte per pixel";
    // At least one byte, so that data() points at real storage even for a width of 0.
    std::vector<std::uint8_t> row(width ? width : 1);
    for (std::uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tiff.get(), row.data(), y, 0) < 0)
            return "row " + std::to_string(y) + " of the output does not decode";
        // The first complaint ends the reading, so the text names the earliest bad row.
        std::string wrong = onRow(y, row.data());
        if (!wrong.empty())
            return wrong;
    }
    return "";
}

} // namespace

std::string CompareOutput(const std::string& outputPath, const ReferenceImage& reference, MappingRule rule)
{
    // Built once for all rows. The lambda refers to it, which holds because ReadOutput calls the
    // lambda only before it returns.
    const MappingTable mapping(rule);
    // ReadOutput has matched the output's size with the reference before the first call, so the
    // indexes below stay inside reference.samples.
    return ReadOutput(outputPath, reference.width, reference.height, [&](std::uint32_t y, const std::uint8_t* row) {
        const std::int16_t* input = &reference.samples[std::size_t{y} * reference.width];
        for (std::uint32_t x = 0; x < reference.width; ++x)
            if (row[x] != mapping(input[x]))
                return "sample (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(row[x]) +
                       ", not " + std::to_string(mapping(input[x])) + " (input " + std::to_string(input[x]) + ")";
        // Spelled as std::string because both returns of the lambda must deduce the same type.
        return std::string();
    });
}

std::string CheckOutputStructure(const std::string& outputPath, std::uint32_t width, std::uint32_t height)
{
    return ReadOutput(outputPath, width, height, [](std::uint32_t, const std::uint8_t*) { return std::string(); });
}

std::string CheckConversion(const std::string& inputPath, const std::string& outputPath, MappingRule rule,
                            std::uint64_t maxSamples)
{
    std::optional<ReferenceImage> whole = ReadReference(inputPath, maxSamples, StripReading::Whole);
    // The text is also empty when there is no whole-strip reading, so the test below asks for
    // both.
    std::string wrong = whole ? CompareOutput(outputPath, *whole, rule) : "";
    if (whole && wrong.empty())
        return "";
    // A mismatch may come from damaged strips that decode differently row by row, so the output
    // gets a second chance against that reading.
    std::optional<ReferenceImage> byRows = ReadReference(inputPath, maxSamples, StripReading::ByRows);
    if (byRows) {
        std::string wrongByRows = CompareOutput(outputPath, *byRows, rule);
        if (wrongByRows.empty())
            return "";
        return whole ? wrong : wrongByRows;
    }
    if (whole)
        return wrong;

    // Neither reading exists here: the input is too large, has another sample layout, or does not
    // open or decode.
    TiffPtr input(XTIFFOpen(inputPath.c_str(), "r"));
    std::uint32_t width = 0, height = 0;
    if (input) {
        TIFFGetField(input.get(), TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(input.get(), TIFFTAG_IMAGELENGTH, &height);
    }
    // An input that does not open leaves 0 x 0, which is within any limit, and so ends here as
    // well. Only a size above maxSamples goes on to the structure check.
    if (std::uint64_t{width} * height <= maxSamples)
        return "the input was converted although it does not decode";
    return CheckOutputStructure(outputPath, width, height);
}
