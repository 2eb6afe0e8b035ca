#include "input/RowReader.h"

#include "files/FileAccess.h"

#include <xtiffio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace pardovex {

namespace {

// No real image needs a row (or a row of tiles) this large; a damaged size field asks for
// one, and every row is cleared before it is read, so it would all be touched.
constexpr std::uint64_t kMaxBufferBytes = std::uint64_t{1} << 29;

template <typename T> bool Fits(std::uint64_t count)
{
    return count > 0 && count <= kMaxBufferBytes / sizeof(T);
}

template <typename T> std::unique_ptr<T[]> AllocateArray(std::uint64_t count)
{
    return std::unique_ptr<T[]>(new (std::nothrow) T[static_cast<std::size_t>(count)]);
}

} // namespace

TIFF* OpenInputTiff(const char* path, int& systemError)
{
    systemError = 0;
    bool regular = true;
    int descriptor = OpenFileForReading(path, regular);
    if (descriptor < 0) {
        systemError = regular ? errno : 0;
        return nullptr;
    }
    // "m": no mapping, as said above. The handle closes the descriptor; a failed open does not.
    TIFF* tiff = XTIFFFdOpen(descriptor, path, "rm");
    if (!tiff)
        CloseFile(descriptor);
    return tiff;
}

bool HasEveryPiece(TIFF* input)
{
    const std::uint32_t pieces = TIFFIsTiled(input) ? TIFFNumberOfTiles(input) : TIFFNumberOfStrips(input);
    for (std::uint32_t piece = 0; piece < pieces; ++piece) {
        // Offset 0 is the file's header, never image data; a short array is filled with zeros.
        if (TIFFGetStrileOffset(input, piece) == 0 || TIFFGetStrileByteCount(input, piece) == 0)
            return false;
    }
    return true;
}

RowReader::Opened RowReader::Open(TIFF* input, std::uint32_t width)
{
    m_input = input;
    m_width = width;
    m_tiled = TIFFIsTiled(input) != 0;
    if (!m_tiled) {
        // The library writes a whole scanline, whatever size it thinks one is.
        if (static_cast<std::uint64_t>(TIFFScanlineSize64(input)) != std::uint64_t{width} * 2 ||
            !Fits<std::int16_t>(width))
            return Opened::Refused;
        TIFFGetFieldDefaulted(input, TIFFTAG_ROWSPERSTRIP, &m_rowsPerStrip);
        m_rowsPerStrip = std::max<std::uint32_t>(m_rowsPerStrip, 1);
        m_row = AllocateArray<std::int16_t>(width);
        return m_row ? Opened::Ok : Opened::OutOfMemory;
    }

    if (!TIFFGetField(input, TIFFTAG_TILEWIDTH, &m_tileWidth) ||
        !TIFFGetField(input, TIFFTAG_TILELENGTH, &m_tileLength) || m_tileWidth == 0 || m_tileLength == 0)
        return Opened::Refused;
    if (static_cast<std::uint64_t>(TIFFTileSize64(input)) != std::uint64_t{m_tileWidth} * m_tileLength * 2)
        return Opened::Refused;
    m_tilesAcross = static_cast<std::uint32_t>((std::uint64_t{width} + m_tileWidth - 1) / m_tileWidth);
    const std::uint64_t tileSamples = std::uint64_t{m_tileWidth} * m_tileLength;
    if (!Fits<std::int16_t>(tileSamples) || !Fits<std::int16_t>(tileSamples * m_tilesAcross))
        return Opened::Refused;
    m_tile = AllocateArray<std::int16_t>(tileSamples);
    m_tileRow = AllocateArray<std::int16_t>(tileSamples * m_tilesAcross);
    return m_tile && m_tileRow ? Opened::Ok : Opened::OutOfMemory;
}

const std::int16_t* RowReader::ReadRow(std::uint32_t row)
{
    if (!m_tiled) {
        // A codec may report success on damaged data without filling the whole row (a
        // Deflate stream that ends early); what it leaves must not be the last row's samples
        // or uninitialised memory.
        std::uint32_t from = row - row % m_rowsPerStrip;
        if (m_nextRow > from && m_nextRow <= row)
            from = m_nextRow;
        for (std::uint32_t next = from; next <= row; ++next) {
            std::memset(m_row.get(), 0, std::size_t{m_width} * 2);
            if (TIFFReadScanline(m_input, m_row.get(), next, 0) < 0)
                return nullptr;
        }
        m_nextRow = row + 1;
        return m_row.get();
    }
    const std::uint32_t rowInTile = row % m_tileLength;
    if (row - rowInTile != m_loadedTileRow) {
        m_loadedTileRow = UINT32_MAX;
        if (!ReadTileRow(row - rowInTile))
            return nullptr;
        m_loadedTileRow = row - rowInTile;
    }
    return m_tileRow.get() + std::size_t{rowInTile} * m_tilesAcross * m_tileWidth;
}

bool RowReader::ReadTileRow(std::uint32_t firstRow)
{
    const tmsize_t tileBytes = static_cast<tmsize_t>(std::size_t{m_tileWidth} * m_tileLength * 2);
    const std::size_t stride = std::size_t{m_tilesAcross} * m_tileWidth;
    for (std::uint32_t across = 0; across < m_tilesAcross; ++across) {
        ttile_t tile = TIFFComputeTile(m_input, across * m_tileWidth, firstRow, 0, 0);
        std::memset(m_tile.get(), 0, static_cast<std::size_t>(tileBytes)); // as for rows, above
        // Size -1 (the whole tile) keeps the library from reading an uncompressed tile
        // straight from the file, which takes the tile's size from the layout and ignores
        // a byte count that falls short or reaches past the end.
        if (TIFFReadEncodedTile(m_input, tile, m_tile.get(), -1) != tileBytes)
            return false;
        for (std::uint32_t line = 0; line < m_tileLength; ++line) {
            std::memcpy(m_tileRow.get() + line * stride + std::size_t{across} * m_tileWidth,
                        m_tile.get() + std::size_t{line} * m_tileWidth, std::size_t{m_tileWidth} * 2);
        }
    }
    return true;
}

} // namespace pardovex
