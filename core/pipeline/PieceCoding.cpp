/*
 * Turns a strip or tile of the input into samples, and mapped rows into the output's strips,
 * without using the job's own handles. Create has to succeed before Decode: it writes a tiny TIFF
 * carrying the input's coding, and Decode pushes the caller's bytes through a handle reading that
 * TIFF. A Decoder has one handle and one warnings target, so it serves one thread at a time.
 * EncodeStrips keeps nothing between calls: it fills the caller's memory file and notes where each
 * strip lies in it.
 */
#include "pipeline/PieceCoding.h"

#include "pipeline/LibtiffDeflate.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace pardovex {

bool Decoder::Create(const InputCoding& coding)
{
    const char* writeMode = coding.bigEndian ? "wb" : "wl";
    {
        // The writer lives in this block only, so its handle is closed before the same memory is
        // opened for reading.
        TiffPtr writer(OpenMemory(writeMode, m_file, m_reports));
        if (!writer)
            return false;
        TIFF* t = writer.get();
        BaselineTags tags;
        tags.width = coding.tiled ? coding.tileWidth : coding.width;
        // Strip 0 has the full height and strip 1 the shorter one: 1000 rows in strips of 300 give
        // 300 + 100 = 400 rows here.
        tags.length = coding.tiled ? coding.tileLength : coding.rowsPerStrip + coding.lastStripRows;
        tags.bitsPerSample = 16;
        tags.compression = coding.compression;
        tags.sampleFormat = coding.sampleFormat;
        bool ok = SetBaselineTags(t, tags);
        if (ok && coding.predictor != PREDICTOR_NONE)
            ok = TIFFSetField(t, TIFFTAG_PREDICTOR, coding.predictor);
        // The byte is never decoded, since Decode brings its own data.
        std::uint8_t dummy = 0;
        if (ok && coding.tiled) {
            ok = TIFFSetField(t, TIFFTAG_TILEWIDTH, coding.tileWidth) &&
                 TIFFSetField(t, TIFFTAG_TILELENGTH, coding.tileLength) && TIFFWriteRawTile(t, 0, &dummy, 1) == 1;
        } else if (ok) {
            ok = TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, coding.rowsPerStrip) &&
                 TIFFWriteRawStrip(t, 0, &dummy, 1) == 1 &&
                 (coding.lastStripRows == 0 || TIFFWriteRawStrip(t, 1, &dummy, 1) == 1);
        }
        if (!ok || !TIFFWriteDirectory(t))
            return false;
    }
    // Writing left the position further on, and the header is read from the start. The "m" keeps
    // the library from memory mapping.
    m_file.position = 0;
    m_tiff.reset(OpenMemory("rm", m_file, m_reports));
    m_deflateStrips =
        !coding.tiled && (coding.compression == COMPRESSION_DEFLATE || coding.compression == COMPRESSION_ADOBE_DEFLATE);
    m_rowBytes = std::size_t{coding.width} * 2;
    return m_tiff != nullptr;
}

bool Decoder::Decode(std::uint32_t piece, const std::uint8_t* raw, std::uint64_t rawSize, void* output,
                     std::size_t outputSize, std::vector<std::string>* warnings)
{
    m_reports.warnings = warnings;
    std::memset(output, 0, outputSize);
    // The two engines differ on damaged data (a strip holding more rows than it should loses
    // its last bytes to libdeflate): the plain path's is used.
    if (m_deflateStrips)
        TIFFSetField(m_tiff.get(), TIFFTAG_DEFLATE_SUBCODEC, InflateSubcodec(outputSize, m_rowBytes));
    // Nothing is written to the input bytes: bit reversal, the one change the call may
    // make, is refused for these inputs.
    int ok = TIFFReadFromUserBuffer(m_tiff.get(), piece, const_cast<std::uint8_t*>(raw), static_cast<tmsize_t>(rawSize),
                                    output, static_cast<tmsize_t>(outputSize));
    // The list is the caller's, so no pointer to it is kept after the call.
    m_reports.warnings = nullptr;
    return ok == 1;
}

bool EncodeStrips(const OutputCoding& coding, std::uint32_t firstRow, std::uint32_t rows, const std::uint8_t* mapped,
                  Encoded& encoded)
{
    encoded.file.Clear();
    encoded.offsets.clear();
    encoded.sizes.clear();
    Reports quiet;
    TiffPtr writer(OpenMemory("w", encoded.file, quiet));
    if (!writer)
        return false;
    TIFF* t = writer.get();
    BaselineTags tags;
    tags.width = coding.width;
    tags.length = EncodedImageRows(coding.height, firstRow, rows, coding.rowsPerStrip);
    tags.samplesPerPixel = coding.samplesPerPixel;
    tags.compression = coding.compression;
    tags.photometric = coding.photometric;
    bool ok = SetBaselineTags(t, tags) && TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, coding.rowsPerStrip);
    // Rows count from 0 within the piece, not from firstRow.
    for (std::uint32_t row = 0; ok && row < rows; ++row)
        ok = TIFFWriteScanline(t, const_cast<std::uint8_t*>(mapped + std::size_t{row} * coding.width), row, 0) >= 0;
    // The last strip may still be in the library's buffer; offsets and sizes hold only once it is
    // flushed.
    ok = ok && TIFFFlushData(t) && !encoded.file.failed;
    const std::uint64_t strips = PiecesFor(rows, coding.rowsPerStrip);
    for (std::uint32_t strip = 0; ok && strip < strips; ++strip) {
        encoded.offsets.push_back(TIFFGetStrileOffset(t, strip));
        encoded.sizes.push_back(TIFFGetStrileByteCount(t, strip));
        // Finish points into these bytes without checking, so a strip reaching past their end is
        // refused here.
        ok = encoded.offsets.back() + encoded.sizes.back() <= encoded.file.bytes.size();
    }
    return ok;
}

} // namespace pardovex
