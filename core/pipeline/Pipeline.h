// The pipeline behind ConvertRowsInParallel, one class whose parts live in files of their own:
// the set-up (StripPipeline.cpp), the strip source, the tile-row source, the row-block source
// and the in-order writer. The scheduling is InOrderScheduler's.
#pragma once

#include "input/InputFile.h"
#include "input/InputRaster.h"
#include "pipeline/InOrderScheduler.h"
#include "pipeline/LibtiffDeflate.h"
#include "pipeline/PieceCoding.h"
#include "pipeline/PipelinePlan.h"
#include "pipeline/RowDeflater.h"
#include "pipeline/StripPipeline.h"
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

class Pipeline {
public:
    Pipeline(InputRaster& raster, TIFF* output, const RowMapper& mapper, ConversionProgress& progress)
        : m_raster(raster), m_input(raster.Tiff()), m_output(output), m_mapper(mapper), m_progress(progress)
    {}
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
    struct Scratch : PieceScratch {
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

    ConvertStatus RunTileRows(std::uint32_t first, std::uint32_t& failedRow);

    ConvertStatus RunInOrder(std::uint32_t count, unsigned window, unsigned workers, bool anyPiece, Work work,
                             Write write, InOrderScheduler::Admit admit = nullptr);
    Decoder* DecoderOf(Scratch& scratch);

    TaskState DecodeStrips(Task& task, Scratch& scratch);
    TaskState MapTileRows(Task& task, const std::int16_t* tileRow);
    TaskState TakeMappedRows(Task& task, Scratch& scratch, const std::uint8_t* rows);
    TaskState MapBlockRows(Task& task, Scratch& scratch, std::uint32_t top);
    TaskState Encode(Task& task, Scratch& scratch) { return Encode(task, scratch, task.mapped.data()); }
    TaskState Encode(Task& task, Scratch& scratch, const std::uint8_t* rows); // the task's rows, mapped
    ConvertStatus PlainRows(Task& task);
    static ConvertStatus StatusOf(TaskState state);
    ConvertStatus Finish(Task& task, std::size_t firstStrip);
    ConvertStatus FinishMapped(Task& task);
    ConvertStatus MapInOrder(std::uint32_t top, std::uint32_t rows,
                             const std::function<TaskState(Task&, Scratch&)>& map);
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

    std::unique_ptr<std::int16_t[]> m_tileRow;   // tiles: the tile row held, one tile after the other
    std::unique_ptr<std::uint8_t[]> m_mappedRow; // tiles, where the memory allows: its rows mapped
    std::unique_ptr<std::int16_t[]> m_block;     // row blocks: the rows read, one after the other
    std::uint32_t m_blockRows = 0;
    std::unique_ptr<std::int16_t[]> m_plainRow; // the plain path, for pieces a worker could not decode
    std::vector<Task> m_tasks;                  // outlives the helpers (see the destructor)

    std::unique_ptr<InOrderScheduler> m_scheduler; // after the tasks, which its helpers use
    Scratch m_scratch;                             // the job's own thread's
};
