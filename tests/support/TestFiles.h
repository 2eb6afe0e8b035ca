// Small GeoTIFFs written and read back with libtiff and libgeotiff, for the tests.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

typedef struct gtiff GTIF;
typedef struct tiff TIFF;

struct TestImage {
    std::uint32_t width = 4;
    std::uint32_t height = 3;
    std::vector<std::int16_t> samples; // width * height; empty: sample i is i
    std::uint16_t compression = 1;
    std::uint16_t predictor = 1;
    bool tiled = false;
    std::uint32_t tileWidth = 16;
    std::uint32_t tileLength = 16;
    std::optional<std::uint32_t> rowsPerStrip; // empty: the library's choice
    std::optional<std::uint16_t> photometric = 1;
    std::uint16_t samplesPerPixel = 1;
    std::uint16_t bitsPerSample = 16;
    std::optional<std::uint16_t> sampleFormat = 2; // signed integer
    bool bigEndian = false;
    std::vector<double> tiepoints;
    std::vector<double> pixelScale;
    std::vector<double> transformation;
    std::vector<double> intergraphMatrix;
    std::function<void(GTIF*)> geoKeys;            // empty: no GeoKeys at all
    std::vector<std::uint16_t> rawGeoKeyDirectory; // written as it stands, instead of geoKeys
    std::function<void(TIFF*)> moreTags;           // sets tags of its own before the GeoKeys
};

// How an image's samples are stored: tiles when tileWidth is set, strips otherwise.
struct PieceLayout {
    std::uint16_t compression = 1;
    std::uint16_t predictor = 1;
    bool bigEndian = false;
    std::optional<std::uint32_t> rowsPerStrip; // empty: the library's choice
    std::uint32_t tileWidth = 0, tileLength = 0;
};

// A north-up WGS 84 image of these samples in that layout.
TestImage LaidOutImage(std::uint32_t width, std::uint32_t height, std::vector<std::int16_t> samples,
                       const PieceLayout& layout);

// GDAL's nodata and metadata tags on a handle being written (from moreTags).
bool SetGdalNodata(TIFF* tiff, const char* text);
bool SetGdalMetadata(TIFF* tiff, const char* text);

// Writes image as a (Geo)TIFF; false on any library failure.
bool WriteTestTiff(const std::string& path, const TestImage& image);

// The sample values of image, as WriteTestTiff stores them.
std::vector<std::int16_t> SamplesOf(const TestImage& image);

// Sets the keys of a north-up WGS 84 image with a citation and a double parameter.
void SetWgs84Keys(GTIF* keys);

struct GeoKey {
    int id = 0;
    int location = 0; // 0 for a short stored in the directory, else the tag holding the values
    int count = 0;
    std::vector<double> numbers; // shorts or doubles
    std::string text;            // ASCII values, without the terminating '|'
    bool operator==(const GeoKey&) const = default;
};

// A key as a failed expectation shows it.
void PrintTo(const GeoKey& key, std::ostream* out);

struct TiffContents {
    bool opened = false;
    std::uint32_t width = 0, height = 0;
    std::uint16_t bitsPerSample = 0, samplesPerPixel = 0, compression = 0, photometric = 0, planar = 0;
    bool hasPhotometric = false, hasSampleFormat = false, hasSubfileType = false, tiled = false, bigTiff = false;
    std::uint32_t rowsPerStrip = 0, subfileType = 0;
    std::vector<std::uint8_t> samples8; // for 8-bit images
    std::vector<double> tiepoints, pixelScale, transformation;
    bool hasIntergraphMatrix = false;
    bool hasGeoKeyDirectory = false;
    std::vector<std::uint16_t> geoKeyDirectory;
    std::vector<GeoKey> geoKeys;
    std::optional<std::string> gdalNodata; // GDAL's nodata tag, as text
};

TiffContents ReadTiff(const std::string& path);
// The fill mask's bits (the second directory, of NewSubfileType mask), one byte a pixel, as
// libtiff decodes them; empty without one.
std::vector<std::uint8_t> MaskOf(const std::string& path);

// Renames every directory entry with tag number from into to, in a little-endian classic
// TIFF, so that the library no longer sees the tag (tests of absent tags).
bool RenameTag(const std::string& path, std::uint16_t from, std::uint16_t to);

// Sets the value of a one-value SHORT or LONG entry, in a little-endian classic TIFF.
bool SetTagValue(const std::string& path, std::uint16_t tag, std::uint32_t value);

std::string ReadFileBytes(const std::string& path);

// What a program wrote to stderr, less the lines the sanitizers' leak check writes when a
// thread is still leaving the kernel as it stops the others at exit ("==PID==Unable to get
// registers from thread TID."): whether one shows depends on timing, and the check goes on.
std::string WithoutSanitizerNotes(const std::string& err);
bool WriteFileBytes(const std::string& path, const std::string& bytes);
// Sets the value count of tag in the first directory of a little-endian classic TIFF to 0, as
// a broken writer leaves it; false when the file has no such entry.
bool SetTagCountToZero(const std::string& path, std::uint16_t tag);
bool FileExists(const std::string& path);

// The files in folder, names only, sorted.
std::vector<std::string> ListFolder(const std::string& folder);

// A fresh folder, removed with everything in it when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// A real file in the fixtures folder (PARDOVEX_FIXTURES_DIR, set when the build is configured).
std::string FixturePath(const std::string& name);

// Empty when the fixture is there; otherwise why a test that needs it is skipped.
std::string MissingFixture(const std::string& name);
