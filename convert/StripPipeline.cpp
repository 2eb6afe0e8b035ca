/*
 * Converts 16-bit input to 8-bit strips on a worker pool, while the calling thread writes the
 * results in order. For a stripped input, one task reads, decodes, maps and encodes a run of whole
 * strips. For a tiled input, a first round of tasks decodes a row of tiles into a shared buffer,
 * and a second round maps and encodes output strips from it. A piece that fails to decode is read
 * again row by row on the calling thread, which also steps the progress and issues the warnings.
 * Preparation must succeed before the run starts.
 */
#include "StripPipeline.h"

#include "InputFile.h"
#include "PieceCoding.h"
#include "PipelinePlan.h"
#include "RowReader.h"
#include "WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

// m_mutex guards m_running, m_decoders and the state of a task in flight. A task's other members
// belong to its worker from Submit until the wait for it returns, and to the calling thread
// otherwise.
class Pipeline {
public:
    Pipeline(TIFF* input, TIFF* output, const RowMapper& mapper, ConversionProgress& progress)
        : m_input(input), m_output(output), m_mapper(mapper), m_progress(progress)
    {}
    // An early return on failure can leave tasks running that use this object's members, so they
    // must finish before any member is destroyed.
    ~Pipeline() { WaitForAll(); }

    bool Prepare(const ImageParameters& image);
    ConvertStatus Run()
    {
        return m_in.tiled ? RunTiles() : RunInOrder(0, m_height, m_rowsPerStripTask, &Pipeline::DecodeStrips);
    }

private:
    // The two failures are handled differently: after DecodeFailed the rows are read again the
    // plain way, while EncodeFailed ends the conversion as a write failure.
    enum class TaskState { Idle, Running, Done, DecodeFailed, EncodeFailed };

    // A slot that serves one piece after another, so whatever must not carry over, such as
    // warnings, has to be cleared between pieces.
    struct Task {
        std::uint32_t firstRow = 0, rows = 0;
        std::vector<std::uint8_t> raw;
        // Holds one decoded strip at a time, not the whole task's; each strip is mapped before the
        // next is decoded.
        std::vector<std::int16_t> decoded;
        std::vector<std::uint8_t> mapped;
        Encoded encoded;
        std::vector<std::string> warnings;
        TaskState state = TaskState::Idle;
    };
    using Work = TaskState (Pipeline::*)(Task& task);

    ConvertStatus RunInOrder(std::uint32_t firstRow, std::uint32_t rows, std::uint32_t rowsPerTask, Work work);
    ConvertStatus RunTiles();

    void Submit(Task& task, std::function<TaskState()> work);
    void Wait(Task& task);
    void WaitForAll();
    std::unique_ptr<Decoder> TakeDecoder();
    void GiveBack(std::unique_ptr<Decoder> decoder);

    TaskState DecodeStrips(Task& task);
    TaskState MapTileRows(Task& task);
    TaskState Encode(Task& task);
    bool PlainRows(Task& task);
    ConvertStatus Finish(Task& task, std::size_t firstStrip);
    void Steps(std::uint32_t rows);

    TIFF* m_input;
    TIFF* m_output;
    const RowMapper& m_mapper;
    ConversionProgress& m_progress;

    InputCoding m_in;
    OutputCoding m_out;
    std::uint32_t m_height = 0;
    std::uint32_t m_tilesAcross = 0;
    bool m_directInput = false;           // uncompressed little-endian strips: the bytes read are the samples
    std::uint32_t m_rowsPerStripTask = 0; // strips: whole strips, about kPipelineMemory.taskInput bytes
    unsigned m_inFlight = 1;
    std::shared_ptr<WorkerPool> m_pool;
    InputFile m_file;

    std::unique_ptr<std::int16_t[]> m_tileRow; // tiles: the tile row, one tile after the other
    std::unique_ptr<RowReader> m_plainReader;  // the plain path, for pieces a worker could not decode
    std::vector<Task> m_tasks;                 // outlives the tasks in flight (see the destructor)

    std::mutex m_mutex;
    // Signals both the end of one task and the end of the last one, hence notify_all.
    std::condition_variable m_changed;
    unsigned m_running = 0;
    std::vector<std::unique_ptr<Decoder>> m_decoders;
};

