// The concurrent row source: for inputs that read rows on several threads at once
// (InputRaster::ReadsAtOnce, a mosaic of striped GeoTIFFs), each worker reads its piece's rows
// itself, maps and encodes them, and the pieces are written in order like strips; a piece a
// worker could not read is read again the plain way.
#pragma once

#include "pipeline/PieceSource.h"
#include "pipeline/PipelineJob.h"

#include <cstdint>

namespace pardovex {

class ConcurrentRowSource : public PieceSource {
public:
    explicit ConcurrentRowSource(PipelineJob& job) : m_job(job), m_height(job.Height()) {}

    ConvertStatus Run() override;

private:
    using Task = PipelineJob::Task;
    using TaskState = PipelineJob::TaskState;
    using Scratch = PipelineJob::Scratch;

    TaskState ReadPiece(Task& task, Scratch& scratch);

    PipelineJob& m_job;
    const std::uint32_t m_height;
};

} // namespace pardovex
