#include "pipeline/StripPipeline.h"

#include "input/InputFile.h"
#include "input/InputRaster.h"
#include "pipeline/LibraryInternals.h"
#include "pipeline/PieceCoding.h"
#include "pipeline/PipelinePlan.h"
#include "pipeline/WorkerPool.h"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

class Pipeline {
public:
    Pipeline(InputRaster& raster, TIFF* output, const RowMapper& mapper, ConversionProgress& progress)
        : m_raster(raster), m_input(raster.Tiff()), m_output(output), m_mapper(mapper), m_progress(progress)
    {}
    ~Pipeline();

    bool Prepare();
    ConvertStatus Run() { return m_rowBlocks ? RunRowBlocks() : m_in.tiled ? RunTiles() : RunStrips(); }

private:
    enum class TaskState { Idle, Running, Done, DecodeFailed, EncodeFailed, NoMemory };

    // A piece in flight: its rows mapped, and encoded.
    struct Task {
        std::uint32_t firstRow = 0, rows = 0;
        std::vector<std::uint8_t> mapped;
        Encoded encoded;
        std::vector<std::string> warnings;
        TaskState state = TaskState::Idle;
    };
    // What a thread at work holds: the bytes as read, a decoded strip and its codecs, freed
    // when it leaves the round of pieces.
    struct Scratch {
        std::vector<std::uint8_t> raw;
        std::vector<std::int16_t> decoded;
        std::unique_ptr<Decoder> decoder;
        std::unique_ptr<RowDeflater> deflater;
    };
    using Work = std::function<TaskState(std::uint32_t piece, Task& task, Scratch& scratch)>;
    using Write = std::function<ConvertStatus(Task& task)>;

    ConvertStatus RunStrips();
    ConvertStatus RunTiles();
    ConvertStatus RunRowBlocks();

    ConvertStatus RunInOrder(std::uint32_t count, unsigned window, unsigned workers, bool anyPiece, Work work,
                             Write write);
    void Help(std::uint64_t round);
    void EndRound(bool stop);
    Decoder* DecoderOf(Scratch& scratch);

    TaskState DecodeStrips(Task& task, Scratch& scratch);
    TaskState MapTileRows(Task& task, Scratch& scratch);
    TaskState MapBlockRows(Task& task, Scratch& scratch, std::uint32_t top);
    TaskState Encode(Task& task, Scratch& scratch);
    ConvertStatus PlainRows(Task& task);
    static ConvertStatus StatusOf(TaskState state);
    ConvertStatus Finish(Task& task, std::size_t firstStrip);
    ConvertStatus FinishMapped(Task& task);
    void Steps(std::uint32_t rows);

    InputRaster& m_raster;
    TIFF* m_input; // a TIFF input's handle; nullptr for rows read in blocks
    TIFF* m_output;
    const RowMapper& m_mapper;
    ConversionProgress& m_progress;

    InputCoding m_in;
    OutputCoding m_out;
    std::uint32_t m_height = 0;
    std::uint32_t m_tilesAcross = 0;
    bool m_directInput = false; // uncompressed little-endian strips: the bytes read are the samples
    int m_deflateLevel = 0;     // one-row Deflate output strips: RowDeflater's level
    bool m_rowBlocks = false;   // rows read through the input's ReadRows on this thread
    PipelineShape m_shape;
    std::shared_ptr<WorkerPool> m_pool;
    InputFile m_file;

    std::unique_ptr<std::int16_t[]> m_tileRow; // tiles: the tile row, one tile after the other
    std::unique_ptr<std::int16_t[]> m_block;   // row blocks: the rows read, one after the other
    std::uint32_t m_blockRows = 0;
    std::unique_ptr<std::int16_t[]> m_plainRow; // the plain path, for pieces a worker could not decode
    std::vector<Task> m_tasks;                  // outlives the helpers (see the destructor)