bool Pipeline::Prepare(const ImageParameters& image)
{
    PipelinePlan plan;
    if (!PlanPipeline(m_input, m_output, image, plan))
        return false;
    m_in = plan.in;
    m_out = plan.out;
    m_height = plan.out.height;
    m_tilesAcross = plan.tilesAcross;
    m_directInput = plan.directInput;
    if (!m_in.tiled) {
        const std::uint64_t stripBytes = std::uint64_t{m_in.rowsPerStrip} * m_in.width * 2;
        // Whole strips only, and at least one. Strips of 8 rows at width 1000 take 16000 bytes, so
        // 65536 / 16000 gives 4 strips, or 32 rows; a strip above 64 KiB gives 0, raised to 1.
        // PlanPipeline has ruled out a zero divisor.
        m_rowsPerStripTask =
            m_in.rowsPerStrip *
            static_cast<std::uint32_t>(std::max<std::uint64_t>(1, kPipelineMemory.taskInput / stripBytes));
    }

    if (!m_file.Open(TIFFFileno(m_input)))
        return false;
    m_pool = WorkerPool::Acquire();
    if (!m_pool)
        return false;
    m_inFlight = TasksInFlight(plan, m_pool->Size());
    // Sized once, before anything is submitted: running tasks hold references to the elements,
    // which a later resize could move.
    m_tasks.resize(m_inFlight);

    if (m_in.tiled) {
        std::size_t count = std::size_t{m_tilesAcross} * m_in.tileWidth * m_in.tileLength;
        // Running out of memory for this buffer makes Prepare refuse the job instead of throwing.
        m_tileRow.reset(new (std::nothrow) std::int16_t[count]);
        if (!m_tileRow)
            return false;
    }
    return true;
}

void Pipeline::Submit(Task& task, std::function<TaskState()> work)
{
    {
        std::lock_guard lock(m_mutex);
        // Must be set before the pool gets the work; otherwise Wait could see the state left from
        // before and return at once.
        task.state = TaskState::Running;
        ++m_running;
    }
    m_pool->Submit([this, &task, work = std::move(work)] {
        TaskState state = work();
        std::lock_guard lock(m_mutex);
        task.state = state;
        --m_running;
        // Notified with the lock still held: once it is released with m_running at 0, the
        // destructor may go on to destroy the condition variable.
        m_changed.notify_all();
    });
}

// Taking the mutex here also makes what the worker wrote into the task visible to the calling
// thread.
void Pipeline::Wait(Task& task)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return task.state != TaskState::Running; });
}

void Pipeline::WaitForAll()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_running == 0; });
}

// Reuses an idle decoder or creates one, outside the lock so that other tasks are not held up. A
// task takes one at a time, so there are at most m_inFlight of them. Returns null when creation
// fails, which callers treat as a decoding failure.
std::unique_ptr<Decoder> Pipeline::TakeDecoder()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_decoders.empty()) {
            std::unique_ptr<Decoder> decoder = std::move(m_decoders.back());
            m_decoders.pop_back();
            return decoder;
        }
    }
    std::unique_ptr<Decoder> decoder(new (std::nothrow) Decoder);
    if (decoder && !decoder->Create(m_in))
        decoder.reset();
    return decoder;
}

void Pipeline::GiveBack(std::unique_ptr<Decoder> decoder)
{
    std::lock_guard lock(m_mutex);
    m_decoders.push_back(std::move(decoder));
}

