// What every one of the job's library handles shares: how it is closed, and the baseline
// tags of a single-plane image.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace pardovex {

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

struct BaselineTags {
    std::uint32_t width = 0;
    std::uint32_t length = 0;
    std::uint16_t bitsPerSample = 8;
    std::uint16_t samplesPerPixel = 1;
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    std::optional<std::uint16_t> sampleFormat; // left to the library's default when empty
};

// Sets the tags above and a contiguous planar configuration; the layout (strips or tiles)
// is the caller's.
bool SetBaselineTags(TIFF* tiff, const BaselineTags& tags);

} // namespace pardovex
