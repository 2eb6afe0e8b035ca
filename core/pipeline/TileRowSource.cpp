// The tile-row source: the tiles of each tile row decoded by the workers, and its rows mapped
// and encoded like strips, in one round for the image.
#include "pipeline/Pipeline.h"

#include <algorithm>
#include <iterator>
#include <new>

// The piece's rows from the tile row they lie in.
Pipeline::TaskState Pipeline::MapTileRows(Task& task, const std::int16_t* tileRow)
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
            m_mapper.MapRow(tileRow + across * tileSamples + std::size_t{line} * m_in.tileWidth, target + x, count);
        }
    }
    return TaskState::Done;
}

// The tile rows go to the plain path one at a time where a worker could not decode one of
// their tiles; the rest are converted in rounds of RunTileRows.
ConvertStatus Pipeline::RunTiles()
{
    const std::uint32_t tileRows = static_cast<std::uint32_t>(PiecesFor(m_height, m_in.tileLength));
    const std::uint32_t rowsPerPiece = m_shape.rowsPerPiece;
    for (std::uint32_t first = 0; first < tileRows;) {
        std::uint32_t failed = UINT32_MAX;
        ConvertStatus converted = RunTileRows(first, failed);
        if (failed == UINT32_MAX)
            return converted;
        // The plain path reads that tile row again, tile by tile, and reports what fails; what
        // the round's workers left behind goes.
        for (Task& task : m_tasks) {
            task.warnings.clear();
            std::vector<std::uint8_t>().swap(task.mapped);
            task.encoded = Encoded();
        }
        const std::uint32_t top = failed * m_in.tileLength;
        const std::uint32_t rowsHere = std::min(m_in.tileLength, m_height - top);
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
        first = failed + 1;
    }
    return ConvertStatus::Ok;
}

