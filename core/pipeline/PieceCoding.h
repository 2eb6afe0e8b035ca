// The pieces' codecs for the pipeline's workers: a strip or tile of the input decoded with
// the input's own coding, and mapped rows encoded into the output's strips, each through the
// library on an in-memory handle, so that the bytes are those the job's handles would give.
#pragma once

#include "TiffHandle.h"
#include "pipeline/MemoryTiff.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pardovex {

// Strips or tiles needed for a number of rows or columns, without the overflow of 32 bits
// (the library's default rows per strip, 2^32 - 1, is written out by some programs).
inline std::uint64_t PiecesFor(std::uint64_t length, std::uint64_t perPiece)
{
    return (length + perPiece - 1) / perPiece;
}

// What a piece needs to be decoded: the input's coding, and the shape of one strip (and of
// the last, shorter one) or of one tile.
struct InputCoding {
    std::uint32_t width = 0;
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint16_t predictor = PREDICTOR_NONE;
    std::uint16_t sampleFormat = SAMPLEFORMAT_INT;
    bool bigEndian = false;
    bool tiled = false;
    std::uint32_t rowsPerStrip = 0;  // strips
    std::uint32_t lastStripRows = 0; // strips: rows of the last strip when it is shorter
    std::uint32_t tileWidth = 0, tileLength = 0;
};

// A small TIFF, written by the library in memory with the input's coding and dummy data,
// then opened for reading: TIFFReadFromUserBuffer decodes the input's own bytes through it
// with the same codec, predictor and byte order as the input's handle would.
class Decoder {
public:
    bool Create(const InputCoding& coding);

    // Decodes one strip (0: a full one, 1: the shorter last one) or the tile. The output
    // starts zeroed, as the plain path's buffers do, for codecs that succeed on short data.
    bool Decode(std::uint32_t piece, const std::uint8_t* raw, std::uint64_t rawSize, void* output,
                std::size_t outputSize, std::vector<std::string>* warnings);

private:
    MemoryFile m_file;
    Reports m_reports;
    TiffPtr m_tiff;
    bool m_deflateStrips = false;
    std::size_t m_rowBytes = 0;
};

// The output's coding. Mapped rows go in, each strip's bytes come out, written row by row by
// the library as the job's own handle writes them.
struct OutputCoding {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t rowsPerStrip = 0;
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint16_t photometric = 0;
    std::uint16_t samplesPerPixel = 1;
};

struct Encoded {
    MemoryFile file;
    std::vector<std::uint64_t> offsets, sizes;
};

// The rows [firstRow, firstRow + rows) of the image, rows a whole number of strips (or the
// image's last strips), encoded by the library in an image of EncodedImageRows rows.
bool EncodeStrips(const OutputCoding& coding, std::uint32_t firstRow, std::uint32_t rows, const std::uint8_t* mapped,
                  Encoded& encoded);

} // namespace pardovex
