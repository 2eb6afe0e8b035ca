/*
 * Builds small TIFF files for tests, reads finished ones back, and supplies the folders and
 * fixtures around them. A TestImage, filled by hand or by LaidOutImage, goes to WriteTestTiff,
 * which takes its pixels from SamplesOf. RenameTag, SetTagValue and SetTagCountToZero then patch
 * the bytes of the closed file, to get headers the library would not write itself. ReadTiff
 * gathers tags, GeoKeys and 8-bit samples into one TiffContents, and MaskOf reads a mask from the
 * second directory. Failures come back as false or as something empty.
 */
#include "TestFiles.h"

#include <geotiffio.h>
#include <xtiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <sstream>
#include <unistd.h>

// Samples that are given must cover width * height, because WriteTestTiff indexes them by position
// without looking at their number.
std::vector<std::int16_t> SamplesOf(const TestImage& image)
{
    if (!image.samples.empty())
        return image.samples;
    std::vector<std::int16_t> samples(std::size_t{image.width} * image.height);
    // Without samples the image is a ramp that wraps at 16 bits: pixel 32767 holds 32767, pixel
    // 32768 holds -32768 and pixel 65536 holds 0 again. An image of 65536 pixels thus contains
    // each 16-bit value once.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(i);
    return samples;
}

namespace {

bool SetGdalTag(TIFF* tiff, ttag_t tag, const char* text)
{
    // The two -1 give a text of any length. The 0 before the name means that TIFFSetField takes
    // the string alone, without a count.
    static const TIFFFieldInfo kTags[] = {
        {TIFFTAG_GDAL_METADATA, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("GDALMetadata")},
        {TIFFTAG_GDAL_NODATA, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("GDALNoDataValue")}};
    // Fields are registered per open file, so both are added the first time a handle needs one.
    // TIFFMergeFieldInfo reports success with 0, TIFFSetField with 1.
    if (!TIFFFindField(tiff, tag, TIFF_ANY) && TIFFMergeFieldInfo(tiff, kTags, 2) != 0)
        return false;
    return TIFFSetField(tiff, tag, text) == 1;
}

} // namespace

// The text is stored as it stands, so a test can also write a nodata value that is not a number.
bool SetGdalNodata(TIFF* tiff, const char* text)
{
    return SetGdalTag(tiff, TIFFTAG_GDAL_NODATA, text);
}

bool SetGdalMetadata(TIFF* tiff, const char* text)
{
    return SetGdalTag(tiff, TIFFTAG_GDAL_METADATA, text);
}