// Tile rows from first on, in one round: the tiles of a tile row are decoded into one of
// the tile rows held, then its rows are mapped, encoded and written in order like strips.
// With two tile rows held, the next row's tiles come before this row's pieces, and are
// decoded into the other while this one is mapped. A tile row one of whose tiles a worker
// could not decode ends the round there, with failedRow set to it.
ConvertStatus Pipeline::RunTileRows(std::uint32_t first, std::uint32_t& failedRow)
{
    const std::uint32_t across = m_tilesAcross, held = m_shape.tileRows;
    const std::uint32_t tileRows = static_cast<std::uint32_t>(PiecesFor(m_height, m_in.tileLength));
    const std::uint32_t rowsPerPiece = m_shape.rowsPerPiece;
    const std::size_t tileSamples = std::size_t{m_in.tileWidth} * m_in.tileLength;
    const std::size_t tileBytes = tileSamples * 2;
    const auto rowsIn = [&](std::uint32_t tileRow) {
        return std::min(m_in.tileLength, m_height - tileRow * m_in.tileLength);
    };
    const auto piecesIn = [&](std::uint32_t tileRow) {
        return static_cast<std::uint32_t>(PiecesFor(rowsIn(tileRow), rowsPerPiece));
    };

    struct Item {
        bool tile;             // a tile to decode, or a piece of rows to map and encode
        std::uint32_t tileRow; // counted from first
        std::uint32_t index;   // the tile across, or the piece in the tile row
    };
    std::vector<Item> items;
    std::uint32_t withPieces = 0;
    const auto addPieces = [&] {
        for (std::uint32_t p = 0; p < piecesIn(first + withPieces); ++p)
            items.push_back({false, withPieces, p});
        ++withPieces;
    };
    for (std::uint32_t k = 0; first + k < tileRows; ++k) {
        for (std::uint32_t t = 0; t < across; ++t)
            items.push_back({true, k, t});
        if (k + 1 >= held)
            addPieces();
    }
    while (first + withPieces < tileRows)
        addPieces();

    // Where each tile row stands, under the scheduler's lock (admit, and Update).
    const std::uint32_t count = tileRows - first;
    std::vector<std::uint32_t> decoded(count), mapped(count);
    std::vector<char> failed(count);
    std::vector<std::vector<std::string>> warnings(count);
    unsigned decoding = 0;
    std::uint32_t piecesTaken = 0, piecesWritten = 0;
    // A tile waits for a decoder's memory and for its tile row to be free (every row of the
    // one held there before mapped); a piece waits for its tile row's tiles and for room
    // among the pieces in flight.
    InOrderScheduler::Admit admit = [&](std::uint32_t next, bool take, bool finisher) {
        const Item& item = items[next];
        if (item.tile) {
            // The job's thread writes the pieces: it decodes a tile only when waiting for it.
            if (finisher || decoding >= m_shape.tileWorkers ||
                (item.tileRow >= held && mapped[item.tileRow - held] < piecesIn(first + item.tileRow - held)))
                return false;
            decoding += take;
            return true;
        }
        if (decoded[item.tileRow] < across || piecesTaken - piecesWritten >= m_shape.inFlight)
            return false;
        piecesTaken += take;
        return true;
    };
    Work work = [&](std::uint32_t next, Task& task, Scratch& scratch) {
        const Item item = items[next];
        std::int16_t* tileRow = m_tileRow.get() + (item.tileRow % held) * across * tileSamples;
        const std::uint32_t top = (first + item.tileRow) * m_in.tileLength;
        if (item.tile) {
            task.firstRow = top;
            task.rows = 0;
            Decoder* decoder = DecoderOf(scratch);
            ttile_t tile = TIFFComputeTile(m_input, item.index * m_in.tileWidth, top, 0, 0);
            std::uint64_t size = 0;
            const bool ok = decoder && m_file.Piece(m_input, tile, scratch.raw, size) &&
                            decoder->Decode(0, scratch.raw.data(), size, tileRow + item.index * tileSamples, tileBytes,
                                            &task.warnings);
            m_scheduler->Update([&] {
                --decoding;
                ++decoded[item.tileRow];
                failed[item.tileRow] = failed[item.tileRow] || !ok;
            });
            return ok ? TaskState::Done : TaskState::DecodeFailed;
        }
        // A thread's decoder and the tile it read go before it holds a piece.
        scratch.decoder.reset();
        std::vector<std::uint8_t>().swap(scratch.raw);
        task.firstRow = top + item.index * rowsPerPiece;
        task.rows = std::min(rowsPerPiece, rowsIn(first + item.tileRow) - item.index * rowsPerPiece);
        bool rowFailed = false;
        m_scheduler->Update([&] { rowFailed = failed[item.tileRow]; });
        TaskState state = rowFailed ? TaskState::DecodeFailed : MapTileRows(task, tileRow);
        m_scheduler->Update([&] { ++mapped[item.tileRow]; });
        return state == TaskState::Done ? Encode(task, scratch) : state;
    };
    Write write = [&](Task& task) {
        const std::uint32_t k = task.firstRow / m_in.tileLength - first;
        if (task.rows == 0) {
            // The decoders' warnings go out with the tile row's first piece.
            for (std::string& warning : task.warnings)
                warnings[k].push_back(std::move(warning));
            task.warnings.clear();
            return ConvertStatus::Ok;
        }
        m_scheduler->Update([&] {
            ++piecesWritten;
            if (failed[k])
                failedRow = first + k;
        });
        if (failedRow != UINT32_MAX)
            return ConvertStatus::ReadFailed; // ends the round; RunTiles takes the tile row
        if (task.firstRow % m_in.tileLength == 0)
            task.warnings.insert(task.warnings.begin(), std::make_move_iterator(warnings[k].begin()),
                                 std::make_move_iterator(warnings[k].end()));
        ConvertStatus status = FinishMapped(task);
        // Pieces are held only while in flight.
        std::vector<std::uint8_t>().swap(task.mapped);
        task.encoded = Encoded();
        return status;
    };
    return RunInOrder(static_cast<std::uint32_t>(items.size()), static_cast<unsigned>(m_tasks.size()), m_shape.workers,
                      true, std::move(work), std::move(write), std::move(admit));
}
