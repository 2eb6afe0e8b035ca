/*
 * Converts rows piece by piece, with the reading done by the workers as well. Run hands RunInOrder
 * two callbacks: one sets a task's row range and passes it to ReadPiece, which decodes into the
 * worker's scratch, maps into the task and encodes; the other gives the task to FinishStrips.
 */
#include "pipeline/ConcurrentRowSource.h"

#include <algorithm>

namespace pardovex {

ConcurrentRowSource::TaskState ConcurrentRowSource::ReadPiece(Task& task, Scratch& scratch)
{
    const std::size_t width = m_job.In().width;
    const std::size_t samples = std::size_t{task.rows} * width;
    // Both buffers are obtained before decoding, so a lack of memory is told apart from a failed
    // read.
    if (!Reserve(scratch.decoded, samples) || !m_job.ReserveRows(task))
        return TaskState::NoMemory;
    if (!m_job.Raster().ReadRowsAtOnce(task.firstRow, task.rows, scratch.decoded.data()))
        return TaskState::DecodeFailed;
    // Mapped with the fill mask's bits, as every source maps its rows.
    for (std::uint32_t r = 0; r < task.rows; ++r)
        m_job.MapTaskRow(task, r, scratch.decoded.data() + std::size_t{r} * width, 0, width);
    return m_job.Encode(task, scratch);
}

ConvertStatus ConcurrentRowSource::Run()
{
    const PipelineShape& shape = m_job.Shape();
    const std::uint32_t rowsPerPiece = shape.rowsPerPiece;
    const OutputCoding& out = m_job.Out();
    return m_job.RunInOrder(
        static_cast<std::uint32_t>(PiecesFor(m_height, rowsPerPiece)), shape.inFlight, shape.workers,
        out.compression != COMPRESSION_NONE,
        [this, rowsPerPiece](std::uint32_t piece, Task& task, Scratch& scratch) {
            task.firstRow = piece * rowsPerPiece;
            // The last piece may be short: with 100 rows in pieces of 32, piece 3 starts at row 96
            // and has min(32, 4) = 4 rows.
            task.rows = std::min(rowsPerPiece, m_height - task.firstRow);
            return ReadPiece(task, scratch);
        },
        [this](Task& task) { return m_job.FinishStrips(task); });
}

} // namespace pardovex
