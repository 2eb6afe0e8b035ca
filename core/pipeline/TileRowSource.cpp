#include "pipeline/TileRowSource.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace pardovex {

std::size_t TileRowSource::ExtraSlots() const
{
    return (m_job.Shape().mappedTileRow ? 2u : 1u) * std::size_t{m_tilesAcross} + 1;
}

bool TileRowSource::Prepare()
{
    m_tileRow.reset(new (std::nothrow) std::int16_t[std::size_t{m_tilesAcross} * m_in.tileWidth * m_in.tileLength]);
    if (!m_tileRow)
        return false;
    if (m_job.Shape().mappedTileRow) {
        m_mappedRow.reset(new (std::nothrow) std::uint8_t[std::size_t{m_in.width} * m_in.tileLength]);
        if (!m_mappedRow)
            return false;
        if (m_job.MaskRowBytes() != 0) {
            m_maskRow.reset(new (std::nothrow) std::uint8_t[m_job.MaskRowBytes() * m_in.tileLength]);
            if (!m_maskRow)
                return false;
        }
    }
    return true;
}

// The piece's rows from the tile row they lie in.
TileRowSource::TaskState TileRowSource::MapTileRows(Task& task, const std::int16_t* tileRow)
{
    const std::size_t width = m_in.width;
    if (!m_job.ReserveRows(task))
        return TaskState::NoMemory;
    const std::size_t tileSamples = std::size_t{m_in.tileWidth} * m_in.tileLength;
    for (std::uint32_t r = 0; r < task.rows; ++r) {
        std::uint32_t line = (task.firstRow + r) % m_in.tileLength;
        for (std::uint32_t across = 0; across < m_tilesAcross; ++across) {
            std::size_t x = std::size_t{across} * m_in.tileWidth;
            std::size_t count = std::min<std::size_t>(m_in.tileWidth, width - x);
            m_job.MapTaskRow(task, r, tileRow + across * tileSamples + std::size_t{line} * m_in.tileWidth, x, count);
        }
    }
    return TaskState::Done;
}

// The piece's rows from the tile row's mapped rows: encoded from there, or for an
// uncompressed output copied, since the mapped rows are taken by the next tile row.
TileRowSource::TaskState TileRowSource::TakeMappedRows(Task& task, Scratch& scratch, const std::uint8_t* rows)
{
    if (const std::size_t maskBytes = m_job.MaskRowBytes(); maskBytes != 0) {
        const std::size_t line = (rows - m_mappedRow.get()) / m_in.width;
        if (!Reserve(task.maskBits, std::size_t{task.rows} * maskBytes))
            return TaskState::NoMemory;
        std::copy_n(m_maskRow.get() + line * maskBytes, std::size_t{task.rows} * maskBytes, task.maskBits.data());
        task.maskEncoded.valid = false;
    }
    if (m_out.compression != COMPRESSION_NONE)
        return m_job.Encode(task, scratch, rows);
    const std::size_t bytes = std::size_t{task.rows} * m_in.width;
    if (!Reserve(task.mapped, bytes))
        return TaskState::NoMemory;
    std::copy_n(rows, bytes, task.mapped.data());
    return TaskState::Done;
}

// The tile rows go to the plain path one at a time where a worker could not decode one of
// their tiles; the rest are converted in rounds of RunTileRows.
ConvertStatus TileRowSource::Run()
{
    const std::uint32_t tileRows = static_cast<std::uint32_t>(PiecesFor(m_height, m_in.tileLength));
    const std::uint32_t rowsPerPiece = m_job.Shape().rowsPerPiece;
    for (std::uint32_t first = 0; first < tileRows;) {
        std::uint32_t failed = UINT32_MAX;
        ConvertStatus converted = RunTileRows(first, failed);
        if (failed == UINT32_MAX)
            return converted;
        // The plain path reads that tile row again, tile by tile, and reports what fails; what
        // the round's workers left behind goes.
        std::vector<Task>& tasks = m_job.Tasks();
        for (Task& task : tasks) {
            task.warnings.clear();
            std::vector<std::uint8_t>().swap(task.mapped);
            task.encoded = Encoded();
        }
        const std::uint32_t top = failed * m_in.tileLength;
        const std::uint32_t rowsHere = std::min(m_in.tileLength, m_height - top);
        for (std::uint32_t done = 0; done < rowsHere; done += rowsPerPiece) {
            Task& task = tasks[0];
            task.firstRow = top + done;
            task.rows = std::min(rowsPerPiece, rowsHere - done);
            if (ConvertStatus read = m_job.PlainRows(task); read != ConvertStatus::Ok)
                return read;
            if (TaskState state = m_job.Encode(task, m_job.OwnScratch()); state != TaskState::Done)
                return PipelineJob::StatusOf(state);
            ConvertStatus status = m_job.Finish(task, task.firstRow / m_out.rowsPerStrip);
            if (status != ConvertStatus::Ok)
                return status;
        }
        m_job.OwnScratch() = Scratch();
        first = failed + 1;
    }
    return ConvertStatus::Ok;
}

