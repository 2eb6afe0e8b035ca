// The tile-row source: the tiles of each tile row decoded by the workers, and its rows mapped
// and encoded like strips, in one round for the image; a tile row one of whose tiles a worker
// could not decode goes to the plain path, and the rounds go on after it.
#pragma once

#include "pipeline/PieceSource.h"
#include "pipeline/PipelineJob.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace pardovex {

class TileRowSource : public PieceSource {
public:
    explicit TileRowSource(PipelineJob& job)
        : m_job(job), m_in(job.In()), m_out(job.Out()), m_height(job.Height()), m_tilesAcross(job.Plan().tilesAcross)
    {}

    // The tiles being decoded (and mapped) between the pieces in flight.
    std::size_t ExtraSlots() const override;
    bool Prepare() override;
    ConvertStatus Run() override;

private:
    using Task = PipelineJob::Task;
    using TaskState = PipelineJob::TaskState;
    using Scratch = PipelineJob::Scratch;

    ConvertStatus RunTileRows(std::uint32_t first, std::uint32_t& failedRow);
    TaskState MapTileRows(Task& task, const std::int16_t* tileRow);
    TaskState TakeMappedRows(Task& task, Scratch& scratch, const std::uint8_t* rows);

    PipelineJob& m_job;
    const InputCoding& m_in;
    const OutputCoding& m_out;
    const std::uint32_t m_height;
    const std::uint32_t m_tilesAcross;

    std::unique_ptr<std::int16_t[]> m_tileRow;   // the tile row held, one tile after the other
    std::unique_ptr<std::uint8_t[]> m_mappedRow; // where the memory allows: its rows mapped
    std::unique_ptr<std::uint8_t[]> m_maskRow;   // and their fill mask's bits, when the job writes one
};

} // namespace pardovex
