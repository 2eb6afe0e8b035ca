// Delivers the input image one row at a time, in order, whether it is stored in strips or
// in tiles. Memory stays at one row, or one row of tiles.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <memory>

namespace pardovex {

// Opens the input for reading, or returns nullptr. Only a regular file is opened as a TIFF:
// a FIFO or a device could block the job forever or never end. The file is read with plain
// reads rather than mapped, so that a file another program shortens while it is read gives
// a read error instead of ending the process.
// systemError is set to the errno of a failed open.
TIFF* OpenInputTiff(const char* path, int& systemError);

// True when every strip or tile the image's layout needs has a place and a size in the
// file; the library would read one without them as zeros.
bool HasEveryPiece(TIFF* input);

class RowReader {
public:
    enum class Opened {
        Ok,
        Refused,     // a row or tile size no real image has (a damaged file)
        OutOfMemory, // the buffers cannot be had
    };
    Opened Open(TIFF* input, std::uint32_t width);

    // The samples of row (rows must be asked for in ascending order, from any row, some
    // skipped), or nullptr when the library cannot decode it. A compressed strip cannot be
    // entered in its middle: the rows of its own before row are decoded first.
    const std::int16_t* ReadRow(std::uint32_t row);

private:
    bool ReadTileRow(std::uint32_t firstRow);

    TIFF* m_input = nullptr;
    std::uint32_t m_width = 0;
    bool m_tiled = false;
    std::unique_ptr<std::int16_t[]> m_row; // strips: one row
    std::uint32_t m_rowsPerStrip = 0;
    std::uint32_t m_nextRow = 0; // the row the library's decoder stands at
    std::uint32_t m_tileWidth = 0;
    std::uint32_t m_tileLength = 0;
    std::uint32_t m_tilesAcross = 0;
    std::unique_ptr<std::int16_t[]> m_tileRow; // tiles: a row of tiles, tilesAcross * tileWidth wide
    std::unique_ptr<std::int16_t[]> m_tile;
    std::uint32_t m_loadedTileRow = UINT32_MAX; // the first row of the row of tiles in m_tileRow
};

} // namespace pardovex
