#include "pipeline/ConcurrentRowSource.h"

#include <algorithm>

namespace pardovex {

ConcurrentRowSource::TaskState ConcurrentRowSource::ReadPiece(Task& task, Scratch& scratch)
{
    const std::size_t width = m_job.In().width;
    const std::size_t samples = std::size_t{task.rows} * width;
    if (!Reserve(scratch.decoded, samples) || !Reserve(task.mapped, samples))
        return TaskState::NoMemory;
    if (!m_job.Raster().ReadRowsAtOnce(task.firstRow, task.rows, scratch.decoded.data()))
        return TaskState::DecodeFailed;
    for (std::uint32_t r = 0; r < task.rows; ++r)
        m_job.Mapper().MapRow(scratch.decoded.data() + std::size_t{r} * width,
                              task.mapped.data() + std::size_t{r} * width, width);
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
            task.rows = std::min(rowsPerPiece, m_height - task.firstRow);
            return ReadPiece(task, scratch);
        },
        [this, &out](Task& task) {
            std::uint32_t stepsLeft = task.rows;
            if (task.state == TaskState::DecodeFailed) {
                if (ConvertStatus read = m_job.PlainRows(task); read != ConvertStatus::Ok)
                    return read;
                stepsLeft = 0;
                task.state = m_job.Encode(task, m_job.OwnScratch());
            }
            if (task.state != TaskState::Done)
                return PipelineJob::StatusOf(task.state);
            ConvertStatus status = m_job.Finish(task, task.firstRow / out.rowsPerStrip);
            if (status == ConvertStatus::Ok)
                m_job.Steps(stepsLeft);
            return status;
        });
}

} // namespace pardovex
