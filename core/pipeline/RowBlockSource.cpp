/*
 * Converts the image block by block: Run fills one block of samples on the calling thread, then
 * RunInOrder has the workers map and encode pieces of it. Prepare sizes and allocates that block,
 * so it must succeed before Run. The workers only read the block, and the next ReadRows overwrites
 * it only after RunInOrder has returned.
 */
#include "pipeline/RowBlockSource.h"

#include <algorithm>
#include <new>

namespace pardovex {

bool RowBlockSource::Prepare()
{
    const PipelineShape& shape = m_job.Shape();
    // A block fills every piece in flight once.
    m_blockRows = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t{shape.rowsPerPiece} * shape.inFlight, m_height));
    // With 16 rows a piece and 8 pieces in flight a block has 128 rows, or 100 if the image has no
    // more. Lack of memory gives null here, not an exception.
    m_block.reset(new (std::nothrow) std::int16_t[std::size_t{m_blockRows} * m_in.width]);
    return m_block != nullptr;
}

ConvertStatus RowBlockSource::Run()
{
    InputRaster& raster = m_job.Raster();
    for (std::uint32_t top = 0; top < m_height; top += m_blockRows) {
        if (m_job.Progress().StopRequested())
            return ConvertStatus::Stopped;
        const std::uint32_t rowsHere = std::min(m_blockRows, m_height - top);
        if (!raster.ReadRows(top, rowsHere, m_block.get()))
            return raster.ReadFailure();
        ConvertStatus status = MapInOrder(
            top, rowsHere, [this, top](Task& task, Scratch& scratch) { return MapBlockRows(task, scratch, top); });
        if (status != ConvertStatus::Ok)
            return status;
    }
    return ConvertStatus::Ok;
}

// The rows [top, top + rows), held in memory, mapped (by map) and encoded in pieces by the
// workers and written in order.
ConvertStatus RowBlockSource::MapInOrder(std::uint32_t top, std::uint32_t rows,
                                         const std::function<TaskState(Task&, Scratch&)>& map)
{
    const PipelineShape& shape = m_job.Shape();
    const std::uint32_t rowsPerPiece = shape.rowsPerPiece;
    return m_job.RunInOrder(
        static_cast<std::uint32_t>(PiecesFor(rows, rowsPerPiece)), shape.inFlight, shape.workers,
        m_job.Out().compression != COMPRESSION_NONE,
        [&map, top, rowsPerPiece, rows](std::uint32_t piece, Task& task, Scratch& scratch) {
            // Pieces are numbered from the block's top: with 16 rows a piece, piece 2 of the block
            // at row 128 starts at image row 160.
            task.firstRow = top + piece * rowsPerPiece;
            task.rows = std::min(rowsPerPiece, rows - piece * rowsPerPiece);
            return map(task, scratch);
        },
        [this](Task& task) { return m_job.FinishMapped(task); });
}

RowBlockSource::TaskState RowBlockSource::MapBlockRows(Task& task, Scratch& scratch, std::uint32_t top)
{
    const std::size_t width = m_in.width;
    if (!m_job.ReserveRows(task))
        return TaskState::NoMemory;
    // firstRow counts from the image's top and the block's samples from row top, hence the
    // subtraction.
    for (std::uint32_t r = 0; r < task.rows; ++r)
        m_job.MapTaskRow(task, r, m_block.get() + std::size_t{task.firstRow - top + r} * width, 0, width);
    return m_job.Encode(task, scratch);
}

} // namespace pardovex
