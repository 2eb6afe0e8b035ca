// The row-block source: blocks of rows read through the input's ReadRows on the job's thread
// (inputs whose library allows one reader at a time), then mapped, encoded and written in
// order like strips.
#pragma once

#include "pipeline/PieceSource.h"
#include "pipeline/PipelineJob.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace pardovex {

class RowBlockSource : public PieceSource {
public:
    explicit RowBlockSource(PipelineJob& job) : m_job(job), m_in(job.In()), m_height(job.Height()) {}

    bool Prepare() override;
    ConvertStatus Run() override;

private:
    using Task = PipelineJob::Task;
    using TaskState = PipelineJob::TaskState;
    using Scratch = PipelineJob::Scratch;

    ConvertStatus MapInOrder(std::uint32_t top, std::uint32_t rows,
                             const std::function<TaskState(Task&, Scratch&)>& map);
    TaskState MapBlockRows(Task& task, Scratch& scratch, std::uint32_t top);

    PipelineJob& m_job;
    const InputCoding& m_in;
    const std::uint32_t m_height;

    std::unique_ptr<std::int16_t[]> m_block; // the rows read, one after the other
    std::uint32_t m_blockRows = 0;
};

} // namespace pardovex