// The order matters: the tags and GeoKeys first, then the pixels, then the directory. The first
// failed step that counts towards ok skips the pixels that remain, but the file is closed in
// either case.
bool WriteTestTiff(const std::string& path, const TestImage& image)
{
    // For the library "b" and "l" after the "w" choose big-endian and little-endian; "b" does not
    // mean binary here. The functions that patch bytes accept little-endian files only.
    TIFF* tiff = XTIFFOpen(path.c_str(), image.bigEndian ? "wb" : "wl");
    if (!tiff)
        return false;
    bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.width) &&
              TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.height) &&
              TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, image.bitsPerSample) &&
              TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, image.samplesPerPixel) &&
              TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(tiff, TIFFTAG_COMPRESSION, image.compression);
    if (image.photometric)
        ok = ok && TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, *image.photometric);
    if (image.sampleFormat)
        ok = ok && TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, *image.sampleFormat);
    // The library knows the predictor tag only after a compression that supports it is set, so
    // this follows the compression above. 1 means no prediction and is left out, which lets the
    // other compressions pass.
    if (image.predictor != 1)
        ok = ok && TIFFSetField(tiff, TIFFTAG_PREDICTOR, image.predictor);
    // A tiled image ignores rowsPerStrip. Without either, the library's default for strips
    // applies.
    if (image.tiled)
        ok = ok && TIFFSetField(tiff, TIFFTAG_TILEWIDTH, image.tileWidth) &&
             TIFFSetField(tiff, TIFFTAG_TILELENGTH, image.tileLength);
    else if (image.rowsPerStrip)
        ok = ok && TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, *image.rowsPerStrip);
    // TIFFSetField is variadic and reads this count as an int, so the size_t has to be cast.
    if (!image.tiepoints.empty())
        TIFFSetField(tiff, TIFFTAG_GEOTIEPOINTS, static_cast<int>(image.tiepoints.size()), image.tiepoints.data());
    if (!image.pixelScale.empty())
        TIFFSetField(tiff, TIFFTAG_GEOPIXELSCALE, static_cast<int>(image.pixelScale.size()), image.pixelScale.data());
    if (!image.transformation.empty())
        TIFFSetField(tiff, TIFFTAG_GEOTRANSMATRIX, static_cast<int>(image.transformation.size()),
                     image.transformation.data());
    if (!image.intergraphMatrix.empty())
        TIFFSetField(tiff, TIFFTAG_INTERGRAPH_MATRIX, static_cast<int>(image.intergraphMatrix.size()),
                     image.intergraphMatrix.data());
    // Goes in as raw numbers, without libgeotiff, so a test can write a directory that is
    // malformed.
    if (!image.rawGeoKeyDirectory.empty())
        TIFFSetField(tiff, TIFFTAG_GEOKEYDIRECTORY, static_cast<int>(image.rawGeoKeyDirectory.size()),
                     image.rawGeoKeyDirectory.data());
    // Runs after the fields above, so it can replace what they set as well as add tags.
    if (image.moreTags)
        image.moreTags(tiff);
    // GTIFWriteKeys only places the keys among the handle's tags, so it must come before the
    // directory is written. GTIFFree releases the key set and leaves the TIFF open.
    if (image.geoKeys) {
        GTIF* keys = GTIFNew(tiff);
        image.geoKeys(keys);
        GTIFWriteKeys(keys);
        GTIFFree(keys);
    }

    // Pixels of any size: each sample's low bytes, repeated for every sample of a pixel.
    const std::size_t bytesPerSample = image.bitsPerSample / 8 ? image.bitsPerSample / 8 : 1;
    // Three samples of 32 bits take 12 bytes. Samples under 8 bits still count as one byte each,
    // so the buffers are larger than the library needs: a 1-bit row of 100 pixels has 100 bytes,
    // of which 13 are written.
    const std::size_t pixelBytes = bytesPerSample * image.samplesPerPixel;
    std::vector<std::int16_t> samples = SamplesOf(image);
    // Positions outside the image give 0, which pads the tiles at the edges. Two-byte samples are
    // copied in the machine's order, and the library swaps them if the file's order differs. For
    // other sizes the low byte is repeated: 0x0102 fills a 32-bit sample with four bytes of 0x02.
    auto pixelAt = [&](std::uint32_t x, std::uint32_t y, unsigned char* out) {
        std::int16_t value = (x < image.width && y < image.height) ? samples[std::size_t{y} * image.width + x] : 0;
        for (std::size_t s = 0; s < image.samplesPerPixel; ++s) {
            if (bytesPerSample == 2)
                std::memcpy(out + s * 2, &value, 2);
            else
                std::memset(out + s * bytesPerSample, value & 0xFF, bytesPerSample);
        }
    };

    if (image.tiled) {
        std::vector<unsigned char> tile(std::size_t{image.tileWidth} * image.tileLength * pixelBytes);
        for (std::uint32_t ty = 0; ok && ty < image.height; ty += image.tileLength) {
            for (std::uint32_t tx = 0; ok && tx < image.width; tx += image.tileWidth) {
                // Each position of the tile is set again, padding included, so nothing of the
                // previous tile remains in the buffer.
                for (std::uint32_t y = 0; y < image.tileLength; ++y)
                    for (std::uint32_t x = 0; x < image.tileWidth; ++x)
                        pixelAt(tx + x, ty + y, &tile[(std::size_t{y} * image.tileWidth + x) * pixelBytes]);
                ok = TIFFWriteTile(tiff, tile.data(), tx, ty, 0, 0) >= 0;
            }
        }
    } else {
        std::vector<unsigned char> row(std::size_t{image.width} * pixelBytes);
        for (std::uint32_t y = 0; ok && y < image.height; ++y) {
            for (std::uint32_t x = 0; x < image.width; ++x)
                pixelAt(x, y, &row[x * pixelBytes]);
            ok = TIFFWriteScanline(tiff, row.data(), y, 0) >= 0;
        }
    }
    // Written here and not left to XTIFFClose, which returns nothing, so that a failure reaches
    // the result.
    ok = ok && TIFFWriteDirectory(tiff);
    XTIFFClose(tiff);
    return ok;
}

