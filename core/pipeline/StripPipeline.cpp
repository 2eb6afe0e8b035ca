#include "pipeline/StripPipeline.h"

#include "pipeline/Pipeline.h"

#include <algorithm>
#include <new>

// The pipeline's set-up and what its sources share: the plan, the pool and the scheduler,
// each thread's decoder, and the encoding of mapped rows.

bool Pipeline::Prepare()
{
    PipelinePlan plan;
    if (m_input ? !PlanPipeline(m_input, m_output, plan)
                : !PlanRowBlocks(m_output, m_raster.Width(), m_raster.Height(), plan))
        return false;
    m_in = plan.in;
    m_out = plan.out;
    m_height = plan.out.height;
    m_tilesAcross = plan.tilesAcross;
    m_directInput = plan.directInput;
    m_deflateLevel = plan.deflateLevel;
    m_rowBlocks = plan.rowBlocks;

    if (m_input && !m_file.Open(TIFFFileno(m_input)))
        return false;
    m_pool = WorkerPool::Acquire();
    if (!m_pool)
        return false;
    // This thread works on pieces too when the output is compressed (see RunInOrder), and is
    // then one of the pool's processors' worth; otherwise it mostly writes.
    m_shape = ShapePipeline(plan, m_pool->Size() + (m_out.compression == COMPRESSION_NONE ? 1 : 0), m_pool->Size());
    // Tiles: the pieces in flight, and the tiles being decoded (and mapped) between them.
    m_tasks.resize(m_shape.inFlight +
                   (m_in.tiled ? (m_shape.mappedTileRow ? 2u : 1u) * std::size_t{m_tilesAcross} + 1 : 0));
    m_scheduler.reset(new (std::nothrow) InOrderScheduler(
        *m_pool, m_tasks.size(), [] { return std::unique_ptr<PieceScratch>(new (std::nothrow) Scratch); },
        [this] { return m_progress.StopRequested(); }));
    if (!m_scheduler)
        return false;

    if (m_in.tiled) {
        m_tileRow.reset(new (std::nothrow) std::int16_t[std::size_t{m_tilesAcross} * m_in.tileWidth * m_in.tileLength]);
        if (!m_tileRow)
            return false;
        if (m_shape.mappedTileRow) {
            m_mappedRow.reset(new (std::nothrow) std::uint8_t[std::size_t{m_in.width} * m_in.tileLength]);
            if (!m_mappedRow)
                return false;
        }
    }
    if (m_rowBlocks) {
        // A block fills every piece in flight once.
        m_blockRows = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(std::uint64_t{m_shape.rowsPerPiece} * m_shape.inFlight, m_height));
        m_block.reset(new (std::nothrow) std::int16_t[std::size_t{m_blockRows} * m_in.width]);
        if (!m_block)
            return false;
    }
    return true;
}

// Runs work on pieces [0, count) and write on each in order (InOrderScheduler), each piece
// in m_tasks[piece % window].
ConvertStatus Pipeline::RunInOrder(std::uint32_t count, unsigned window, unsigned workers, bool anyPiece, Work work,
                                   Write write, InOrderScheduler::Admit admit)
{
    ConvertStatus status = m_scheduler->Run(
        count, window, workers, anyPiece, m_scratch,
        [this, &work](std::uint32_t piece, std::size_t slot, PieceScratch& scratch) {
            Task& task = m_tasks[slot];
            task.state = work(piece, task, static_cast<Scratch&>(scratch));
        },
        [this, &write](std::uint32_t, std::size_t slot) { return write(m_tasks[slot]); }, std::move(admit));
    for (Task& task : m_tasks)
        task.state = TaskState::Idle;
    m_scratch = Scratch();
    return status;
}

Decoder* Pipeline::DecoderOf(Scratch& scratch)
{
    if (!scratch.decoder) {
        scratch.decoder.reset(new (std::nothrow) Decoder);
        if (scratch.decoder && !scratch.decoder->Create(m_in))
            scratch.decoder.reset();
    }
    return scratch.decoder.get();
}

Pipeline::TaskState Pipeline::Encode(Task& task, Scratch& scratch, const std::uint8_t* rows)
{
    if (m_out.compression == COMPRESSION_NONE)
        return TaskState::Done;
    bool ok;
    if (m_deflateLevel != 0) {
        if (!scratch.deflater)
            scratch.deflater.reset(new (std::nothrow) RowDeflater(m_deflateLevel));
        ok = scratch.deflater && scratch.deflater->Encode(task.rows, m_out.width, rows, task.encoded);
    } else {
        ok = EncodeStrips(m_out, task.firstRow, task.rows, rows, task.encoded);
    }
    if (ok)
        return TaskState::Done;
    return task.encoded.file.failed ? TaskState::NoMemory : TaskState::EncodeFailed;
}

ConvertStatus Pipeline::StatusOf(TaskState state)
{
    switch (state) {
    case TaskState::Done:
        return ConvertStatus::Ok;
    case TaskState::NoMemory:
        return ConvertStatus::OutOfMemory;
    default:
        return ConvertStatus::WriteFailed;
    }
}

std::optional<ConvertStatus> ConvertRowsInParallel(InputRaster& input, TIFF* output, const RowMapper& mapper,
                                                   ConversionProgress& progress)
{
    Pipeline pipeline(input, output, mapper, progress);
    if (!pipeline.Prepare())
        return std::nullopt;
    return pipeline.Run();
}
