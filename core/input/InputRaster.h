// What the job needs of an input, whatever kind of file holds it: the image's size, the text
// the mapping rule is chosen from, the layout of the 8-bit output, the georeferencing, and
// the samples. Each kind of input implements it (a GeoTIFF: TiffInput; a granule's field:
// HdfFieldInput); OpenInputRaster picks the kind for a file.
#pragma once

#include "pardovex/ConvertStatus.h"

#include <tiffio.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pardovex {

// What an input says its samples mean, for the output's reader.
struct SampleDescription {
    // The samples that are data, as the input states them; empty: every sample but the fill.
    std::optional<std::pair<double, double>> validRange;
    std::string longName, units; // "" where the input names none
    // The file the samples come from, whose name may give the product, tile and date, and
    // for a mosaic the other inputs' files, whose names give the other tiles.
    std::filesystem::path source;
    std::vector<std::filesystem::path> otherSources;
};

// The 8-bit output's layout, as the input asks for it.
struct OutputLayout {
    std::uint16_t compression = COMPRESSION_NONE;
    std::optional<std::uint32_t> rowsPerStrip; // empty: the library's default strip size
    std::uint16_t photometric = 0;
    std::uint16_t samplesPerPixel = 1;
};

class InputRaster {
public:
    virtual ~InputRaster() = default;

    virtual std::uint32_t Width() const = 0;
    virtual std::uint32_t Height() const = 0;
    // The text the letter test applies to: the input path, or the path and the field's name.
    virtual std::string RuleText() const = 0;
    virtual OutputLayout Layout() const = 0;

    // Gives the output handle (opened with XTIFFOpen, directory not yet written) the input's
    // georeferencing; false when it could not be written whole.
    virtual bool WriteGeoreferencing(TIFF* output) = 0;

    // Reads rows [firstRow, firstRow + count), width samples each, into out. Calls come from
    // one thread at a time, in ascending order of rows (some may be skipped); false when a row
    // cannot be read. A count of 0 only sets up the reading, so that an input the reader
    // refuses fails even when it has no rows.
    virtual bool ReadRows(std::uint32_t firstRow, std::uint32_t count, std::int16_t* out) = 0;
    // Why the last ReadRows failed, and in which file, among several; empty: the input's.
    virtual ConvertStatus ReadFailure() const { return ConvertStatus::ReadFailed; }
    virtual std::filesystem::path FailedFile() const { return {}; }
    // Whether ReadRowsAtOnce may be called by several threads at once, on any rows in any
    // order: an input whose pieces are all read through readers of each thread's own. A row
    // it fails on is read again through ReadRows, which says why.
    virtual bool ReadsAtOnce() const { return false; }
    virtual bool ReadRowsAtOnce(std::uint32_t, std::uint32_t, std::int16_t*) { return false; }

    // Whether the 16 bits of a sample are unsigned (ReadRows delivers them as read).
    virtual bool UnsignedSamples() const = 0;
    // The sample that marks a pixel without data (a granule's _FillValue, a GeoTIFF's
    // GDAL_NODATA), as ReadRows delivers it; empty when the input names none.
    virtual std::optional<std::int16_t> FillSample() const { return std::nullopt; }
    // What the samples mean; a stage over another input passes the one below's on, saying
    // what it changes.
    virtual SampleDescription Describe() const { return {}; }

    // A GeoTIFF's own handle, for the pipeline's strip and tile sources, whose workers decode
    // the file's pieces themselves; nullptr for inputs read only through ReadRows.
    virtual TIFF* Tiff() { return nullptr; }
};

// What a stage gives pixels that no input sample covers when the inputs name no fill: the
// value MODIS uses beyond any valid range (-32768, or 65535 unsigned), which it then reports as
// its FillSample so that the output marks those pixels.
inline std::int16_t FillWhereNoneIsNamed(bool unsignedSamples)
{
    return unsignedSamples ? static_cast<std::int16_t>(-1) : std::int16_t{-32768};
}

// How opening an input ended: the input, or the status (and the system's error) saying why not.
struct OpenedInput {
    std::unique_ptr<InputRaster> raster;
    ConvertStatus status = ConvertStatus::Ok;
    int systemError = 0;
    std::string field, fieldType, grid; // of an input made of fields, as far as they were found
    std::filesystem::path file;         // the file refused, among several inputs; empty: the input
};

} // namespace pardovex
