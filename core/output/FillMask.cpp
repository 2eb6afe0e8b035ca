#include "output/FillMask.h"

#include "Reserve.h"
#include "mapping/FillBits.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>

namespace pardovex {

namespace {

// The level libtiff's Deflate codec writes by default.
constexpr int kMaskDeflateLevel = 6;

} // namespace

FillMask::FillMask(std::uint32_t width, std::uint32_t height, std::uint32_t rowsPerStrip)
    : m_width(width), m_height(height), m_rowsPerStrip(std::max<std::uint32_t>(1, std::min(rowsPerStrip, height))),
      m_rowBytes(MaskRowBytes(width))
{}

FillMask::~FillMask()
{
    if (m_compressor)
        libdeflate_free_compressor(m_compressor);
}

bool FillMask::Start()
{
    m_compressor = libdeflate_alloc_compressor(kMaskDeflateLevel);
    return m_compressor && Reserve(m_strip, m_rowBytes * m_rowsPerStrip);
}

bool FillMask::AddRows(const std::uint8_t* bits, std::uint32_t rows)
{
    for (std::uint32_t r = 0; r < rows && m_rowsAdded < m_height; ++r, ++m_rowsAdded) {
        std::memcpy(m_strip.data() + m_stripRows * m_rowBytes, bits + r * m_rowBytes, m_rowBytes);
        if (++m_stripRows == m_rowsPerStrip || m_rowsAdded + 1 == m_height) {
            if (!CompressStrip())
                return false;
        }
    }
    return true;
}

bool FillMask::CompressStrip()
{
    const std::size_t size = m_stripRows * m_rowBytes;
    const std::size_t start = m_compressed.size();
    const std::size_t bound = libdeflate_zlib_compress_bound(m_compressor, size);
    if (!Reserve(m_compressed, start + bound))
        return false;
    const std::size_t written = libdeflate_zlib_compress(m_compressor, m_strip.data(), size,
                                                         m_compressed.data() + start, bound);
    if (written == 0)
        return false;
    m_compressed.resize(start + written);
    try {
        m_ends.push_back(start + written);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_stripRows = 0;
    return true;
}

bool FillMask::WriteDirectory(TIFF* output) const
{
    if (m_rowsAdded != m_height || m_width == 0 || m_height == 0)
        return false;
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