// Has the signature of TestImage's geoKeys and can be assigned to it directly. For text keys the
// count is 0 because the library measures the string. The last two values must be written as
// doubles, since the variadic call does not convert an integer.
void SetWgs84Keys(GTIF* keys)
{
    GTIFKeySet(keys, GTModelTypeGeoKey, TYPE_SHORT, 1, ModelTypeGeographic);
    GTIFKeySet(keys, GTRasterTypeGeoKey, TYPE_SHORT, 1, RasterPixelIsArea);
    GTIFKeySet(keys, GTCitationGeoKey, TYPE_ASCII, 0, "Teste WGS 84");
    GTIFKeySet(keys, GeographicTypeGeoKey, TYPE_SHORT, 1, GCS_WGS_84);
    GTIFKeySet(keys, GeogCitationGeoKey, TYPE_ASCII, 0, "WGS 84");
    GTIFKeySet(keys, GeogAngularUnitsGeoKey, TYPE_SHORT, 1, Angular_Degree);
    GTIFKeySet(keys, GeogSemiMajorAxisGeoKey, TYPE_DOUBLE, 1, 6378137.0);
    GTIFKeySet(keys, GeogInvFlatteningGeoKey, TYPE_DOUBLE, 1, 298.257223563);
}

void PrintTo(const GeoKey& key, std::ostream* out)
{
    *out << "{key " << key.id << " in " << key.location << ", " << key.count << ":";
    // 17 significant digits tell any two different doubles apart, so values that compare unequal
    // also print differently.
    for (double number : key.numbers)
        *out << " " << std::setprecision(17) << number;
    if (!key.text.empty())
        *out << " \"" << key.text << "\"";
    *out << "}";
}

namespace {

template <typename T> std::vector<double> CountedDoubles(TIFF* tiff, ttag_t tag)
{
    // The GeoTIFF tags pass their count as 16 bits, and the variable must have that width because
    // the library writes through its address.
    std::uint16_t count = 0;
    double* values = nullptr;
    if (!TIFFGetField(tiff, tag, &count, &values) || !values)
        return {};
    // The array belongs to the TIFF handle and goes away with it, hence the copy.
    return std::vector<double>(values, values + count);
}

// Turns the flat directory into one GeoKey per entry, looking up values that are stored in the
// double and text tags. It goes by the directory's real length and not by the number of keys its
// header claims.
std::vector<GeoKey> DecodeGeoKeys(TIFF* tiff, const std::vector<std::uint16_t>& directory)
{
    std::vector<GeoKey> keys;
    std::vector<double> doubles = CountedDoubles<double>(tiff, TIFFTAG_GEODOUBLEPARAMS);
    char* ascii = nullptr;
    std::string asciiParams;
    if (TIFFGetField(tiff, TIFFTAG_GEOASCIIPARAMS, &ascii) && ascii)
        asciiParams = ascii;
    // The first four numbers are the header; after it come groups of id, location, count and
    // offset. Twelve numbers give the entries at 4 and 8, and an incomplete group at the end is
    // left out.
    for (std::size_t entry = 4; entry + 3 < directory.size(); entry += 4) {
        GeoKey key;
        key.id = directory[entry];
        key.location = directory[entry + 1];
        key.count = directory[entry + 2];
        std::uint16_t offset = directory[entry + 3];
        // Location 0 means that the offset field is itself the value.
        if (key.location == 0) {
            key.numbers.push_back(offset);
        } else if (key.location == TIFFTAG_GEODOUBLEPARAMS) {
            // Stops where the stored doubles end. key.count keeps the declared number, so a key
            // that promises too much shows up as a count larger than its numbers.
            for (int i = 0; i < key.count && offset + i < static_cast<int>(doubles.size()); ++i)
                key.numbers.push_back(doubles[offset + i]);
        } else if (key.location == TIFFTAG_GEOASCIIPARAMS) {
            // substr throws when it starts beyond the end, so the offset is limited to the length,
            // which then gives an empty text.
            key.text = asciiParams.substr(std::min<std::size_t>(offset, asciiParams.size()), key.count);
            // GeoTIFF ends each text with a bar that is included in the count: "WGS 84|" with
            // count 7 becomes "WGS 84".
            if (!key.text.empty() && key.text.back() == '|')
                key.text.pop_back();
        } else if (key.location == TIFFTAG_GEOKEYDIRECTORY) {
            // The values lie in the directory itself, and the offset counts from its very start,
            // header included.
            for (int i = 0; i < key.count && offset + i < static_cast<int>(directory.size()); ++i)
                key.numbers.push_back(directory[offset + i]);
        }
        // An entry with any other location is kept too, without values.
        keys.push_back(key);
    }
    return keys;
}

} // namespace