// Runs on a worker. Any failure to read, decode or get memory before encoding is reported as
// DecodeFailed, which sends the whole task through PlainRows, including strips that had decoded
// well.
Pipeline::TaskState Pipeline::DecodeStrips(Task& task)
{
    const std::size_t width = m_in.width;
    if (!Reserve(task.mapped, std::size_t{task.rows} * width))
        return TaskState::DecodeFailed;
    // Exact, since a task starts on a strip boundary: rowsPerTask is a multiple of the strip's
    // rows.
    const std::uint32_t firstStrip = task.firstRow / m_in.rowsPerStrip;
    const std::uint64_t strips = PiecesFor(task.rows, m_in.rowsPerStrip);

    if (m_directInput) {
        for (std::uint32_t s = 0; s < strips; ++s) {
            std::uint32_t row = task.firstRow + s * m_in.rowsPerStrip;
            // The last strip may be short: with 1000 rows in strips of 64, strip 15 starts at row
            // 960 and holds 40.
            std::uint32_t rows = std::min(m_in.rowsPerStrip, m_height - row);
            std::uint64_t size = 0;
            // A short strip: the plain path reads the rows it holds and then fails.
            if (!m_file.Piece(m_input, firstStrip + s, task.raw, size) || size < std::uint64_t{rows} * width * 2)
                return TaskState::DecodeFailed;
            // The buffer is aligned for samples, wherever the strip starts in the file.
            const auto* samples = reinterpret_cast<const std::int16_t*>(task.raw.data());
            for (std::uint32_t line = 0; line < rows; ++line)
                m_mapper.MapRow(samples + std::size_t{line} * width,
                                task.mapped.data() + std::size_t{row - task.firstRow + line} * width, width);
        }
        return Encode(task);
    }

    if (!Reserve(task.decoded, std::size_t{m_in.rowsPerStrip} * width))
        return TaskState::DecodeFailed;
    std::unique_ptr<Decoder> decoder = TakeDecoder();
    if (!decoder)
        return TaskState::DecodeFailed;
    TaskState state = TaskState::Done;
    for (std::uint32_t s = 0; s < strips && state == TaskState::Done; ++s) {
        std::uint32_t strip = firstStrip + s;
        std::uint32_t row = strip * m_in.rowsPerStrip;
        std::uint32_t rows = std::min(m_in.rowsPerStrip, m_height - row);
        std::uint64_t size = 0;
        // 1 marks a last strip with fewer rows than the others, whose decoded size differs; full
        // strips pass 0, as tiles do.
        std::uint32_t piece = rows < m_in.rowsPerStrip ? 1 : 0;
        if (!m_file.Piece(m_input, strip, task.raw, size) ||
            !decoder->Decode(piece, task.raw.data(), size, task.decoded.data(), std::size_t{rows} * width * 2,
                             &task.warnings)) {
            state = TaskState::DecodeFailed;
            break;
        }
        for (std::uint32_t line = 0; line < rows; ++line)
            m_mapper.MapRow(task.decoded.data() + std::size_t{line} * width,
                            task.mapped.data() + std::size_t{row - task.firstRow + line} * width, width);
    }
    // Returned after a failure too, and before encoding, so that another task can decode
    // meanwhile.
    GiveBack(std::move(decoder));
    return state == TaskState::Done ? Encode(task) : state;
}

// Second round for tiles: several of these read m_tileRow at once, which works because nothing
// writes to it until they have finished. Lack of memory counts as EncodeFailed here, as the input
// is already decoded.
Pipeline::TaskState Pipeline::MapTileRows(Task& task)
{
    const std::size_t width = m_in.width;
    if (!Reserve(task.mapped, std::size_t{task.rows} * width))
        return TaskState::EncodeFailed;
    const std::size_t tileSamples = std::size_t{m_in.tileWidth} * m_in.tileLength;
    for (std::uint32_t r = 0; r < task.rows; ++r) {
        std::uint32_t line = (task.firstRow + r) % m_in.tileLength;
        std::uint8_t* target = task.mapped.data() + std::size_t{r} * width;
        for (std::uint32_t across = 0; across < m_tilesAcross; ++across) {
            std::size_t x = std::size_t{across} * m_in.tileWidth;
            // Leaves out the padding of the last tile across: at width 1000 with tiles of 256, the
            // fourth starts at 768 and gives 232 samples.
            std::size_t count = std::min<std::size_t>(m_in.tileWidth, width - x);
            m_mapper.MapRow(m_tileRow.get() + across * tileSamples + std::size_t{line} * m_in.tileWidth, target + x,
                            count);
        }
    }
    return Encode(task);
}

// Uncompressed rows stay in task.mapped, and Finish writes them from there. Called on workers, and
// on the calling thread after PlainRows.
Pipeline::TaskState Pipeline::Encode(Task& task)
{
    if (m_out.compression == COMPRESSION_NONE)
        return TaskState::Done;
    return EncodeStrips(m_out, task.firstRow, task.rows, task.mapped.data(), task.encoded) ? TaskState::Done
                                                                                           : TaskState::EncodeFailed;
}

// The rows of a piece the way the plain row loop reads them, stepping the bar as it does; the
// mapped rows are then written like any other piece's.
bool Pipeline::PlainRows(Task& task)
{
    // Opened at the first piece that needs it and kept for later ones. A failure to open it counts
    // as a read failure.
    if (!m_plainReader) {
        m_plainReader.reset(new (std::nothrow) RowReader);
        if (!m_plainReader || !m_plainReader->Open(m_input, m_in.width))
            return false;
    }
    if (!Reserve(task.mapped, std::size_t{task.rows} * m_in.width))
        return false;
    for (std::uint32_t r = 0; r < task.rows; ++r) {
        const std::int16_t* row = m_plainReader->ReadRow(task.firstRow + r);
        if (!row)
            return false;
        m_mapper.MapRow(row, task.mapped.data() + std::size_t{r} * m_in.width, m_in.width);
        m_progress.Row();
    }
    return true;
}

