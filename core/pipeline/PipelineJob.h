// What the pipeline's sources share for one job: the plan and the shape of the work, the pool
// and the in-order scheduler with its tasks and each thread's scratch, the encoding of mapped
// rows, the in-order writing of finished pieces with the bar's steps, and the plain path for a
// piece the workers could not decode.
#pragma once

#include "input/InputFile.h"
#include "input/InputRaster.h"
#include "mapping/RowMapper.h"
#include "output/FillMask.h"
#include "pardovex/ConversionProgress.h"
#include "pardovex/ConvertStatus.h"
#include "pipeline/InOrderScheduler.h"
#include "pipeline/PieceCoding.h"
#include "pipeline/PipelinePlan.h"
#include "pipeline/RowDeflater.h"
#include "pipeline/WorkerPool.h"

#include <tiffio.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pardovex {

class PipelineJob {
public:
    enum class TaskState { Idle, Running, Done, DecodeFailed, EncodeFailed, NoMemory };

    // A piece in flight: its rows mapped, and encoded.
    struct Task {
        std::uint32_t firstRow = 0, rows = 0;
        std::vector<std::uint8_t> mapped;
        std::vector<std::uint8_t> maskBits; // the fill mask's rows, when the job writes one
        EncodedMask maskEncoded;            // and its strips, compressed
        Encoded encoded;
        std::vector<std::string> warnings;
        TaskState state = TaskState::Idle;
    };
    // What a thread at work holds: the bytes as read, a decoded strip and its codecs, freed
    // when it leaves the round of pieces.
    struct Scratch : PieceScratch {
        std::vector<std::uint8_t> raw;
        std::vector<std::int16_t> decoded;
        std::unique_ptr<Decoder> decoder;
        std::unique_ptr<RowDeflater> deflater;
        std::unique_ptr<MaskCoder> maskCoder;
    };
    using Work = std::function<TaskState(std::uint32_t piece, Task& task, Scratch& scratch)>;
    using Write = std::function<ConvertStatus(Task& task)>;

    // mask, when not nullptr, takes the rows' fill bits (of the samples equal to maskFill) as
    // the rows are written.
    PipelineJob(InputRaster& raster, TIFF* output, const RowMapper& mapper, ConversionProgress& progress,
                FillMask* mask, std::int16_t maskFill)
        : m_raster(raster), m_input(raster.Tiff()), m_output(output), m_mapper(mapper), m_progress(progress),
          m_mask(mask), m_maskFill(maskFill)
    {}
    PipelineJob(const PipelineJob&) = delete;
    PipelineJob& operator=(const PipelineJob&) = delete;

    // Plans the job, opens the input's file for the workers and takes the pool; false, having
    // touched neither file, when the layout is not one the pipeline takes.
    bool Prepare();
    // Sets up the scheduler and its tasks: the pieces in flight, and extraSlots more (what a
    // source holds between them); false when memory is short.
    bool StartScheduler(std::size_t extraSlots);

    // Runs work on pieces [0, count) and write on each in order (InOrderScheduler), each piece
    // in Tasks()[piece % window].
    ConvertStatus RunInOrder(std::uint32_t count, unsigned window, unsigned workers, bool anyPiece, Work work,
                             Write write, InOrderScheduler::Admit admit = nullptr);

    // The thread's decoder of the input's pieces, made on first use; nullptr when it cannot be.
    Decoder* DecoderOf(Scratch& scratch);
    // Room for the task's rows, mapped and with their mask's bits.
    bool ReserveRows(Task& task) const;
    // Maps count samples of the task's row r into its mapped row from column x, and into the
    // row's mask bits.
    void MapTaskRow(Task& task, std::uint32_t r, const std::int16_t* samples, std::size_t x, std::size_t count) const
    {
        MapInto(samples, task.mapped.data() + std::size_t{r} * m_plan.in.width + x,
                m_mask ? task.maskBits.data() + r * m_mask->RowBytes() : nullptr, x, count);
    }
    // The same into any row and its mask row (nullptr without a mask).
    void MapInto(const std::int16_t* samples, std::uint8_t* row, std::uint8_t* maskRow, std::size_t x,
                 std::size_t count) const;
    std::size_t MaskRowBytes() const { return m_mask ? m_mask->RowBytes() : 0; }

    // Compresses the task's mask strips (nothing without a mask); Encode does it too.
    TaskState EncodeMask(Task& task, Scratch& scratch);
    TaskState Encode(Task& task, Scratch& scratch) { return Encode(task, scratch, task.mapped.data()); }
    TaskState Encode(Task& task, Scratch& scratch, const std::uint8_t* rows); // the task's rows, mapped
    static ConvertStatus StatusOf(TaskState state);

    // Writes a finished piece's strips, from the output's strip firstStrip on.
    ConvertStatus Finish(Task& task, std::size_t firstStrip);
    // Writes a piece of whole output strips in order, with the bar's steps; a piece the
    // workers could not decode is read and mapped the plain way first.
    ConvertStatus FinishStrips(Task& task);
    // Writes a piece whose rows were mapped from memory, and steps the bar for them.
    ConvertStatus FinishMapped(Task& task);
    // Reads and maps the task's rows the way the plain row loop does, stepping the bar.
    ConvertStatus PlainRows(Task& task);
    void Steps(std::uint32_t rows);

    const PipelinePlan& Plan() const { return m_plan; }
    const InputCoding& In() const { return m_plan.in; }
    const OutputCoding& Out() const { return m_plan.out; }
    std::uint32_t Height() const { return m_plan.out.height; }
    const PipelineShape& Shape() const { return m_shape; }

    InputRaster& Raster() { return m_raster; }
    TIFF* Input() { return m_input; }
    InputFile& File() { return m_file; }
    const RowMapper& Mapper() const { return m_mapper; }
    ConversionProgress& Progress() { return m_progress; }
    std::vector<Task>& Tasks() { return m_tasks; }
    InOrderScheduler& Scheduler() { return *m_scheduler; }
    // The job's own thread's scratch.
    Scratch& OwnScratch() { return m_scratch; }

private:
    InputRaster& m_raster;
    TIFF* m_input; // a TIFF input's handle; nullptr for rows read in blocks
    TIFF* m_output;
    const RowMapper& m_mapper;
    ConversionProgress& m_progress;
    FillMask* m_mask;
    std::int16_t m_maskFill;

    PipelinePlan m_plan;
    PipelineShape m_shape;
    std::shared_ptr<WorkerPool> m_pool;
    InputFile m_file;

    std::unique_ptr<std::int16_t[]> m_plainRow; // the plain path, for pieces a worker could not decode
    std::vector<Task> m_tasks;                  // outlives the helpers (see the destructor)

    std::unique_ptr<InOrderScheduler> m_scheduler; // after the tasks, which its helpers use
    Scratch m_scratch;                             // the job's own thread's
};

} // namespace pardovex