// When the file does not open, opened stays false and the rest keeps its defaults, so check that
// first.
TiffContents ReadTiff(const std::string& path)
{
    TiffContents contents;
    TIFF* tiff = XTIFFOpen(path.c_str(), "r");
    if (!tiff)
        return contents;
    contents.opened = true;
    contents.bigTiff = TIFFIsBigTIFF(tiff);
    contents.tiled = TIFFIsTiled(tiff);
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &contents.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &contents.height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &contents.bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &contents.samplesPerPixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &contents.compression);
    // Read without the defaulting call, so that an absent tag can be told from one that holds the
    // usual value.
    contents.hasPhotometric = TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &contents.photometric);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &contents.planar);
    TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &contents.rowsPerStrip);
    contents.hasSubfileType = TIFFGetField(tiff, TIFFTAG_SUBFILETYPE, &contents.subfileType);
    std::uint16_t sampleFormat = 0;
    // Only the presence is reported; the value is read because the call needs somewhere to put it.
    contents.hasSampleFormat = TIFFGetField(tiff, TIFFTAG_SAMPLEFORMAT, &sampleFormat);

    contents.tiepoints = CountedDoubles<double>(tiff, TIFFTAG_GEOTIEPOINTS);
    contents.pixelScale = CountedDoubles<double>(tiff, TIFFTAG_GEOPIXELSCALE);
    contents.transformation = CountedDoubles<double>(tiff, TIFFTAG_GEOTRANSMATRIX);
    contents.hasIntergraphMatrix = !CountedDoubles<double>(tiff, TIFFTAG_INTERGRAPH_MATRIX).empty();

    // A tag the library does not know: read with its count.
    std::uint32_t nodataCount = 0;
    const char* nodata = nullptr;
    // The count includes the closing NUL: "-9999" is stored with 6. Passing through c_str() cuts
    // the text at the first NUL, and the count keeps the reading inside the tag if there is none.
    if (TIFFGetField(tiff, TIFFTAG_GDAL_NODATA, &nodataCount, &nodata) == 1 && nodata)
        contents.gdalNodata = std::string(nodata, nodataCount).c_str();
    std::uint16_t count = 0;
    std::uint16_t* directory = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_GEOKEYDIRECTORY, &count, &directory) && directory) {
        contents.hasGeoKeyDirectory = true;
        contents.geoKeyDirectory.assign(directory, directory + count);
        contents.geoKeys = DecodeGeoKeys(tiff, contents.geoKeyDirectory);
    }

    // Samples are loaded only for one 8-bit band in strips; for other layouts samples8 stays
    // empty.
    if (contents.bitsPerSample == 8 && contents.samplesPerPixel == 1 && !contents.tiled) {
        contents.samples8.resize(std::size_t{contents.width} * contents.height);
        for (std::uint32_t row = 0; row < contents.height; ++row) {
            if (TIFFReadScanline(tiff, &contents.samples8[std::size_t{row} * contents.width], row, 0) < 0) {
                // A partly read image is dropped whole, so its zero rows cannot pass for decoded
                // ones.
                contents.samples8.clear();
                break;
            }
        }
    }
    XTIFFClose(tiff);
    return contents;
}

