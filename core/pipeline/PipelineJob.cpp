/*
 * Takes a job's pieces from planning to the output file, with the encoding done by whichever
 * thread has the piece. Prepare comes first, then StartScheduler, then RunInOrder, whose work and
 * write functions come from the source. A task's state links the two sides: work sets it, and
 * FinishStrips or FinishMapped reads it to write the strips, fall back to the plain path or return
 * a failure. Codecs stay in each thread's scratch and are made on first use, while the output's
 * strips are written in Finish alone.
 */
#include "pipeline/PipelineJob.h"

#include "mapping/FillBits.h"

#include <algorithm>
#include <new>

namespace pardovex {

bool PipelineJob::Prepare()
{
    // Without a TIFF handle there are no strips or tiles to plan from, so only the raster's size
    // and the output's coding count.
    if (m_input ? !PlanPipeline(m_input, m_output, m_plan)
                : !PlanRowBlocks(m_output, m_raster.Width(), m_raster.Height(), m_plan))
        return false;
    // Tiles of a width that does not fill whole bytes would share the mask's bytes between
    // the workers mapping them.
    if (m_mask && m_plan.in.tiled && m_plan.in.tileWidth % 8 != 0)
        return false;
    if (m_input && !m_file.Open(TIFFFileno(m_input)))
        return false;
    // Taken last, so that a layout refused above never acquires the pool.
    m_pool = WorkerPool::Acquire();
    if (!m_pool)
        return false;
    // This thread works on pieces too when the output is compressed (see RunInOrder), and is
    // then one of the pool's processors' worth; otherwise it mostly writes.
    m_shape =
        ShapePipeline(m_plan, m_pool->Size() + (m_plan.out.compression == COMPRESSION_NONE ? 1 : 0), m_pool->Size());
    return true;
}

bool PipelineJob::StartScheduler(std::size_t extraSlots)
{
    // Sized before the scheduler is made: its slots are indexes into this vector, one task for
    // each.
    m_tasks.resize(m_shape.inFlight + extraSlots);
    m_scheduler.reset(new (std::nothrow) InOrderScheduler(
        *m_pool, m_tasks.size(), [] { return std::unique_ptr<PieceScratch>(new (std::nothrow) Scratch); },
        [this] { return m_progress.StopRequested(); }));
    return m_scheduler != nullptr;
}

ConvertStatus PipelineJob::RunInOrder(std::uint32_t count, unsigned window, unsigned workers, bool anyPiece, Work work,
                                      Write write, InOrderScheduler::Admit admit)
{
    ConvertStatus status = m_scheduler->Run(
        count, window, workers, anyPiece, m_scratch,
        [this, &work](std::uint32_t piece, std::size_t slot, PieceScratch& scratch) {
            // A slot is used again by later pieces: with a window of 4, pieces 2, 6 and 10 all use
            // task 2, so work must set every field it relies on.
            Task& task = m_tasks[slot];
            task.state = work(piece, task, static_cast<Scratch&>(scratch));
        },
        [this, &write](std::uint32_t, std::size_t slot) { return write(m_tasks[slot]); }, std::move(admit));
    // The tasks keep their buffers for the next round, but no state of this round may be taken for
    // a finished piece.
    for (Task& task : m_tasks)
        task.state = TaskState::Idle;
    m_scratch = Scratch();
    return status;
}

bool PipelineJob::ReserveRows(Task& task) const
{
    // The slot may still hold an earlier piece's compressed mask; left valid, Finish would add
    // that one for these rows.
    task.maskEncoded.valid = false;
    return Reserve(task.mapped, std::size_t{task.rows} * m_plan.in.width) &&
           (!m_mask || Reserve(task.maskBits, std::size_t{task.rows} * m_mask->RowBytes()));
}

void PipelineJob::MapInto(const std::int16_t* samples, std::uint8_t* row, std::uint8_t* maskRow, std::size_t x,
                          std::size_t count) const
{
    // row already points at column x, while maskRow points at the start of its row and x selects
    // the first bit.
    m_mapper.MapRow(samples, row, count);
    if (maskRow)
        FillMaskBits(samples, count, m_maskFill, maskRow, x);
}

Decoder* PipelineJob::DecoderOf(Scratch& scratch)
{
    if (!scratch.decoder) {
        scratch.decoder.reset(new (std::nothrow) Decoder);
        // A decoder that could not be set up is dropped, so callers see nullptr and the next call
        // tries again.
        if (scratch.decoder && !scratch.decoder->Create(m_plan.in))
            scratch.decoder.reset();
    }
    return scratch.decoder.get();
}

PipelineJob::TaskState PipelineJob::EncodeMask(Task& task, Scratch& scratch)
{
    if (!m_mask)
        return TaskState::Done;
    if (!scratch.maskCoder)
        scratch.maskCoder.reset(new (std::nothrow) MaskCoder);
    if (!scratch.maskCoder || !scratch.maskCoder->Encode(task.maskBits.data(), task.rows, m_mask->RowBytes(),
                                                         m_mask->RowsPerStrip(), task.maskEncoded))
        return TaskState::NoMemory;
    return TaskState::Done;
}

PipelineJob::TaskState PipelineJob::Encode(Task& task, Scratch& scratch, const std::uint8_t* rows)
{
    if (TaskState mask = EncodeMask(task, scratch); mask != TaskState::Done)
        return mask;
    // Finish then writes from task.mapped, not from rows, so uncompressed output needs its rows in
    // the task itself.
    if (m_plan.out.compression == COMPRESSION_NONE)
        return TaskState::Done;
    bool ok;
    // Level 0 means RowDeflater does not apply, and the library's own codec encodes the strips.
    if (m_plan.deflateLevel != 0) {
        if (!scratch.deflater)
            scratch.deflater.reset(new (std::nothrow) RowDeflater(m_plan.deflateLevel));
        ok = scratch.deflater && scratch.deflater->Encode(task.rows, m_plan.out.width, rows, task.encoded);
    } else {
        ok = EncodeStrips(m_plan.out, task.firstRow, task.rows, rows, task.encoded);
    }
    if (ok)
        return TaskState::Done;
    return task.encoded.file.failed ? TaskState::NoMemory : TaskState::EncodeFailed;
}

ConvertStatus PipelineJob::StatusOf(TaskState state)
{
    switch (state) {
    case TaskState::Done:
        return ConvertStatus::Ok;
    case TaskState::NoMemory:
        return ConvertStatus::OutOfMemory;
    // EncodeFailed ends here. FinishStrips deals with DecodeFailed before asking for a status.
    default:
        return ConvertStatus::WriteFailed;
    }
}

// The strips are written as they stand, and the codec's warnings passed on.
ConvertStatus PipelineJob::FinishStrips(Task& task)
{
    std::uint32_t stepsLeft = task.rows;
    if (task.state == TaskState::DecodeFailed) {
        task.warnings.clear();
        if (ConvertStatus read = PlainRows(task); read != ConvertStatus::Ok)
            return read;
        // PlainRows has stepped the bar for each row already; stepping again would count them
        // twice.
        stepsLeft = 0;
        // Encoded on this thread, with the job's own scratch, as the rows were only mapped just
        // now.
        task.state = Encode(task, m_scratch);
    }
    if (task.state != TaskState::Done)
        return StatusOf(task.state);
    // A piece starts on a strip boundary, so the division is exact: row 600 with 300 rows per
    // strip is strip 2.
    ConvertStatus status = Finish(task, task.firstRow / m_plan.out.rowsPerStrip);
    if (status == ConvertStatus::Ok)
        Steps(stepsLeft);
    return status;
}

ConvertStatus PipelineJob::Finish(Task& task, std::size_t firstStrip)
{
    const OutputCoding& out = m_plan.out;
    for (const std::string& warning : task.warnings) {
        // A warning is kept as the module, a newline and the message. Without a newline, npos + 1
        // wraps to 0 and the whole text serves as both. The "%s" keeps percent signs in the
        // message from being read as a format.
        std::string::size_type split = warning.find('\n');
        TIFFWarning(warning.substr(0, split).c_str(), "%s", warning.c_str() + split + 1);
    }
    task.warnings.clear();
    // A piece mapped on this thread, or whose workers did not compress its mask, has it done here.
    if (m_mask && ((!task.maskEncoded.valid && EncodeMask(task, m_scratch) != TaskState::Done) ||
                   !m_mask->AddEncoded(task.maskEncoded, task.rows)))
        return ConvertStatus::OutOfMemory;
    const std::uint64_t strips = PiecesFor(task.rows, out.rowsPerStrip);
    for (std::uint32_t s = 0; s < strips; ++s) {
        std::uint32_t strip = static_cast<std::uint32_t>(firstStrip + s);
        tmsize_t written;
        if (out.compression == COMPRESSION_NONE) {
            std::uint32_t row = s * out.rowsPerStrip;
            // The last strip may be shorter: 250 rows in strips of 100 give, for s = 2, row 200
            // and min(100, 50) = 50 rows.
            std::uint32_t rows = std::min(out.rowsPerStrip, task.rows - row);
            tmsize_t size = static_cast<tmsize_t>(std::size_t{rows} * out.width);
            written = TIFFWriteRawStrip(m_output, strip, task.mapped.data() + std::size_t{row} * out.width, size);
            if (written != size)
                return ConvertStatus::WriteFailed;
        } else {
            // Sizes and offsets are indexed from the piece's first strip, s, and not by the
            // strip's number in the output.
            tmsize_t size = static_cast<tmsize_t>(task.encoded.sizes[s]);
            written =
                TIFFWriteRawStrip(m_output, strip, task.encoded.file.bytes.data() + task.encoded.offsets[s], size);
            if (written != size)
                return ConvertStatus::WriteFailed;
        }
    }
    return ConvertStatus::Ok;
}

ConvertStatus PipelineJob::FinishMapped(Task& task)
{
    // There is no plain path here: any state but Done ends the job with a failure.
    if (task.state != TaskState::Done)
        return StatusOf(task.state);
    ConvertStatus status = Finish(task, task.firstRow / m_plan.out.rowsPerStrip);
    if (status == ConvertStatus::Ok)
        Steps(task.rows);
    return status;
}

void PipelineJob::Steps(std::uint32_t rows)
{
    for (std::uint32_t r = 0; r < rows; ++r)
        m_progress.Row();
}

// The mapped rows are then written like any other piece's.
ConvertStatus PipelineJob::PlainRows(Task& task)
{
    const std::uint32_t width = m_plan.in.width;
    // Made for the first piece that needs it, then kept for the rest of the job.
    if (!m_plainRow) {
        m_plainRow.reset(new (std::nothrow) std::int16_t[width]);
        if (!m_plainRow)
            return ConvertStatus::OutOfMemory;
    }
    // The worker may have failed before it sized these buffers. This also marks any compressed
    // mask as stale, so it is made again from the new bits.
    if (!ReserveRows(task))
        return ConvertStatus::OutOfMemory;
    for (std::uint32_t r = 0; r < task.rows; ++r) {
        // Checked for each row, so a stop need not wait for the rest of the piece.
        if (m_progress.StopRequested())
            return ConvertStatus::Stopped;
        if (!m_raster.ReadRows(task.firstRow + r, 1, m_plainRow.get()))
            return m_raster.ReadFailure();
        MapTaskRow(task, r, m_plainRow.get(), 0, width);
        m_progress.Row();
    }
    return ConvertStatus::Ok;
}

} // namespace pardovex
