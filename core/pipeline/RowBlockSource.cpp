// The row-block source: blocks of rows from the input's ReadRows on the job's thread, mapped
// and encoded by the workers.
#include "pipeline/Pipeline.h"

#include <algorithm>
#include <new>

Pipeline::TaskState Pipeline::MapBlockRows(Task& task, Scratch& scratch, std::uint32_t top)
{
    const std::size_t width = m_in.width;
    if (!Reserve(task.mapped, std::size_t{task.rows} * width))
        return TaskState::NoMemory;
    for (std::uint32_t r = 0; r < task.rows; ++r)
        m_mapper.MapRow(m_block.get() + std::size_t{task.firstRow - top + r} * width,
                        task.mapped.data() + std::size_t{r} * width, width);
    return Encode(task, scratch);
}

// Blocks of rows are read on this thread (inputs whose library allows one reader at a time),
// then mapped, encoded and written in order like strips.
ConvertStatus Pipeline::RunRowBlocks()
{
    for (std::uint32_t top = 0; top < m_height; top += m_blockRows) {
        if (m_progress.StopRequested())
            return ConvertStatus::Stopped;
        const std::uint32_t rowsHere = std::min(m_blockRows, m_height - top);
        if (!m_raster.ReadRows(top, rowsHere, m_block.get()))
            return m_raster.ReadFailure();
        ConvertStatus status = MapInOrder(
            top, rowsHere, [this, top](Task& task, Scratch& scratch) { return MapBlockRows(task, scratch, top); });
        if (status != ConvertStatus::Ok)
            return status;
    }
    return ConvertStatus::Ok;
}