std::string WithoutSanitizerNotes(const std::string& err)
{
    std::string kept;
    std::string::size_type start = 0;
    while (start < err.size()) {
        std::string::size_type end = err.find('\n', start);
        // The line keeps its line end, so what is not removed comes back byte for byte.
        end = end == std::string::npos ? err.size() : end + 1;
        const std::string line = err.substr(start, end - start);
        // The note has the form "==123==Unable to get ...": the line starts with "==" and the
        // phrase is found later, here at 5. Requiring more than 2 means that something must stand
        // between the two pairs of signs.
        const std::string::size_type note = line.find("==Unable to get registers from thread ");
        if (!(line.rfind("==", 0) == 0 && note != std::string::npos && note > 2))
            kept += line;
        start = end;
    }
    return kept;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

bool FileExists(const std::string& path)
{
    std::error_code error;
    // symlink_status looks at the link itself, so a dangling link counts as existing. On an error
    // the status is unknown and the answer is false.
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

namespace {

// Calls edit on every directory entry of the first directory whose tag is tag.
bool EditEntries(const std::string& path, std::uint16_t tag, const std::function<void(std::string&, std::size_t)>& edit)
{
    // The whole file is edited in memory and written back only if the tag was found.
    std::string bytes = ReadFileBytes(path);
    // Accepts the classic little-endian form only: "II" and 42. Big-endian files and BigTIFF,
    // which has 43, lay out the fields differently.
    if (bytes.size() < 8 || bytes[0] != 'I' || bytes[1] != 'I' || bytes[2] != 42)
        return false;
    // The casts to unsigned char keep bytes from 0x80 up from being sign-extended into the other
    // half.
    auto u16 = [&](std::size_t at) {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                          (static_cast<unsigned char>(bytes[at + 1]) << 8));
    };
    // Bytes 4 to 7 hold the position of the first directory.
    std::size_t ifd = std::uint32_t{u16(4)} | (std::uint32_t{u16(6)} << 16);
    if (ifd + 2 > bytes.size())
        return false;
    bool found = false;
    for (std::uint16_t i = 0, entries = u16(ifd); i < entries; ++i) {
        // A directory is a 2-byte number of entries followed by entries of 12 bytes. With the
        // directory at 8, entry 2 starts at 8 + 2 + 24 = 34.
        std::size_t entry = ifd + 2 + std::size_t{i} * 12;
        if (entry + 12 <= bytes.size() && u16(entry) == tag) {
            // The edit must overwrite in place: a TIFF refers to its data by absolute position, so
            // a changed length would misplace everything behind it.
            edit(bytes, entry);
            found = true;
        }
    }
    return found && WriteFileBytes(path, bytes);
}

// Lowest byte first: 0x0102 with size 2 becomes 02 01. The caller makes sure that the bytes exist.
void PutLittleEndian(std::string& bytes, std::size_t at, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

// Only the two bytes of the tag number change; type, count and value stay, and the entry keeps its
// place in the directory.
bool RenameTag(const std::string& path, std::uint16_t from, std::uint16_t to)
{
    return EditEntries(path, from,
                       [&](std::string& bytes, std::size_t entry) { PutLittleEndian(bytes, entry, to, 2); });
}

// Overwrites the entry's 4-byte value field. That suits tags whose value fits there; for longer
// data the field holds a position in the file, and that is what would be replaced.
bool SetTagValue(const std::string& path, std::uint16_t tag, std::uint32_t value)
{
    return EditEntries(path, tag, [&](std::string& bytes, std::size_t entry) {
        // Type 3 is SHORT, which fills only the first two bytes of the field. All four are zeroed
        // beforehand so that nothing of the old value is left in the other two. A SHORT keeps only
        // the low 16 bits: 65537 becomes 1.
        bool isShort = static_cast<unsigned char>(bytes[entry + 2]) == 3;
        PutLittleEndian(bytes, entry + 8, 0, 4);
        PutLittleEndian(bytes, entry + 8, value, isShort ? 2 : 4);
    });
}

std::vector<std::string> ListFolder(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // A folder that is missing or cannot be opened gives an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    // The iterator promises no order, so the names are sorted to compare equal from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

// The name holds digits and lower-case letters without i, f, q or c only: the conversion
// chooses its rule and output extension from the letters of paths, and the tests choose
// those letters themselves.
TempFolder::TempFolder()
{
    // The process id separates test programs running side by side, the counter the folders within
    // one of them.
    static int counter = 0;
    for (int attempt = 0; attempt < 1000 && m_path.empty(); ++attempt) {
        std::string path = "/tmp/pardovex-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
        std::error_code error;
        // Returns false when the folder already exists, so one left over from an earlier run is
        // skipped and the next number tried. After 1000 failed attempts m_path stays empty.
        if (std::filesystem::create_directory(path, error)) {
            std::filesystem::permissions(path, std::filesystem::perms::owner_all, error);
            m_path = path;
        }
    }
}

TempFolder::~TempFolder()
{
    if (m_path.empty())
        return;
    // The iterator enters a folder only when it advances, after the loop body has restored that
    // folder's rights.
    std::error_code error;
    // Tests make folders read-only; give the rights back so everything can go.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_path, error))
        if (entry.is_directory(error))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(m_path, error);
}

// Empty samples are allowed and become the ramp of SamplesOf when the file is written.
TestImage LaidOutImage(std::uint32_t width, std::uint32_t height, std::vector<std::int16_t> samples,
                       const PieceLayout& layout)
{
    TestImage image;
    image.width = width;
    image.height = height;
    image.samples = std::move(samples);
    image.compression = layout.compression;
    image.predictor = layout.predictor;
    image.bigEndian = layout.bigEndian;
    image.rowsPerStrip = layout.rowsPerStrip;
    // A tile width of 0 stands for strips, and then rowsPerStrip takes effect.
    if (layout.tileWidth) {
        image.tiled = true;
        image.tileWidth = layout.tileWidth;
        image.tileLength = layout.tileLength;
    }
    image.geoKeys = SetWgs84Keys;
    // Pixel (0, 0) lies at -50.0, 10.0, and each pixel covers 0.002 degrees, eastwards and
    // southwards. An image of 100 x 100 therefore ends at -49.8, 9.8.
    image.tiepoints = {0, 0, 0, -50.0, 10.0, 0};
    image.pixelScale = {0.002, 0.002, 0};
    return image;
}

std::string FixturePath(const std::string& name)
{
    return std::string(PARDOVEX_FIXTURES_DIR) + "/" + name;
}

// Empty when the fixture is there; otherwise a text that a test can show as it is.
std::string MissingFixture(const std::string& name)
{
    if (FileExists(FixturePath(name)))
        return "";
    return "the real fixture " + name + " is not in " + PARDOVEX_FIXTURES_DIR +
           " (configure with -DPARDOVEX_FIXTURES_DIR=FOLDER to point the build at it)";
}

// Unlike the two editors above, this one stops at the first entry with the tag. The file is
// written only when such an entry exists.
bool SetTagCountToZero(const std::string& path, std::uint16_t tag)
{
    std::string bytes = ReadFileBytes(path);
    const auto read = [&](std::size_t at, int size) {
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i)
            value |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
        return value;
    };
    if (bytes.size() < 8 || bytes.compare(0, 2, "II") != 0 || read(2, 2) != 42)
        return false;
    const std::size_t directory = read(4, 4);
    if (directory + 2 > bytes.size())
        return false;
    const std::uint32_t entries = read(directory, 2);
    // The bound covers the entry's last byte, so a directory cut off by the end of the file is
    // read only as far as its entries are complete.
    for (std::uint32_t i = 0; i < entries && directory + 2 + 12 * (i + 1) <= bytes.size(); ++i) {
        const std::size_t entry = directory + 2 + 12 * i;
        if (read(entry, 2) == tag) {
            // Bytes 4 to 7 of an entry are its count. Four bytes replace four, so no position in
            // the file shifts.
            bytes.replace(entry + 4, 4, 4, '\0');
            return WriteFileBytes(path, bytes);
        }
    }
    return false;
}

// Gives one value of 0 or 1 per pixel, row by row. The result is empty when the file does not open
// or its second directory is not marked as a mask.
std::vector<std::uint8_t> MaskOf(const std::string& path)
{
    std::vector<std::uint8_t> mask;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff)
        return mask;
    std::uint32_t width = 0, height = 0, subfileType = 0;
    // Directories are numbered from 0, so 1 is the second, after the image itself.
    if (TIFFSetDirectory(tiff, 1) && TIFFGetField(tiff, TIFFTAG_SUBFILETYPE, &subfileType) &&
        subfileType == FILETYPE_MASK && TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) &&
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height)) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(tiff)));
        for (std::uint32_t y = 0; y < height; ++y) {
            // A row that does not decode ends the mask early, which shows as fewer than width *
            // height values.
            if (TIFFReadScanline(tiff, row.data(), y, 0) < 0)
                break;
            // Eight pixels share a byte, with the leftmost in the highest bit: x = 10 is in byte
            // 1, shifted right by 7 - 2 = 5.
            for (std::uint32_t x = 0; x < width; ++x)
                mask.push_back((row[x / 8] >> (7 - x % 8)) & 1);
        }
    }
    TIFFClose(tiff);
    return mask;
}
