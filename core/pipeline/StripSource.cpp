/*
 * Converts an image stored in strips: Run cuts it into pieces, and for each one a worker runs
 * DecodeStrips, which reads, maps and encodes the piece's strips. Uncompressed input that needs no
 * conversion is mapped straight from the bytes read; other input goes through the thread's
 * decoder, one strip at a time. Buffers and decoder belong to the worker's Scratch, the results to
 * the Task, and FinishStrips takes the pieces in order.
 */
#include "pipeline/StripSource.h"

#include <algorithm>

namespace pardovex {

StripSource::TaskState StripSource::DecodeStrips(Task& task, Scratch& scratch)
{
    const std::size_t width = m_in.width;
    // Lack of memory is reported as a failed decode here, so that the piece is read again the
    // plain way and the job goes on.
    if (!m_job.ReserveRows(task))
        return TaskState::DecodeFailed;
    // Exact, since a piece starts on a strip's first row.
    const std::uint32_t firstStrip = task.firstRow / m_in.rowsPerStrip;
    const std::uint64_t strips = PiecesFor(task.rows, m_in.rowsPerStrip);
    const std::uint64_t rowBytes = std::uint64_t{m_in.width} * 2;
    TIFF* input = m_job.Input();
    InputFile& file = m_job.File();

    if (m_job.Plan().directInput) {
        for (std::uint32_t s = 0; s < strips;) {
            const std::uint32_t strip = firstStrip + s;
            const std::uint32_t row = task.firstRow + s * m_in.rowsPerStrip;
            const std::uint64_t offset = TIFFGetStrileOffset(input, strip);
            std::uint64_t size = TIFFGetStrileByteCount(input, strip);
            std::uint32_t rows = std::min(m_in.rowsPerStrip, m_height - row);
            // A short strip: the plain path reads the rows it holds and then fails.
            if (size < rows * rowBytes)
                return TaskState::DecodeFailed;
            // Strips of exactly their rows' bytes that follow each other in the file are read
            // in one call.
            std::uint32_t group = 1;
            // A strip with spare bytes at its end is read alone, as the next strip's rows would
            // not follow its own in the buffer. With strips of 8,000 bytes, 8 are joined: 64,000
            // bytes are within readChunk's 65,536, and a ninth would pass it. A single strip
            // larger than readChunk is still read whole.
            while (size == rows * rowBytes && s + group < strips) {
                const std::uint32_t more = std::min(m_in.rowsPerStrip, m_height - (row + rows));
                if (TIFFGetStrileOffset(input, strip + group) != offset + size ||
                    TIFFGetStrileByteCount(input, strip + group) != more * rowBytes ||
                    size + more * rowBytes > kPipelineMemory.readChunk)
                    break;
                size += more * rowBytes;
                rows += more;
                ++group;
            }
            if (!file.Read(offset, size, scratch.raw))
                return TaskState::DecodeFailed;
            // The buffer is aligned for samples, wherever the strips start in the file.
            const auto* samples = reinterpret_cast<const std::int16_t*>(scratch.raw.data());
            for (std::uint32_t line = 0; line < rows; ++line)
                m_job.MapTaskRow(task, row - task.firstRow + line, samples + std::size_t{line} * width, 0, width);
            s += group;
        }
        return m_job.Encode(task, scratch);
    }

    if (!Reserve(scratch.decoded, std::size_t{m_in.rowsPerStrip} * width))
        return TaskState::DecodeFailed;
    Decoder* decoder = m_job.DecoderOf(scratch);
    if (!decoder)
        return TaskState::DecodeFailed;
    for (std::uint32_t s = 0; s < strips; ++s) {
        std::uint32_t strip = firstStrip + s;
        std::uint32_t row = strip * m_in.rowsPerStrip;
        std::uint32_t rows = std::min(m_in.rowsPerStrip, m_height - row);
        std::uint64_t size = 0;
        // Only the image's last strip can be short: with 100 rows and 16 a strip, strip 6 holds 4
        // rows and gets 1 here, the others 0.
        std::uint32_t piece = rows < m_in.rowsPerStrip ? 1 : 0;
        if (!file.Piece(input, strip, scratch.raw, size) ||
            !decoder->Decode(piece, scratch.raw.data(), size, scratch.decoded.data(), std::size_t{rows} * width * 2,
                             &task.warnings))
            return TaskState::DecodeFailed;
        // The next strip overwrites the decoded samples, so these rows are mapped first. The row
        // passed counts from the piece's first row, not the image's.
        for (std::uint32_t line = 0; line < rows; ++line)
            m_job.MapTaskRow(task, row - task.firstRow + line, scratch.decoded.data() + std::size_t{line} * width, 0,
                             width);
    }
    return m_job.Encode(task, scratch);
}

ConvertStatus StripSource::Run()
{
    const PipelineShape& shape = m_job.Shape();
    const std::uint32_t rowsPerPiece = shape.rowsPerPiece;
    return m_job.RunInOrder(
        static_cast<std::uint32_t>(PiecesFor(m_height, rowsPerPiece)), shape.inFlight, shape.workers,
        m_out.compression != COMPRESSION_NONE,
        [this, rowsPerPiece](std::uint32_t piece, Task& task, Scratch& scratch) {
            // With 100 rows and 48 a piece, the pieces start at rows 0, 48 and 96, and the last
            // has 4 rows.
            task.firstRow = piece * rowsPerPiece;
            task.rows = std::min(rowsPerPiece, m_height - task.firstRow);
            return DecodeStrips(task, scratch);
        },
        [this](Task& task) { return m_job.FinishStrips(task); });
}

} // namespace pardovex