// Tile rows from first on, in one round. The tiles of a tile row are decoded into the tile
// row held; then either each piece maps its rows from there and encodes them, or, with the
// tile row's output rows held too (m_mappedRow), each tile is mapped there as a whole and the
// pieces encode from it: the next row's tiles are then decoded while this row's pieces are
// encoded. A tile row one of whose tiles a worker could not decode ends the round there, with
// failedRow set to it.
ConvertStatus TileRowSource::RunTileRows(std::uint32_t first, std::uint32_t& failedRow)
{
    const PipelineShape& shape = m_job.Shape();
    InOrderScheduler& scheduler = m_job.Scheduler();
    TIFF* input = m_job.Input();
    InputFile& file = m_job.File();
    const std::uint32_t across = m_tilesAcross;
    const bool mappedRow = m_mappedRow != nullptr;
    const std::uint32_t tileRows = static_cast<std::uint32_t>(PiecesFor(m_height, m_in.tileLength));
    const std::uint32_t rowsPerPiece = shape.rowsPerPiece;
    const std::size_t width = m_in.width;
    const std::size_t tileSamples = std::size_t{m_in.tileWidth} * m_in.tileLength;
    const std::size_t tileBytes = tileSamples * 2;
    const auto rowsIn = [&](std::uint32_t tileRow) {
        return std::min(m_in.tileLength, m_height - tileRow * m_in.tileLength);
    };
    const auto piecesIn = [&](std::uint32_t tileRow) {
        return static_cast<std::uint32_t>(PiecesFor(rowsIn(tileRow), rowsPerPiece));
    };

    enum class Kind : std::uint8_t { Decode, Map, Piece };
    struct Item {
        Kind kind;
        std::uint32_t tileRow; // counted from first
        std::uint32_t index;   // the tile across, or the piece in the tile row
    };
    // With the output rows held: the tiles of row 0 decoded and mapped, then for each row the
    // next row's tiles, this row's pieces, and the mapping of the next row's tiles once this
    // row's pieces no longer need its output rows. Otherwise each row's tiles, then its pieces.
    std::vector<Item> items;
    const std::uint32_t count = tileRows - first;
    const auto add = [&](Kind kind, std::uint32_t k) {
        for (std::uint32_t i = 0, n = kind == Kind::Piece ? piecesIn(first + k) : across; i < n; ++i)
            items.push_back({kind, k, i});
    };
    for (std::uint32_t k = 0; k < count; ++k) {
        if (!mappedRow) {
            add(Kind::Decode, k);
            add(Kind::Piece, k);
            continue;
        }
        if (k == 0) {
            add(Kind::Decode, 0);
            add(Kind::Map, 0);
        }
        if (k + 1 < count)
            add(Kind::Decode, k + 1);
        add(Kind::Piece, k);
        if (k + 1 < count)
            add(Kind::Map, k + 1);
    }

    // Where each tile row stands, under the scheduler's lock (admit, and Update): its tiles
    // decoded, its tiles mapped, and its pieces done with the rows they read.
    std::vector<std::uint32_t> decoded(count), tilesMapped(count), piecesDone(count);
    std::vector<char> failed(count);
    std::vector<std::vector<std::string>> warnings(count);
    unsigned decoding = 0;
    std::uint32_t piecesTaken = 0, piecesWritten = 0;
    const auto rowFree = [&](std::uint32_t k) { return k == 0 || piecesDone[k - 1] == piecesIn(first + k - 1); };
    // A tile waits for a decoder's memory and for its place in the tile row to be free; a
    // tile's mapping for its row's tiles and for the output rows to be free; a piece for the
    // rows it reads and for room among the pieces in flight.
    InOrderScheduler::Admit admit = [&](std::uint32_t next, bool take, bool finisher, std::uint32_t unfinished) {
        const Item& item = items[next];
        const std::uint32_t k = item.tileRow;
        switch (item.kind) {
        case Kind::Decode:
            // The job's thread writes the pieces: it decodes a tile only while what it writes
            // next waits for this tile row's tiles anyway.
            if ((finisher && !(items[unfinished].kind == Kind::Decode && items[unfinished].tileRow == k)) ||
                decoding >= shape.tileWorkers || !(mappedRow ? k == 0 || tilesMapped[k - 1] == across : rowFree(k)))
                return false;
            decoding += take;
            return true;
        case Kind::Map:
            return decoded[k] == across && rowFree(k);
        case Kind::Piece:
            if ((mappedRow ? tilesMapped[k] : decoded[k]) < across || piecesTaken - piecesWritten >= shape.inFlight)
                return false;
            piecesTaken += take;
            return true;
        }
        return false;
    };
    PipelineJob::Work work = [&](std::uint32_t next, Task& task, Scratch& scratch) {
        const Item item = items[next];
        const std::uint32_t k = item.tileRow;
        const std::uint32_t top = (first + k) * m_in.tileLength;
        std::int16_t* tile = m_tileRow.get() + item.index * tileSamples;
        task.firstRow = top;
        task.rows = 0;
        if (item.kind == Kind::Decode) {
            Decoder* decoder = m_job.DecoderOf(scratch);
            ttile_t number = TIFFComputeTile(input, item.index * m_in.tileWidth, top, 0, 0);
            std::uint64_t size = 0;
            const bool ok = decoder && file.Piece(input, number, scratch.raw, size) &&
                            decoder->Decode(0, scratch.raw.data(), size, tile, tileBytes, &task.warnings);
            // A tile's bytes as read are held only while it is decoded.
            std::vector<std::uint8_t>().swap(scratch.raw);
            scheduler.Update([&] {
                --decoding;
                ++decoded[k];
                failed[k] = failed[k] || !ok;
            });
            return ok ? TaskState::Done : TaskState::DecodeFailed;
        }
        bool rowFailed = false;
        scheduler.Update([&] { rowFailed = failed[k]; });
        if (item.kind == Kind::Map) {
            if (!rowFailed) {
                const std::size_t x = std::size_t{item.index} * m_in.tileWidth;
                const std::size_t columns = std::min<std::size_t>(m_in.tileWidth, width - x);
                const std::size_t maskBytes = m_job.MaskRowBytes();
                for (std::uint32_t line = 0; line < rowsIn(first + k); ++line)
                    m_job.MapInto(tile + std::size_t{line} * m_in.tileWidth, m_mappedRow.get() + line * width + x,
                                  maskBytes ? m_maskRow.get() + line * maskBytes : nullptr, x, columns);
            }
            scheduler.Update([&] { ++tilesMapped[k]; });
            return TaskState::Done;
        }
        // A thread's decoder goes before it holds a piece.
        scratch.decoder.reset();
        task.firstRow = top + item.index * rowsPerPiece;
        task.rows = std::min(rowsPerPiece, rowsIn(first + k) - item.index * rowsPerPiece);
        TaskState state = TaskState::DecodeFailed;
        if (!rowFailed && !mappedRow)
            state = MapTileRows(task, m_tileRow.get());
        else if (!rowFailed)
            state = TakeMappedRows(task, scratch, m_mappedRow.get() + std::size_t{item.index} * rowsPerPiece * width);
        scheduler.Update([&] { ++piecesDone[k]; });
        if (state == TaskState::Done && m_out.compression == COMPRESSION_NONE)
            state = m_job.EncodeMask(task, scratch);
        if (state != TaskState::Done || mappedRow || m_out.compression == COMPRESSION_NONE)
            return state;
        // Once encoded, a piece waiting to be written holds only its encoded bytes.
        state = m_job.Encode(task, scratch);
        std::vector<std::uint8_t>().swap(task.mapped);
        return state;
    };
    PipelineJob::Write write = [&](Task& task) {
        const std::uint32_t k = task.firstRow / m_in.tileLength - first;
        if (task.rows == 0) {
            // The decoders' warnings go out with the tile row's first piece.
            for (std::string& warning : task.warnings)
                warnings[k].push_back(std::move(warning));
            task.warnings.clear();
            return ConvertStatus::Ok;
        }
        scheduler.Update([&] {
            ++piecesWritten;
            if (failed[k])
                failedRow = first + k;
        });
        if (failedRow != UINT32_MAX)
            return ConvertStatus::ReadFailed; // ends the round; Run takes the tile row
        if (task.firstRow % m_in.tileLength == 0)
            task.warnings.insert(task.warnings.begin(), std::make_move_iterator(warnings[k].begin()),
                                 std::make_move_iterator(warnings[k].end()));
        ConvertStatus status = m_job.FinishMapped(task);
        // Pieces are held only while in flight.
        std::vector<std::uint8_t>().swap(task.mapped);
        task.encoded = Encoded();
        return status;
    };
    return m_job.RunInOrder(static_cast<std::uint32_t>(items.size()), static_cast<unsigned>(m_job.Tasks().size()),
                            shape.workers, true, std::move(work), std::move(write), std::move(admit));
}

} // namespace pardovex
