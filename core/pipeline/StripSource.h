// The strip source: whole strips read and decoded by the workers themselves, in pieces of a
// whole number of strips, mapped, encoded and written in order; a piece a worker could not
// decode is read again the plain way.
#pragma once

#include "pipeline/PieceSource.h"
#include "pipeline/PipelineJob.h"

#include <cstdint>

namespace pardovex {

class StripSource : public PieceSource {
public:
    explicit StripSource(PipelineJob& job) : m_job(job), m_in(job.In()), m_out(job.Out()), m_height(job.Height()) {}

    ConvertStatus Run() override;

private:
    using Task = PipelineJob::Task;
    using TaskState = PipelineJob::TaskState;
    using Scratch = PipelineJob::Scratch;

    TaskState DecodeStrips(Task& task, Scratch& scratch);

    PipelineJob& m_job;
    const InputCoding& m_in;
    const OutputCoding& m_out;
    const std::uint32_t m_height;
};

} // namespace pardovex
