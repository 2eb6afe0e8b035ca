/*
 * Builds a 1-bit mask as Deflate strips in memory and writes them as a TIFF directory of their
 * own. Rows arrive either as bits through AddRows, which gathers them into strips for the
 * MaskCoder, or as strips a MaskCoder has already encoded, through AddEncoded. Both end in Append,
 * which keeps the strips back to back in m_compressed with their ends in m_ends. Start must
 * succeed before AddRows, and WriteDirectory refuses until the rows added equal the height.
 */
#include "output/FillMask.h"

#include "Reserve.h"
#include "mapping/FillBits.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>

namespace pardovex {

namespace {

// The fastest: a mask is long runs of the same bits, which every level finds.
constexpr int kMaskDeflateLevel = 1;

} // namespace

MaskCoder::~MaskCoder()
{
    // The compressor is allocated by the first Encode, so a coder that was never used has none.
    if (m_compressor)
        libdeflate_free_compressor(m_compressor);
}

bool MaskCoder::Encode(const std::uint8_t* bits, std::uint32_t rows, std::size_t rowBytes, std::uint32_t rowsPerStrip,
                       EncodedMask& encoded)
{
    if (!m_compressor)
        m_compressor = libdeflate_alloc_compressor(kMaskDeflateLevel);
    if (!m_compressor)
        return false;
    encoded.ends.clear();
    // Stays false until the last strip is done, so that AddEncoded refuses a result that failed
    // halfway.
    encoded.valid = false;
    std::size_t used = 0;
    // 70 rows in strips of 32 give strips of 32, 32 and 6 rows. rowsPerStrip must be at least 1
    // for the loop to advance.
    for (std::uint32_t row = 0; row < rows; row += rowsPerStrip)
        if (!EncodeStrip(bits + row * rowBytes, std::min(rowsPerStrip, rows - row) * rowBytes, encoded, used))
            return false;
    encoded.valid = true;
    return true;
}

bool MaskCoder::EncodeStrip(const std::uint8_t* bits, std::size_t size, EncodedMask& encoded, std::size_t& used)
{
    // The size is compared first, so a short last strip is not taken for a full one that begins
    // with the same bits.
    const bool again = m_lastStrip.size() == size && std::memcmp(m_lastStrip.data(), bits, size) == 0;
    if (!again) {
        const std::size_t bound = libdeflate_zlib_compress_bound(m_compressor, size);
        if (!Reserve(m_lastBytes, bound) || !Reserve(m_lastStrip, size))
            return false;
        const std::size_t written = libdeflate_zlib_compress(m_compressor, bits, size, m_lastBytes.data(), bound);
        if (written == 0)
            return false;
        // Both sizes are made exact: this one is the number of bytes copied out below, and that of
        // m_lastStrip is part of the next comparison.
        m_lastBytes.resize(written);
        m_lastStrip.resize(size);
        std::memcpy(m_lastStrip.data(), bits, size);
    }
    // used, not the vector's size, says where the next strip goes: Encode does not clear bytes
    // when encoded is used again, so only ends tells which bytes count.
    if (!Reserve(encoded.bytes, used + m_lastBytes.size()))
        return false;
    std::memcpy(encoded.bytes.data() + used, m_lastBytes.data(), m_lastBytes.size());
    used += m_lastBytes.size();
    try {
        encoded.ends.push_back(used);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Rows per strip are held between 1 and the height: a height of 100 with 4,294,967,295 rows per
// strip gives one strip of 100.
FillMask::FillMask(std::uint32_t width, std::uint32_t height, std::uint32_t rowsPerStrip)
    : m_width(width), m_height(height), m_rowsPerStrip(std::max<std::uint32_t>(1, std::min(rowsPerStrip, height))),
      m_rowBytes(MaskRowBytes(width))
{}

FillMask::~FillMask() = default;

bool FillMask::Start()
{
    return Reserve(m_strip, m_rowBytes * m_rowsPerStrip);
}

bool FillMask::AddRows(const std::uint8_t* bits, std::uint32_t rows)
{
    // Rows beyond the height are ignored.
    for (std::uint32_t r = 0; r < rows && m_rowsAdded < m_height; ++r, ++m_rowsAdded) {
        std::memcpy(m_strip.data() + m_stripRows * m_rowBytes, bits + r * m_rowBytes, m_rowBytes);
        // The last row closes its strip even when that is not full. The + 1 is there because the
        // loop counts the row only after its body: with 70 rows in strips of 32, strips close
        // after rows 31, 63 and 69.
        if (++m_stripRows == m_rowsPerStrip || m_rowsAdded + 1 == m_height) {
            // At most one strip is passed, so m_encoded has a single end, which is also its size
            // in bytes.
            if (!m_coder.Encode(m_strip.data(), m_stripRows, m_rowBytes, m_rowsPerStrip, m_encoded) ||
                !Append(m_encoded.bytes.data(), m_encoded.ends.back()))
                return false;
            m_stripRows = 0;
        }
    }
    return true;
}

bool FillMask::AddEncoded(const EncodedMask& encoded, std::uint32_t rows)
{
    // Rows still waiting in m_strip come before these, and appending now would put the strips out
    // of order.
    if (!encoded.valid || m_stripRows != 0)
        return false;
    std::size_t start = 0;
    for (std::size_t end : encoded.ends) {
        if (!Append(encoded.bytes.data() + start, end - start))
            return false;
        start = end;
    }
    // The caller's count is taken as given; it must be the number of rows that were encoded.
    m_rowsAdded += rows;
    return true;
}

bool FillMask::Append(const std::uint8_t* bytes, std::size_t size)
{
    const std::size_t start = m_compressed.size();
    if (!Reserve(m_compressed, start + size))
        return false;
    std::memcpy(m_compressed.data() + start, bytes, size);
    try {
        m_ends.push_back(start + size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The tags go to the handle's current directory, so the image's must already have been written.
bool FillMask::WriteDirectory(TIFF* output) const
{
    if (m_rowsAdded != m_height || m_width == 0 || m_height == 0)
        return false;
    // The compression is set before the predictor, because libtiff knows the predictor tag only
    // once a codec that uses it is chosen.
    const bool tagged =
        TIFFSetField(output, TIFFTAG_SUBFILETYPE, FILETYPE_MASK) && TIFFSetField(output, TIFFTAG_IMAGEWIDTH, m_width) &&
        TIFFSetField(output, TIFFTAG_IMAGELENGTH, m_height) && TIFFSetField(output, TIFFTAG_BITSPERSAMPLE, 1) &&
        TIFFSetField(output, TIFFTAG_SAMPLESPERPIXEL, 1) &&
        TIFFSetField(output, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) &&
        TIFFSetField(output, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MASK) &&
        TIFFSetField(output, TIFFTAG_ROWSPERSTRIP, m_rowsPerStrip) &&
        TIFFSetField(output, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
        TIFFSetField(output, TIFFTAG_PREDICTOR, PREDICTOR_NONE) &&
        TIFFSetField(output, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    if (!tagged)
        return false;
    std::uint64_t start = 0;
    for (std::size_t strip = 0; strip < m_ends.size(); ++strip) {
        // The ends are cumulative: ends of 40 and 95 mean strips of 40 and 55 bytes.
        const tmsize_t size = static_cast<tmsize_t>(m_ends[strip] - start);
        // The library's raw write takes the bytes as they are; it only reads them.
        if (TIFFWriteRawStrip(output, static_cast<std::uint32_t>(strip),
                              const_cast<std::uint8_t*>(m_compressed.data() + start), size) != size)
            return false;
        start = m_ends[strip];
    }
    return TIFFWriteDirectory(output) == 1;
}

} // namespace pardovex
