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

// Strips of the mask, compressed: each strip's end in bytes.
struct EncodedMask {
    std::vector<std::uint8_t> bytes;
    std::vector<std::size_t> ends;
    bool valid = false; // false once the rows it was made of change
};

// One compressor for all the strips a thread compresses; every strip is compressed the same
// way wherever it is, so that the pipeline's workers and the row loop write the same bytes.
class MaskCoder {
public:
    MaskCoder() = default;
    ~MaskCoder();
    MaskCoder(const MaskCoder&) = delete;
    MaskCoder& operator=(const MaskCoder&) = delete;

    // rows of rowBytes each, in strips of rowsPerStrip rows (the last one shorter), replacing
    // what encoded held; false when memory is short.
    bool Encode(const std::uint8_t* bits, std::uint32_t rows, std::size_t rowBytes, std::uint32_t rowsPerStrip,
                EncodedMask& encoded);

private:
    bool EncodeStrip(const std::uint8_t* bits, std::size_t size, EncodedMask& encoded, std::size_t& used);

    libdeflate_compressor* m_compressor = nullptr;
    // The last strip compressed, and its bytes: most strips are all data or all fill, each
    // like the one before, and compressing costs far more than comparing.
    std::vector<std::uint8_t> m_lastStrip, m_lastBytes;
};

class FillMask {
public:
    FillMask(std::uint32_t width, std::uint32_t height, std::uint32_t rowsPerStrip);
    ~FillMask();
    FillMask(const FillMask&) = delete;
    FillMask& operator=(const FillMask&) = delete;

    // False when memory is short.
    bool Start();
    std::size_t RowBytes() const { return m_rowBytes; }
    std::uint32_t RowsPerStrip() const { return m_rowsPerStrip; }
    // The next rows' bits (RowBytes each, FillMaskBits); false when memory is short.
    bool AddRows(const std::uint8_t* bits, std::uint32_t rows);
    // The next whole strips (the last strip may be the image's short one), already encoded.
    bool AddEncoded(const EncodedMask& encoded, std::uint32_t rows);
    // Writes the mask's directory, once every row was added and the image's directory written.
    bool WriteDirectory(TIFF* output) const;

private:
    bool Append(const std::uint8_t* bytes, std::size_t size);

    std::uint32_t m_width, m_height, m_rowsPerStrip;
    std::size_t m_rowBytes;
    std::uint32_t m_rowsAdded = 0;
    std::vector<std::uint8_t> m_strip; // the strip being filled
    std::uint32_t m_stripRows = 0;
    std::vector<std::uint8_t> m_compressed;
    std::vector<std::uint64_t> m_ends; // of each strip in m_compressed
    MaskCoder m_coder;
    EncodedMask m_encoded;
};

} // namespace pardovex
