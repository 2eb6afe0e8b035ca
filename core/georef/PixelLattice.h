// Where an input's pixels lie in its CRS, read back from the georeferencing the input writes
// for its own output, so that every stage over every kind of input (a GeoTIFF, a granule's
// field, a stage over either) reads one lattice the same way, as GDAL reads the model tags.
#pragma once

#include "input/InputRaster.h"
#include "pipeline/MemoryTiff.h"

#include <tiffio.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace pardovex {

// x = a[0] + a[1] * column + a[2] * row, y = a[3] + a[4] * column + a[5] * row (GDAL's
// geotransform), with (0, 0) the upper-left corner of the first pixel.
struct PixelLattice {
    std::array<double, 6> a{};

    bool Rotated() const { return a[2] != 0 || a[4] != 0; }
};

// The values of one of the model tags (TIFFTAG_GEOTRANSMATRIX, _GEOTIEPOINTS, _GEOPIXELSCALE);
// empty when the handle has none.
std::vector<double> ModelTagValues(TIFF* georeferenced, ttag_t tag);

enum class LatticeRead {
    Ok,
    NoModelTags, // neither a ModelTransformation nor a tie point with a pixel scale
    NoImage,     // a lattice that is not finite, or singular
};

// From a ModelTransformation, or else the first tie point and the pixel scale, of a handle
// whose GeoTIFF tags are set (read or not yet written); pixels stated as points move by half
// a pixel, as GDAL reads them.
LatticeRead ReadPixelLattice(TIFF* georeferenced, PixelLattice& lattice);

// The georeferencing an input writes, held in a handle in memory that is never written out.
class WrittenGeoreferencing {
public:
    explicit WrittenGeoreferencing(InputRaster& raster);
    WrittenGeoreferencing(const WrittenGeoreferencing&) = delete;
    WrittenGeoreferencing& operator=(const WrittenGeoreferencing&) = delete;

    bool OutOfMemory() const { return !m_tiff; }
    bool Written() const { return m_written; }
    // The handle, for the rest of what the input writes (its keys); null unless Written.
    TIFF* Tiff() const { return m_written ? m_tiff.get() : nullptr; }
    // The outcome of ReadPixelLattice on the handle; NoModelTags unless Written.
    LatticeRead Read() const { return m_read; }
    // Set when Read is Ok.
    const std::optional<PixelLattice>& Lattice() const { return m_lattice; }

private:
    struct Cleanup {
        void operator()(TIFF* tiff) const { TIFFCleanup(tiff); }
    };

    MemoryFile m_file;
    Reports m_reports;
    std::unique_ptr<TIFF, Cleanup> m_tiff;
    bool m_written = false;
    LatticeRead m_read = LatticeRead::NoModelTags;
    std::optional<PixelLattice> m_lattice;
};

} // namespace pardovex
