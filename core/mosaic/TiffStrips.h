// A striped GeoTIFF input's strips, read and decoded by any number of threads at once: each
// reads through the input's own reader at explicit offsets (InputFile) and decodes with a
// decoder of its own (Decoder), so that a mosaic of GeoTIFFs is not decoded on one thread.
#pragma once

#include "input/InputFile.h"
#include "pipeline/PieceCoding.h"

#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace pardovex {

class TiffStrips;

// What one thread holds while it reads strips: the bytes as read, a strip decoded, and the
// decoder of the last input it read.
struct StripScratch {
    std::vector<std::uint8_t> raw;
    std::vector<std::int16_t> decoded;
    std::unique_ptr<Decoder> decoder;
    InputCoding decoderCoding;
};

class TiffStrips {
public:
    // The strips of tiff, when its layout is one the pipeline's decoders take (strips of one
    // 16-bit sample, uncompressed, LZW or Deflate, a strip no larger than the pipeline's
    // largest piece); nullptr otherwise, and the input is read through its own reader.
    static std::unique_ptr<TiffStrips> For(TIFF* tiff);

    std::uint32_t RowsPerStrip() const { return m_coding.rowsPerStrip; }
    // The most bytes a thread holds for reading one strip.
    std::size_t ScratchBytes() const;

    // Rows [firstRow, firstRow + count) of the input, each handed to row(number, samples);
    // false when a strip cannot be read or decoded (the plain reader then reads the rows and
    // says why).
    template <typename RowSink>
    bool ReadRows(std::uint32_t firstRow, std::uint32_t count, StripScratch& scratch, RowSink&& row) const;

private:
    explicit TiffStrips(TIFF* tiff) : m_tiff(tiff) {}
    bool ReadStrip(std::uint32_t strip, std::uint32_t fromRow, std::uint32_t rows, StripScratch& scratch,
                   const std::int16_t*& samples) const;

    TIFF* m_tiff;
    InputFile m_file;
    InputCoding m_coding;
    std::uint32_t m_height = 0;
    bool m_direct = false; // uncompressed little-endian: the bytes read are the samples
};

template <typename RowSink>
bool TiffStrips::ReadRows(std::uint32_t firstRow, std::uint32_t count, StripScratch& scratch, RowSink&& row) const
{
    const std::uint32_t perStrip = m_coding.rowsPerStrip;
    for (std::uint32_t at = firstRow; at < firstRow + count;) {
        const std::uint32_t strip = at / perStrip;
        const std::uint32_t stripEnd = std::min(m_height, (strip + 1) * perStrip);
        const std::uint32_t rows = std::min(stripEnd, firstRow + count) - at;
        const std::int16_t* samples = nullptr;
        if (!ReadStrip(strip, at, rows, scratch, samples))
            return false;
        for (std::uint32_t r = 0; r < rows; ++r)
            row(at + r, samples + std::size_t{r} * m_coding.width);
        at += rows;
    }
    return true;
}

} // namespace pardovex
