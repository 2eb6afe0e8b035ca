#include "georef/GeoKeyCheck.h"

#include <xtiffio.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace pardovex {

namespace {

// The library's limits: the writer's sort array (MAX_KEYS in geo_keyp.h) and the values the
// reader keeps of the key directory (the header and MAX_VALUES more).
constexpr std::uint32_t kMostKeys = 100;
constexpr std::uint32_t kMostDirectoryShorts = 4 + 1000;
// Counts and offsets are 16 bits wide, and ASCII parameters are counted with their ending
// NUL, so the longest that survives reading and writing has 65,534 characters.
constexpr std::uint32_t kMostAsciiCharacters = 65534;

constexpr std::uint16_t kLocal = 0;

// Tags the TIFF library reads with a 16-bit count and drops when they hold more values.
constexpr std::uint16_t kGeoreferencingTags[] = {
    TIFFTAG_GEOPIXELSCALE,   TIFFTAG_GEOTIEPOINTS,    TIFFTAG_GEOTRANSMATRIX,
    TIFFTAG_GEOKEYDIRECTORY, TIFFTAG_GEODOUBLEPARAMS, TIFFTAG_GEOASCIIPARAMS,
};

bool IsGeoreferencingTag(std::uint16_t tag)
{
    for (std::uint16_t known : kGeoreferencingTags)
        if (tag == known)
            return true;
    return false;
}

bool ReadAt(TIFF* tiff, std::uint64_t offset, void* buffer, std::size_t size)
{
    thandle_t file = TIFFClientdata(tiff);
    if (TIFFGetSeekProc(tiff)(file, offset, SEEK_SET) != offset)
        return false;
    return TIFFGetReadProc(tiff)(file, buffer, static_cast<tmsize_t>(size)) == static_cast<tmsize_t>(size);
}

std::uint64_t Unsigned(const unsigned char* bytes, int size, bool bigEndian)
{
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= std::uint64_t{bytes[bigEndian ? size - 1 - i : i]} << (8 * i);
    return value;
}

// Every georeferencing tag the file's directory lists with values must have reached the
// library; a count it could not take, or values outside the file, leave it out silently.
bool ListedTagsWereRead(TIFF* input)
{
    const bool big = TIFFIsBigTIFF(input);
    const bool swapped = TIFFIsByteSwapped(input);
    // The file's byte order, from the host's and the library's word on swapping.
    std::uint16_t probe = 1;
    unsigned char first;
    std::memcpy(&first, &probe, 1);
    const bool bigEndian = (first == 0) != swapped;

    const std::uint64_t at = TIFFCurrentDirOffset(input);
    const int countSize = big ? 8 : 2;
    const std::size_t entrySize = big ? 20 : 12;
    unsigned char countBytes[8];
    if (!ReadAt(input, at, countBytes, countSize))
        return false;
    const std::uint64_t entries = Unsigned(countBytes, countSize, bigEndian);
    if (entries > 65535) // the library itself reads no more
        return false;
    std::vector<unsigned char> table(entries * entrySize);
    if (!ReadAt(input, at + countSize, table.data(), table.size()))
        return false;

    for (std::uint64_t i = 0; i < entries; ++i) {
        const unsigned char* entry = table.data() + i * entrySize;
        const auto tag = static_cast<std::uint16_t>(Unsigned(entry, 2, bigEndian));
        const std::uint64_t count = Unsigned(entry + 4, big ? 8 : 4, bigEndian);
        if (!IsGeoreferencingTag(tag) || count == 0)
            continue;
        if (tag == TIFFTAG_GEOASCIIPARAMS) {
            char* text = nullptr;
            if (!TIFFGetField(input, tag, &text) || !text)
                return false;
        } else {
            std::uint16_t got = 0;
            void* values = nullptr;
            if (!TIFFGetField(input, tag, &got, &values) || !values || got != count)
                return false;
        }
    }
    return true;
}

// How many characters the writer gives an ASCII key: the reader takes count characters at
// offset (one fewer when the last is the tag's ending NUL), ends them with '|' unless the
// last already is one, and the writer copies that many.
std::uint32_t WrittenAsciiLength(const char* text, std::uint32_t length, std::uint32_t offset, std::uint32_t count)
{
    if (count > 0 && offset + count == length + 1)
        --count;
    if (count > 0 && text[offset + count - 1] == '|')
        return count;
    return count + 1;
}

// The key directory and its parameters, against what the library's reader and writer
// handle; the reader has accepted them already.
bool KeysCanBeWritten(TIFF* input)
{
    std::uint16_t shorts = 0;
    std::uint16_t* directory = nullptr;
    if (!TIFFGetField(input, TIFFTAG_GEOKEYDIRECTORY, &shorts, &directory) || !directory)
        return true; // no keys: the writer writes an empty directory

    std::uint16_t doubleCount = 0;
    double* doubles = nullptr;
    if (!TIFFGetField(input, TIFFTAG_GEODOUBLEPARAMS, &doubleCount, &doubles) || !doubles)
        doubleCount = 0;
    char* text = nullptr;
    std::uint32_t textLength = 0;
    if (TIFFGetField(input, TIFFTAG_GEOASCIIPARAMS, &text) && text)
        textLength = static_cast<std::uint32_t>(std::strlen(text));
    if (textLength > kMostAsciiCharacters)
        return false;

    if (shorts < 4)
        return false;
    const std::uint32_t keys = directory[3];
    const std::uint32_t entriesEnd = 4 + 4 * keys;
    if (keys > kMostKeys || shorts < entriesEnd || shorts > kMostDirectoryShorts)
        return false;

    std::set<std::uint16_t> seen;
    std::uint32_t asciiWritten = 0;
    for (std::uint32_t k = 0; k < keys; ++k) {
        const std::uint16_t* entry = directory + 4 + 4 * k;
        const std::uint16_t id = entry[0], location = entry[1], count = entry[2], offset = entry[3];
        if (!seen.insert(id).second)
            return false;
        switch (location) {
        case kLocal:
            if (count != 1)
                return false;
            break;
        case TIFFTAG_GEOKEYDIRECTORY:
            // A single value is written back as if it were held in the entry itself.
            if (count == 1)
                return false;
            if (count > 0 && (offset < entriesEnd || std::uint32_t{offset} + count > shorts))
                return false;
            if (count == 0 && offset > shorts)
                return false;
            break;
        case TIFFTAG_GEODOUBLEPARAMS:
            if (std::uint32_t{offset} + count > doubleCount)
                return false;
            break;
        case TIFFTAG_GEOASCIIPARAMS:
            // Up to the tag's ending NUL, which some writers count instead of a '|'.
            if (!text || std::uint32_t{offset} + count > textLength + 1)
                return false;
            asciiWritten += WrittenAsciiLength(text, textLength, offset, count);
            break;
        default:
            return false;
        }
    }
    // The writer gives every ASCII key a copy of its own characters, at 16-bit offsets.
    return asciiWritten <= kMostAsciiCharacters;
}

} // namespace

bool CanCopyGeoreferencing(TIFF* input)
{
    return ListedTagsWereRead(input) && KeysCanBeWritten(input);
}

} // namespace pardovex
