// The fill mask as GDAL writes an internal one: a 1-bit image of the output's size, in the
// output's strips, Deflate, in the directory after the image's (NewSubfileType 4, the
// photometric interpretation "mask"). Its rows come in order as the image's are written and
// each strip is compressed as soon as it is whole, so that only its compressed bytes wait
// for the image's directory.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <vector>

struct libdeflate_compressor;

namespace pardovex {

class FillMask {
public:
    FillMask(std::uint32_t width, std::uint32_t height, std::uint32_t rowsPerStrip);
    ~FillMask();
    FillMask(const FillMask&) = delete;
    FillMask& operator=(const FillMask&) = delete;

    // False when memory is short.
    bool Start();
    std::size_t RowBytes() const { return m_rowBytes; }
    // The next rows' bits (RowBytes each, FillMaskBits); false when memory is short.
    bool AddRows(const std::uint8_t* bits, std::uint32_t rows);
    // Writes the mask's directory, once every row was added and the image's directory written.
    bool WriteDirectory(TIFF* output) const;

private:
    bool CompressStrip();

    std::uint32_t m_width, m_height, m_rowsPerStrip;
    std::size_t m_rowBytes;
    std::uint32_t m_rowsAdded = 0;
    std::vector<std::uint8_t> m_strip; // the strip being filled
    std::uint32_t m_stripRows = 0;
    std::vector<std::uint8_t> m_compressed;
    std::vector<std::uint64_t> m_ends; // of each strip in m_compressed
    libdeflate_compressor* m_compressor = nullptr;
};

} // namespace pardovex
