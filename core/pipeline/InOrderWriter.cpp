// The in-order writer: each finished piece's strips written as they stand, the bar stepped for
// its rows, and the plain path for a piece the workers could not decode.
#include "pipeline/Pipeline.h"

#include <algorithm>
#include <new>

// Writes a finished piece's strips, in order, and passes on its codec's warnings.
ConvertStatus Pipeline::Finish(Task& task, std::size_t firstStrip)
{
    for (const std::string& warning : task.warnings) {
        std::string::size_type split = warning.find('\n');
        TIFFWarning(warning.substr(0, split).c_str(), "%s", warning.c_str() + split + 1);
    }
    task.warnings.clear();
    const std::uint64_t strips = PiecesFor(task.rows, m_out.rowsPerStrip);
    for (std::uint32_t s = 0; s < strips; ++s) {
        std::uint32_t strip = static_cast<std::uint32_t>(firstStrip + s);
        tmsize_t written;
        if (m_out.compression == COMPRESSION_NONE) {
            std::uint32_t row = s * m_out.rowsPerStrip;
            std::uint32_t rows = std::min(m_out.rowsPerStrip, task.rows - row);
            tmsize_t size = static_cast<tmsize_t>(std::size_t{rows} * m_out.width);
            written = TIFFWriteRawStrip(m_output, strip, task.mapped.data() + std::size_t{row} * m_out.width, size);
            if (written != size)
                return ConvertStatus::WriteFailed;
        } else {
            tmsize_t size = static_cast<tmsize_t>(task.encoded.sizes[s]);
            written =
                TIFFWriteRawStrip(m_output, strip, task.encoded.file.bytes.data() + task.encoded.offsets[s], size);
            if (written != size)
                return ConvertStatus::WriteFailed;
        }
    }
    return ConvertStatus::Ok;
}

// Writes a piece whose rows were mapped from memory, and steps the bar for them.
ConvertStatus Pipeline::FinishMapped(Task& task)
{
    if (task.state != TaskState::Done)
        return StatusOf(task.state);
    ConvertStatus status = Finish(task, task.firstRow / m_out.rowsPerStrip);
    if (status == ConvertStatus::Ok)
        Steps(task.rows);
    return status;
}

void Pipeline::Steps(std::uint32_t rows)
{
    for (std::uint32_t r = 0; r < rows; ++r)
        m_progress.Row();
}

// The rows of a piece the way the plain row loop reads them, stepping the bar as it does; the
// mapped rows are then written like any other piece's.
ConvertStatus Pipeline::PlainRows(Task& task)
{
    if (!m_plainRow) {
        m_plainRow.reset(new (std::nothrow) std::int16_t[m_in.width]);
        if (!m_plainRow)
            return ConvertStatus::OutOfMemory;
    }
    if (!Reserve(task.mapped, std::size_t{task.rows} * m_in.width))
        return ConvertStatus::OutOfMemory;
    for (std::uint32_t r = 0; r < task.rows; ++r) {
        if (m_progress.StopRequested())
            return ConvertStatus::Stopped;
        if (!m_raster.ReadRows(task.firstRow + r, 1, m_plainRow.get()))
            return m_raster.ReadFailure();
        m_mapper.MapRow(m_plainRow.get(), task.mapped.data() + std::size_t{r} * m_in.width, m_in.width);
        m_progress.Row();
    }
    return ConvertStatus::Ok;
}

// The rows [top, top + rows), held in memory, mapped (by map) and encoded in pieces by the
// workers and written in order.
ConvertStatus Pipeline::MapInOrder(std::uint32_t top, std::uint32_t rows,
                                   const std::function<TaskState(Task&, Scratch&)>& map)
{
    const std::uint32_t rowsPerPiece = m_shape.rowsPerPiece;
    return RunInOrder(
        static_cast<std::uint32_t>(PiecesFor(rows, rowsPerPiece)), m_shape.inFlight, m_shape.workers,
        m_out.compression != COMPRESSION_NONE,
        [&map, top, rowsPerPiece, rows](std::uint32_t piece, Task& task, Scratch& scratch) {
            task.firstRow = top + piece * rowsPerPiece;
            task.rows = std::min(rowsPerPiece, rows - piece * rowsPerPiece);
            return map(task, scratch);
        },
        [this](Task& task) { return FinishMapped(task); });
}
