/*
 * Reads the rows of a striped 16-bit TIFF without libtiff's own decoding. For checks the layout
 * once and returns an object only when every later step can handle it; ReadRows then cuts a row
 * range at strip boundaries and calls ReadStrip for each part. ReadStrip either reads the rows
 * straight from the file or decodes the whole strip and points into the result. Whatever changes
 * from strip to strip lives in the caller's StripScratch, so each thread needs its own.
 */
#include "mosaic/TiffStrips.h"

#include "Reserve.h"
#include "input/ImageParameters.h"
#include "pipeline/LibtiffDeflate.h"
#include "pipeline/PipelinePlan.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace pardovex {

namespace {

// Decides whether a decoder made for one input can serve another, so a field that affects decoding
// has to be compared here.
bool SameCoding(const InputCoding& a, const InputCoding& b)
{
    return a.width == b.width && a.compression == b.compression && a.predictor == b.predictor &&
           a.sampleFormat == b.sampleFormat && a.bigEndian == b.bigEndian && a.tiled == b.tiled &&
           a.rowsPerStrip == b.rowsPerStrip && a.lastStripRows == b.lastStripRows;
}

} // namespace

std::unique_ptr<TiffStrips> TiffStrips::For(TIFF* tiff)
{
    if (!tiff || TIFFIsTiled(tiff))
        return nullptr;
    const ImageParameters image = ReadImageParameters(tiff);
    InputCoding coding;
    coding.width = image.width;
    coding.compression = image.compression;
    coding.sampleFormat = image.sampleFormat;
    coding.bigEndian = TIFFIsBigEndian(tiff) != 0;
    const bool deflate = coding.compression == COMPRESSION_DEFLATE || coding.compression == COMPRESSION_ADOBE_DEFLATE;
    if (!(coding.compression == COMPRESSION_NONE || coding.compression == COMPRESSION_LZW ||
          (deflate && DeflateInternalsKnown())))
        return nullptr;
    // In libtiff the predictor tag belongs to the LZW and Deflate codecs, so it is asked for only
    // when there is one.
    if (coding.compression != COMPRESSION_NONE)
        TIFFGetFieldDefaulted(tiff, TIFFTAG_PREDICTOR, &coding.predictor);
    std::uint16_t fillOrder = FILLORDER_MSB2LSB, planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_FILLORDER, &fillOrder);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    if (!image.hasRowsPerStrip || image.height == 0 || image.width == 0 || fillOrder != FILLORDER_MSB2LSB ||
        planar != PLANARCONFIG_CONTIG ||
        (coding.predictor != PREDICTOR_NONE && coding.predictor != PREDICTOR_HORIZONTAL))
        return nullptr;
    // A file may declare more rows per strip than it has rows. A height of 100 with 32 rows per
    // strip leaves a last strip of 4 rows; 0 means that the last strip is a full one.
    coding.rowsPerStrip = std::min(image.rowsPerStrip, image.height);
    coding.lastStripRows = image.height % coding.rowsPerStrip;
    // A row must take exactly two bytes per column, which the sample arithmetic in ReadStrip
    // relies on. The strip size is computed in 64 bits so that it cannot wrap before the
    // comparison.
    if (static_cast<std::uint64_t>(TIFFScanlineSize64(tiff)) != std::uint64_t{coding.width} * 2 ||
        std::uint64_t{coding.rowsPerStrip} * coding.width * 2 > kPipelineMemory.largestPiece)
        return nullptr;
    std::unique_ptr<TiffStrips> strips(new (std::nothrow) TiffStrips(tiff));
    if (!strips || !strips->m_file.Open(TIFFFileno(tiff)))
        return nullptr;
    strips->m_coding = coding;
    strips->m_height = image.height;
    // Uncompressed big-endian samples still need their bytes swapped, so they go through the
    // decoder.
    strips->m_direct = coding.compression == COMPRESSION_NONE && !coding.bigEndian;
    return strips;
}

std::size_t TiffStrips::ScratchBytes() const
{
    const std::size_t strip = std::size_t{m_coding.rowsPerStrip} * m_coding.width * 2;
    // For 4,800 columns and 8 rows per strip, a strip is 76,800 bytes: that much when direct, else
    // 230,400 plus the decoder's own memory.
    return m_direct ? strip : 3 * strip + kPipelineMemory.deflateDecoder;
}

// The rows asked for must lie within the one strip, as ReadRows ensures. samples points into
// scratch and holds only until scratch is used again.
bool TiffStrips::ReadStrip(std::uint32_t strip, std::uint32_t fromRow, std::uint32_t rows, StripScratch& scratch,
                           const std::int16_t*& samples) const
{
    const std::uint64_t rowBytes = std::uint64_t{m_coding.width} * 2;
    const std::uint32_t stripTop = strip * m_coding.rowsPerStrip;
    // The last strip may be short: with 100 rows in strips of 32, strip 3 starts at row 96 and has
    // 4.
    const std::uint32_t stripRows = std::min(m_coding.rowsPerStrip, m_height - stripTop);
    const std::uint64_t size = TIFFGetStrileByteCount(m_tiff, strip);
    if (m_direct) {
        // Only the rows asked for; a short strip is one the plain reader then fails on.
        if (size < stripRows * rowBytes)
            return false;
        const std::uint64_t offset = TIFFGetStrileOffset(m_tiff, strip) + (fromRow - stripTop) * rowBytes;
        if (!m_file.Read(offset, rows * rowBytes, scratch.raw))
            return false;
        // The buffer is aligned for samples, wherever the rows start in the file.
        samples = reinterpret_cast<const std::int16_t*>(scratch.raw.data());
        return true;
    }
    // The decoder is kept from strip to strip, and from input to input when their coding is the
    // same. One that fails to be created is dropped, so that it is never matched with the coding
    // of the decoder before it.
    if (!scratch.decoder || !SameCoding(scratch.decoderCoding, m_coding)) {
        scratch.decoder.reset(new (std::nothrow) Decoder);
        if (!scratch.decoder || !scratch.decoder->Create(m_coding)) {
            scratch.decoder.reset();
            return false;
        }
        scratch.decoderCoding = m_coding;
    }
    std::uint64_t read = 0;
    // A compressed strip is decoded from its start, whichever rows are wanted. The decoder is told
    // with 1 that this is the short last strip, and with 0 that it is a full one.
    if (!Reserve(scratch.decoded, std::size_t{m_coding.rowsPerStrip} * m_coding.width) ||
        !m_file.Piece(m_tiff, strip, scratch.raw, read) ||
        !scratch.decoder->Decode(stripRows < m_coding.rowsPerStrip ? 1 : 0, scratch.raw.data(), read,
                                 scratch.decoded.data(), std::size_t{stripRows} * rowBytes, nullptr))
        return false;
    // Skips the rows above the first one wanted: for row 70 in a strip that starts at row 64, six
    // rows of samples.
    samples = scratch.decoded.data() + std::size_t{fromRow - stripTop} * m_coding.width;
    return true;
}

} // namespace pardovex