// For pieces decoded by workers, called once their strips are written; PlainRows has already
// stepped its own rows.
void Pipeline::Steps(std::uint32_t rows)
{
    for (std::uint32_t r = 0; r < rows; ++r)
        m_progress.Row();
}

// Writes a finished piece's strips, in order, and passes on its codec's warnings.
ConvertStatus Pipeline::Finish(Task& task, std::size_t firstStrip)
{
    for (const std::string& warning : task.warnings) {
        // The text before the first newline is the module name, the rest the message. Without a
        // newline, split + 1 wraps to 0 and the whole text serves as both.
        std::string::size_type split = warning.find('\n');
        TIFFWarning(warning.substr(0, split).c_str(), "%s", warning.c_str() + split + 1);
    }
    task.warnings.clear();
    const std::uint64_t strips = PiecesFor(task.rows, m_out.rowsPerStrip);
    for (std::uint32_t s = 0; s < strips; ++s) {
        std::uint32_t strip = static_cast<std::uint32_t>(firstStrip + s);
        tmsize_t written;
        if (m_out.compression == COMPRESSION_NONE) {
            std::uint32_t row = s * m_out.rowsPerStrip;
            std::uint32_t rows = std::min(m_out.rowsPerStrip, task.rows - row);
            tmsize_t size = static_cast<tmsize_t>(std::size_t{rows} * m_out.width);
            // The raw call stores the bytes as they are, without passing them through the output
            // handle's codec; the encoded strips below rely on that.
            written = TIFFWriteRawStrip(m_output, strip, task.mapped.data() + std::size_t{row} * m_out.width, size);
            if (written != size)
                return ConvertStatus::WriteFailed;
        } else {
            tmsize_t size = static_cast<tmsize_t>(task.encoded.sizes[s]);
            written =
                TIFFWriteRawStrip(m_output, strip, task.encoded.file.bytes.data() + task.encoded.offsets[s], size);
            if (written != size)
                return ConvertStatus::WriteFailed;
        }
    }
    return ConvertStatus::Ok;
}

// The tasks for rows [firstRow, firstRow + rows), rowsPerTask each, kept in flight and their
// strips written in order; a piece a worker could not decode is read again the plain way.
ConvertStatus Pipeline::RunInOrder(std::uint32_t firstRow, std::uint32_t rows, std::uint32_t rowsPerTask, Work work)
{
    const std::uint32_t taskCount = static_cast<std::uint32_t>(PiecesFor(rows, rowsPerTask));
    std::uint32_t submitted = 0;
    for (std::uint32_t index = 0; index < taskCount; ++index) {
        // Keeps a window of m_inFlight tasks ahead of the writer. With 3, tasks 0 to 2 start at
        // once, and task 3 takes slot 0 after task 0 has been written, so a slot is not refilled
        // while its result is still needed.
        for (; submitted < taskCount && submitted < index + m_inFlight; ++submitted) {
            Task& task = m_tasks[submitted % m_inFlight];
            task.firstRow = firstRow + submitted * rowsPerTask;
            task.rows = std::min(rowsPerTask, rows - submitted * rowsPerTask);
            Submit(task, [this, &task, work] { return (this->*work)(task); });
        }
        Task& task = m_tasks[index % m_inFlight];
        Wait(task);
        std::uint32_t stepsLeft = task.rows;
        if (task.state == TaskState::DecodeFailed) {
            // Drops the warnings of the attempt that failed, since the rows are about to be read
            // again.
            task.warnings.clear();
            if (!PlainRows(task))
                return ConvertStatus::ReadFailed;
            stepsLeft = 0;
            task.state = Encode(task);
        }
        if (task.state != TaskState::Done)
            return ConvertStatus::WriteFailed;
        // The division is exact because tasks start on output strip boundaries. Returning early
        // here leaves later tasks running, and the destructor waits for them.
        ConvertStatus status = Finish(task, task.firstRow / m_out.rowsPerStrip);
        if (status != ConvertStatus::Ok)
            return status;
        Steps(stepsLeft);
        task.state = TaskState::Idle;
    }
    return ConvertStatus::Ok;
}