    // The round of pieces now running, shared with the helpers under m_mutex. Piece i is
    // held in m_tasks[i % m_window]; pieces are taken in order, at most m_window of them
    // ahead of the first one not yet written.
    std::mutex m_mutex;
    std::condition_variable m_changed; // the piece the job's thread waits for is done, or a helper left
    std::condition_variable m_room;    // room in the window again, or the round is over
    Work m_work;
    std::uint64_t m_round = 0;
    std::uint32_t m_count = 0, m_window = 1, m_next = 0, m_written = 0;
    std::uint32_t m_awaited = UINT32_MAX;
    unsigned m_queued = 0, m_active = 0, m_sleeping = 0;
    bool m_stop = false;
    Scratch m_scratch; // the job's own thread's
};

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
    m_tasks.resize(std::max<std::size_t>(m_shape.inFlight, m_in.tiled ? m_tilesAcross : 0));

    if (m_in.tiled) {
        std::size_t count = std::size_t{m_tilesAcross} * m_in.tileWidth * m_in.tileLength;
        m_tileRow.reset(new (std::nothrow) std::int16_t[count]);
        if (!m_tileRow)
            return false;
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

Pipeline::~Pipeline()
{
    // Helpers still waiting in the pool's queue find the round over and leave at once.
    std::unique_lock lock(m_mutex);
    m_stop = true;
    m_room.notify_all();
    m_changed.wait(lock, [&] { return m_active == 0 && m_queued == 0; });
}

// Runs work on pieces [0, count) on this thread and on up to workers - 1 of the pool's, and
// write on each piece in order on this thread. A helper takes the next piece while the window
// has room, and otherwise sleeps until half of it is free again, so that nobody is woken for
// each piece. This thread does the piece it needs next when nobody has taken it, so that the
// job goes on while the pool is busy with other jobs, and with anyPiece (writing costs little
// beside the work) any piece it can take while it waits.
ConvertStatus Pipeline::RunInOrder(std::uint32_t count, unsigned window, unsigned workers, bool anyPiece, Work work,
                                   Write write)
{
    window = std::clamp<unsigned>(window, 1, static_cast<unsigned>(m_tasks.size()));
    const unsigned helpers = std::min<std::uint32_t>(workers - 1, count > 0 ? count - 1 : 0);
    std::uint64_t round;
    {
        std::lock_guard lock(m_mutex);
        m_work = std::move(work);
        m_count = count;
        m_window = window;
        m_next = m_written = 0;
        m_stop = false;
        m_queued += helpers;
        round = m_round;
    }
    for (unsigned h = 0; h < helpers; ++h)
        m_pool->Submit([this, round] { Help(round); });

    ConvertStatus status = ConvertStatus::Ok;
    for (std::uint32_t index = 0; index < count && status == ConvertStatus::Ok; ++index) {
        Task& task = m_tasks[index % window];
        if (m_progress.StopRequested()) {
            status = ConvertStatus::Stopped;
            break;
        }
        {
            std::unique_lock lock(m_mutex);
            while (task.state == TaskState::Idle || task.state == TaskState::Running) {
                // The piece needed next when nobody has taken it, or else any piece when
                // writing costs little beside the work.
                if (task.state == TaskState::Idle || (anyPiece && m_next < m_count && m_next < m_written + m_window)) {
                    const std::uint32_t piece = m_next++;
                    Task& taken = m_tasks[piece % window];
                    taken.state = TaskState::Running;
                    lock.unlock();
                    TaskState state = m_work(piece, taken, m_scratch);
                    lock.lock();
                    taken.state = state;
                    continue;
                }
                m_awaited = index;
                m_changed.wait(lock);
                m_awaited = UINT32_MAX;
            }
        }
        status = write(task);
        std::lock_guard lock(m_mutex);
        task.state = TaskState::Idle;
        ++m_written;
        const std::uint32_t room = m_written + m_window - m_next;
        if (m_sleeping > 0 && room >= std::min(m_count - m_next, std::max<std::uint32_t>(1, m_window / 2)))
            m_room.notify_all();
    }
    EndRound(status != ConvertStatus::Ok);
    return status;
}

void Pipeline::Help(std::uint64_t round)
{
    Scratch scratch; // freed after the lock is released
    std::unique_lock lock(m_mutex);
    --m_queued;
    if (round == m_round) {
        ++m_active;
        while (!m_stop && m_next < m_count) {
            if (m_next >= m_written + m_window) {
                ++m_sleeping;
                m_room.wait(lock);
                --m_sleeping;
                continue;
            }
            const std::uint32_t piece = m_next++;
            Task& task = m_tasks[piece % m_window];
            task.state = TaskState::Running;
            lock.unlock();
            TaskState state = m_work(piece, task, scratch);
            lock.lock();
            task.state = state;
            if (m_awaited == piece)
                m_changed.notify_one();
        }
        --m_active;
    }
    m_changed.notify_all();
}

// Ends the round once no helper works on it (stopping them first after a failure); helpers
// that start later find another round and leave.
void Pipeline::EndRound(bool stop)
{
    {
        std::unique_lock lock(m_mutex);
        if (stop) {
            m_stop = true;
            m_room.notify_all();
        }
        m_changed.wait(lock, [&] { return m_active == 0; });
        ++m_round;
        m_count = m_next = m_written = 0;
        m_stop = false;
        m_work = nullptr;
    }
    for (Task& task : m_tasks)
        task.state = TaskState::Idle;
    m_scratch = Scratch();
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

Pipeline::TaskState Pipeline::DecodeStrips(Task& task, Scratch& scratch)
{
    const std::size_t width = m_in.width;
    if (!Reserve(task.mapped, std::size_t{task.rows} * width))
        return TaskState::DecodeFailed;
    const std::uint32_t firstStrip = task.firstRow / m_in.rowsPerStrip;
    const std::uint64_t strips = PiecesFor(task.rows, m_in.rowsPerStrip);
    const std::uint64_t rowBytes = std::uint64_t{m_in.width} * 2;

    if (m_directInput) {
        for (std::uint32_t s = 0; s < strips;) {
            const std::uint32_t strip = firstStrip + s;
            const std::uint32_t row = task.firstRow + s * m_in.rowsPerStrip;
            const std::uint64_t offset = TIFFGetStrileOffset(m_input, strip);
            std::uint64_t size = TIFFGetStrileByteCount(m_input, strip);
            std::uint32_t rows = std::min(m_in.rowsPerStrip, m_height - row);
            // A short strip: the plain path reads the rows it holds and then fails.
            if (size < rows * rowBytes)
                return TaskState::DecodeFailed;
            // Strips of exactly their rows' bytes that follow each other in the file are read
            // in one call.
            std::uint32_t group = 1;
            while (size == rows * rowBytes && s + group < strips) {
                const std::uint32_t more = std::min(m_in.rowsPerStrip, m_height - (row + rows));
                if (TIFFGetStrileOffset(m_input, strip + group) != offset + size ||
                    TIFFGetStrileByteCount(m_input, strip + group) != more * rowBytes ||
                    size + more * rowBytes > kPipelineMemory.readChunk)
                    break;
                size += more * rowBytes;
                rows += more;
                ++group;
            }
            if (!m_file.Read(offset, size, scratch.raw))
                return TaskState::DecodeFailed;
            // The buffer is aligned for samples, wherever the strips start in the file.
            const auto* samples = reinterpret_cast<const std::int16_t*>(scratch.raw.data());
            for (std::uint32_t line = 0; line < rows; ++line)
                m_mapper.MapRow(samples + std::size_t{line} * width,
                                task.mapped.data() + std::size_t{row - task.firstRow + line} * width, width);
            s += group;
        }
        return Encode(task, scratch);
    }

    if (!Reserve(scratch.decoded, std::size_t{m_in.rowsPerStrip} * width))
        return TaskState::DecodeFailed;
    Decoder* decoder = DecoderOf(scratch);
    if (!decoder)
        return TaskState::DecodeFailed;
    for (std::uint32_t s = 0; s < strips; ++s) {
        std::uint32_t strip = firstStrip + s;
        std::uint32_t row = strip * m_in.rowsPerStrip;
        std::uint32_t rows = std::min(m_in.rowsPerStrip, m_height - row);
        std::uint64_t size = 0;
        std::uint32_t piece = rows < m_in.rowsPerStrip ? 1 : 0;
        if (!m_file.Piece(m_input, strip, scratch.raw, size) ||
            !decoder->Decode(piece, scratch.raw.data(), size, scratch.decoded.data(), std::size_t{rows} * width * 2,
                             &task.warnings))
            return TaskState::DecodeFailed;
        for (std::uint32_t line = 0; line < rows; ++line)
            m_mapper.MapRow(scratch.decoded.data() + std::size_t{line} * width,
                            task.mapped.data() + std::size_t{row - task.firstRow + line} * width, width);
    }
    return Encode(task, scratch);
}

Pipeline::TaskState Pipeline::MapTileRows(Task& task, Scratch& scratch)
{
    const std::size_t width = m_in.width;
    if (!Reserve(task.mapped, std::size_t{task.rows} * width))
        return TaskState::NoMemory;
    const std::size_t tileSamples = std::size_t{m_in.tileWidth} * m_in.tileLength;
    for (std::uint32_t r = 0; r < task.rows; ++r) {
        std::uint32_t line = (task.firstRow + r) % m_in.tileLength;
        std::uint8_t* target = task.mapped.data() + std::size_t{r} * width;
        for (std::uint32_t across = 0; across < m_tilesAcross; ++across) {
            std::size_t x = std::size_t{across} * m_in.tileWidth;
            std::size_t count = std::min<std::size_t>(m_in.tileWidth, width - x);
            m_mapper.MapRow(m_tileRow.get() + across * tileSamples + std::size_t{line} * m_in.tileWidth, target + x,
                            count);
        }
    }
    return Encode(task, scratch);
}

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

Pipeline::TaskState Pipeline::Encode(Task& task, Scratch& scratch)
{
    if (m_out.compression == COMPRESSION_NONE)
        return TaskState::Done;
    bool ok;
    if (m_deflateLevel != 0) {
        if (!scratch.deflater)
            scratch.deflater.reset(new (std::nothrow) RowDeflater(m_deflateLevel));
        ok = scratch.deflater && scratch.deflater->Encode(task.rows, m_out.width, task.mapped.data(), task.encoded);
    } else {
        ok = EncodeStrips(m_out, task.firstRow, task.rows, task.mapped.data(), task.encoded);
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

// The rows of a piece the way the plain row loop reads them, stepping the bar as it does; the
// mapped rows are then written like any other piece's.
ConvertStatus Pipeline::PlainRows(Task& task)
{
    if (!m_plainRow) {
        m_plainRow.reset(new (std::nothrow) std::int16_t[m_in.width]);
        if (!m_plainRow)
            return ConvertStatus::OutOfMemory;
    }
    if (!Reserve(task.mapped, std::size_t{task.rows} * m_in.width))
        return ConvertStatus::OutOfMemory;
    for (std::uint32_t r = 0; r < task.rows; ++r) {
        if (m_progress.StopRequested())
            return ConvertStatus::Stopped;
        if (!m_raster.ReadRows(task.firstRow + r, 1, m_plainRow.get()))
            return m_raster.ReadFailure();
        m_mapper.MapRow(m_plainRow.get(), task.mapped.data() + std::size_t{r} * m_in.width, m_in.width);
        m_progress.Row();
    }
    return ConvertStatus::Ok;
}

void Pipeline::Steps(std::uint32_t rows)
{
    for (std::uint32_t r = 0; r < rows; ++r)
        m_progress.Row();
}

// Writes a finished piece's strips, in order, and passes on its codec's warnings.
ConvertStatus Pipeline::Finish(Task& task, std::size_t firstStrip)
{
    for (const std::string& warning : task.warnings) {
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

// Strips are decoded, mapped and encoded in pieces and written in order; a piece a worker
// could not decode is read again the plain way.
ConvertStatus Pipeline::RunStrips()
{
    const std::uint32_t rowsPerPiece = m_shape.rowsPerPiece;
    return RunInOrder(
        static_cast<std::uint32_t>(PiecesFor(m_height, rowsPerPiece)), m_shape.inFlight, m_shape.workers,
        m_out.compression != COMPRESSION_NONE,
        [this, rowsPerPiece](std::uint32_t piece, Task& task, Scratch& scratch) {
            task.firstRow = piece * rowsPerPiece;
            task.rows = std::min(rowsPerPiece, m_height - task.firstRow);
            return DecodeStrips(task, scratch);
        },
        [this](Task& task) {
            std::uint32_t stepsLeft = task.rows;
            if (task.state == TaskState::DecodeFailed) {
                task.warnings.clear();
                if (ConvertStatus read = PlainRows(task); read != ConvertStatus::Ok)
                    return read;
                stepsLeft = 0;
                task.state = Encode(task, m_scratch);
            }
            if (task.state != TaskState::Done)
                return StatusOf(task.state);
            ConvertStatus status = Finish(task, task.firstRow / m_out.rowsPerStrip);
            if (status == ConvertStatus::Ok)
                Steps(stepsLeft);
            return status;
        });
}

// Each tile row is decoded into m_tileRow, tile by tile, and then its rows are mapped,
// encoded and written in order like strips.
ConvertStatus Pipeline::RunTiles()
{
    const std::size_t tileSamples = std::size_t{m_in.tileWidth} * m_in.tileLength;
    const std::size_t tileBytes = tileSamples * 2;
    const std::uint32_t rowsPerPiece = m_shape.rowsPerPiece;

    for (std::uint32_t top = 0; top < m_height; top += m_in.tileLength) {
        bool failed = false;
        std::vector<std::string> warnings;
        ConvertStatus decoded = RunInOrder(
            m_tilesAcross, m_tilesAcross, m_shape.tileWorkers, true,
            [this, top, tileSamples, tileBytes](std::uint32_t across, Task& task, Scratch& scratch) {
                Decoder* decoder = DecoderOf(scratch);
                ttile_t tile = TIFFComputeTile(m_input, across * m_in.tileWidth, top, 0, 0);
                std::uint64_t size = 0;
                if (!decoder || !m_file.Piece(m_input, tile, scratch.raw, size) ||
                    !decoder->Decode(0, scratch.raw.data(), size, m_tileRow.get() + across * tileSamples, tileBytes,
                                     &task.warnings))
                    return TaskState::DecodeFailed;
                return TaskState::Done;
            },
            [&failed, &warnings](Task& task) {
                failed = failed || task.state != TaskState::Done;
                for (std::string& warning : task.warnings)
                    warnings.push_back(std::move(warning));
                task.warnings.clear();
                return ConvertStatus::Ok;
            });
        if (decoded != ConvertStatus::Ok)
            return decoded;

        const std::uint32_t rowsHere = std::min(m_in.tileLength, m_height - top);
        if (failed) {
            // The plain path reads the tile row again, tile by tile, and reports what fails.
            for (std::uint32_t done = 0; done < rowsHere; done += rowsPerPiece) {
                Task& task = m_tasks[0];
                task.firstRow = top + done;
                task.rows = std::min(rowsPerPiece, rowsHere - done);
                if (ConvertStatus read = PlainRows(task); read != ConvertStatus::Ok)
                    return read;
                if (TaskState state = Encode(task, m_scratch); state != TaskState::Done)
                    return StatusOf(state);
                ConvertStatus status = Finish(task, task.firstRow / m_out.rowsPerStrip);
                if (status != ConvertStatus::Ok)
                    return status;
            }
            m_scratch = Scratch();
            continue;
        }
        // The decoders' warnings go out with the tile row's first piece.
        m_tasks[0].warnings = std::move(warnings);

        ConvertStatus status = RunInOrder(
            static_cast<std::uint32_t>(PiecesFor(rowsHere, rowsPerPiece)), m_shape.inFlight, m_shape.workers,
            m_out.compression != COMPRESSION_NONE,
            [this, top, rowsPerPiece, rowsHere](std::uint32_t piece, Task& task, Scratch& scratch) {
                task.firstRow = top + piece * rowsPerPiece;
                task.rows = std::min(rowsPerPiece, rowsHere - piece * rowsPerPiece);
                return MapTileRows(task, scratch);
            },
            [this](Task& task) { return FinishMapped(task); });
        if (status != ConvertStatus::Ok)
            return status;
        // The next tile row's tiles are decoded without the pieces' buffers beside them.
        for (Task& task : m_tasks) {
            std::vector<std::uint8_t>().swap(task.mapped);
            task.encoded = Encoded();
        }
    }
    return ConvertStatus::Ok;
}

// Blocks of rows are read on this thread (inputs whose library allows one reader at a time),
// then mapped, encoded and written in order like strips.
ConvertStatus Pipeline::RunRowBlocks()
{
    const std::uint32_t rowsPerPiece = m_shape.rowsPerPiece;
    for (std::uint32_t top = 0; top < m_height; top += m_blockRows) {
        if (m_progress.StopRequested())
            return ConvertStatus::Stopped;
        const std::uint32_t rowsHere = std::min(m_blockRows, m_height - top);
        if (!m_raster.ReadRows(top, rowsHere, m_block.get()))
            return m_raster.ReadFailure();
        ConvertStatus status = RunInOrder(
            static_cast<std::uint32_t>(PiecesFor(rowsHere, rowsPerPiece)), m_shape.inFlight, m_shape.workers,
            m_out.compression != COMPRESSION_NONE,
            [this, top, rowsPerPiece, rowsHere](std::uint32_t piece, Task& task, Scratch& scratch) {
                task.firstRow = top + piece * rowsPerPiece;
                task.rows = std::min(rowsPerPiece, rowsHere - piece * rowsPerPiece);
                return MapBlockRows(task, scratch, top);
            },
            [this](Task& task) { return FinishMapped(task); });
        if (status != ConvertStatus::Ok)
            return status;
    }
    return ConvertStatus::Ok;
}

// Writes a piece whose rows were mapped from memory, and steps the bar for them.
ConvertStatus Pipeline::FinishMapped(Task& task)
{
    if (task.state != TaskState::Done)
        return StatusOf(task.state);
    ConvertStatus status = Finish(task, task.firstRow / m_out.rowsPerStrip);
    if (status == ConvertStatus::Ok)
        Steps(task.rows);
    return status;
}

} // namespace

std::optional<ConvertStatus> ConvertRowsInParallel(InputRaster& input, TIFF* output, const RowMapper& mapper,
                                                   ConversionProgress& progress)
{
    Pipeline pipeline(input, output, mapper, progress);
    if (!pipeline.Prepare())
        return std::nullopt;
    return pipeline.Run();
}
