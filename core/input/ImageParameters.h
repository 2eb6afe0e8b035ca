// What the job reads from the input's tags, once, for the checks, the output and the pipeline.
#pragma once

#include <tiffio.h>

#include <cstdint>

namespace pardovex {

// Each starts at the value it keeps when the input lacks the tag (the library supplies
// Compression 1 itself).
struct ImageParameters {
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t samplesPerPixel = 1;
    std::uint16_t bitsPerSample = 1;
    bool hasRowsPerStrip = false;
    std::uint32_t rowsPerStrip = 0;
    std::uint16_t photometric = 0;
    std::uint16_t sampleFormat = SAMPLEFORMAT_UINT;
};

ImageParameters ReadImageParameters(TIFF* input);

} // namespace pardovex