ConvertStatus Pipeline::RunTiles()
{
    const std::size_t tileSamples = std::size_t{m_in.tileWidth} * m_in.tileLength;
    const std::size_t tileBytes = tileSamples * 2;
    // Rows a mapping task takes: whole output strips, about as many bytes as a strip task.
    const std::uint32_t outRows = std::min(m_out.rowsPerStrip, m_height);
    // At width 4096 with 16 rows a strip, a strip's input is 131072 bytes, more than taskInput, so
    // the quotient 0 is raised to 1 and a task takes 16 rows.
    const std::uint32_t rowsPerTask =
        outRows * static_cast<std::uint32_t>(std::max<std::uint64_t>(1, kPipelineMemory.taskInput /
                                                                            (std::uint64_t{outRows} * m_in.width * 2)));
    std::vector<Task>& tasks = m_tasks;

    for (std::uint32_t top = 0; top < m_height; top += m_in.tileLength) {
        // The tile row's tiles, shared among the tasks in flight.
        std::atomic<bool> failed{false};
        // One list per worker, so that they can add warnings without a lock.
        std::vector<std::vector<std::string>> warnings(m_inFlight);
        // Tiles are dealt out in turn: with 3 tasks and 10 tiles, the first decodes 0, 3, 6 and 9,
        // the second 1, 4 and 7. Each tile has its own stretch of m_tileRow, so the writes do not
        // overlap.
        for (unsigned worker = 0; worker < m_inFlight && worker < m_tilesAcross; ++worker) {
            Task& task = tasks[worker];
            Submit(task, [&, worker, top] {
                std::unique_ptr<Decoder> decoder = TakeDecoder();
                if (!decoder) {
                    failed = true;
                    return TaskState::DecodeFailed;
                }
                std::vector<std::uint8_t>& raw = m_tasks[worker].raw;
                // Checking failed lets the other workers stop early, as one bad tile sends the
                // whole tile row to the plain path.
                for (std::uint32_t across = worker; across < m_tilesAcross && !failed; across += m_inFlight) {
                    ttile_t tile = TIFFComputeTile(m_input, across * m_in.tileWidth, top, 0, 0);
                    std::uint64_t size = 0;
                    if (!m_file.Piece(m_input, tile, raw, size) ||
                        !decoder->Decode(0, raw.data(), size, m_tileRow.get() + across * tileSamples, tileBytes,
                                         &warnings[worker]))
                        failed = true;
                }
                GiveBack(std::move(decoder));
                return failed ? TaskState::DecodeFailed : TaskState::Done;
            });
        }
        // An output row crosses every tile, so mapping cannot start before all are decoded. The
        // tasks also refer to failed and warnings, which end with this iteration.
        WaitForAll();
        for (Task& task : tasks)
            task.state = TaskState::Idle;

        const std::uint32_t rowsHere = std::min(m_in.tileLength, m_height - top);
        // The workers' warnings are dropped along with their attempt.
        if (failed) {
            // The plain path reads the tile row again, tile by tile, and reports what fails.
            for (std::uint32_t done = 0; done < rowsHere; done += rowsPerTask) {
                // Slot 0 is free after WaitForAll, and the pieces are handled one at a time on
                // this thread.
                Task& task = tasks[0];
                task.firstRow = top + done;
                task.rows = std::min(rowsPerTask, rowsHere - done);
                if (!PlainRows(task))
                    return ConvertStatus::ReadFailed;
                if (Encode(task) != TaskState::Done)
                    return ConvertStatus::WriteFailed;
                ConvertStatus status = Finish(task, task.firstRow / m_out.rowsPerStrip);
                if (status != ConvertStatus::Ok)
                    return status;
            }
            // Only this tile row falls back; the next is tried on the workers again.
            continue;
        }
        // Slot 0 gets the first piece of this tile row in RunInOrder, so its Finish issues these
        // warnings before the row's first strip is written.
        for (std::vector<std::string>& list : warnings)
            for (std::string& warning : list)
                tasks[0].warnings.push_back(std::move(warning));

        ConvertStatus status = RunInOrder(top, rowsHere, rowsPerTask, &Pipeline::MapTileRows);
        if (status != ConvertStatus::Ok)
            return status;
    }
    return ConvertStatus::Ok;
}

} // namespace

// An empty result means that the layout or the resources were refused before anything was written,
// so the caller can still convert another way. Once running, a failure comes back as a status
// instead.
std::optional<ConvertStatus> ConvertRowsInParallel(TIFF* input, TIFF* output, const ImageParameters& image,
                                                   const RowMapper& mapper, ConversionProgress& progress)
{
    Pipeline pipeline(input, output, mapper, progress);
    if (!pipeline.Prepare(image))
        return std::nullopt;
    return pipeline.Run();
}
