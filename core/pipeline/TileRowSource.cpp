// The tile-row source: the tiles of a tile row decoded by the workers, then its rows mapped
// and encoded like strips.
#include "pipeline/Pipeline.h"

#include <algorithm>
#include <new>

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
