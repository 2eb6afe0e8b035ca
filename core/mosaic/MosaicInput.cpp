/*
 * Joins several rasters into one and reads it band by band. Open checks each input against the
 * first, places it on a common pixel grid and gives it a layer, so that no two inputs of one layer
 * overlap. Reading first puts the fill sample wherever layer 0 has no input, then goes through the
 * layers in ascending order, each later one replacing only fill samples. ReadRows shares a layer's
 * pieces between the calling thread and the pool's helpers and records why a read failed.
 * ReadRowsAtOnce does the whole band on its caller's thread and keeps its state local.
 */
#include "mosaic/MosaicInput.h"

#include "Reserve.h"
#include "input/OpenInputRaster.h"
#include "mosaic/ModisTileName.h"
#include "mosaic/RasterPlacement.h"
#include "mosaic/TiffStrips.h"
#include "pipeline/PipelinePlan.h"
#include "pipeline/WorkerPool.h"
#include "quality/QualityStage.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>

namespace pardovex {

namespace {

// Lattice tolerances: the three 250 m MODIS pixel sizes in circulation are 3e-10 apart.
constexpr double kPixelSizeTolerance = 1e-9;
// In pixels: about 2.3 cm for a pixel of 231.66 m.
constexpr double kOriginTolerance = 1e-4;
// Farther than this from the first input, in pixels, is no mosaic this program writes.
constexpr double kFarthest = 2e9;

// A chooser, when there is one, decides from each input's own text, so inputs can come out with
// different rules; Open refuses such a set.
MappingRule RuleOf(const InputRaster& raster, const ConvertOptions& options)
{
    return options.chooseRule ? options.chooseRule(raster.RuleText()) : options.rule;
}

bool SameSize(double a, double b)
{
    // Relative to a, the first input's size. A NaN compares false and so counts as a different
    // size.
    return std::fabs(a - b) <= kPixelSizeTolerance * std::fabs(a);
}

// The whole number of pixels of size pixel that offset is, when it is one.
std::optional<std::int64_t> OnLattice(double offset, double pixel)
{
    const double pixels = offset / pixel;
    const double whole = std::round(pixels);
    // Written as a negated <= so that a NaN is refused too. The bound on whole keeps the cast
    // below, and the differences Open takes of these numbers, in range.
    if (!(std::fabs(pixels - whole) <= kOriginTolerance) || std::fabs(whole) > kFarthest)
        return std::nullopt;
    return static_cast<std::int64_t>(whole);
}

OpenedInput Refused(ConvertStatus status, const std::filesystem::path& file)
{
    OpenedInput refused;
    refused.status = status;
    refused.file = file;
    return refused;
}

// Room for count elements without moving them again; false when the memory cannot be had.
template <typename T> bool RoomFor(std::vector<T>& buffer, std::size_t count)
{
    try {
        buffer.reserve(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Bands smaller than this are read on the job's thread: handing them out would cost more.
constexpr std::uint64_t kSharedBandSamples = 1 << 16;

} // namespace

struct MosaicInput::Piece {
    std::size_t tile = 0;
    std::uint32_t firstRow = 0, count = 0; // rows of the mosaic
};

// A band's pieces of one layer, handed out to the job's thread and the pool's helpers. Held
// by each helper, so that one the pool starts after the band is read finds nothing to do.
struct MosaicInput::Band {
    // Retry is a striped input's piece still to be read through the input's own reader; Failed is
    // final, with its reason in failures at the same index.
    enum class Outcome { Read, Retry, Failed };
    std::vector<Piece> pieces;
    std::vector<Outcome> outcomes;
    std::vector<ConvertStatus> failures;
    std::mutex mutex;
    std::condition_variable idle;
    // Both counts change under the mutex. The band is done when next has reached the number of
    // pieces and working is 0.
    std::size_t next = 0;
    unsigned working = 0;
};

// The threads' scratch, kept from band to band.
struct MosaicInput::ScratchPool {
    std::mutex mutex;
    std::vector<std::unique_ptr<StripScratch>> free;

    std::unique_ptr<StripScratch> Take()
    {
        {
            // The lock covers only the list, not the allocation below. The result is null when
            // memory runs out, which callers must check.
            std::lock_guard lock(mutex);
            if (!free.empty()) {
                std::unique_ptr<StripScratch> scratch = std::move(free.back());
                free.pop_back();
                return scratch;
            }
        }
        return std::unique_ptr<StripScratch>(new (std::nothrow) StripScratch);
    }
    void Give(std::unique_ptr<StripScratch> scratch)
    {
        std::lock_guard lock(mutex);
        // With the room reserved, push_back does not allocate. Without it the scratch is simply
        // freed.
        if (RoomFor(free, free.size() + 1))
            free.push_back(std::move(scratch));
    }
};

// Needs at least one path: the first input sets what the others are compared with, and the fill,
// layout and description come from it. The order of the paths also decides which input shows where
// several overlap.
OpenedInput MosaicInput::Open(const std::vector<std::filesystem::path>& paths, const ConvertOptions& options)
{
    std::unique_ptr<MosaicInput> mosaic(new (std::nothrow) MosaicInput);
    if (mosaic)
        mosaic->m_scratch.reset(new (std::nothrow) ScratchPool);
    if (!mosaic || !mosaic->m_scratch || !RoomFor(mosaic->m_tiles, paths.size()))
        return Refused(ConvertStatus::OutOfMemory, paths.empty() ? std::filesystem::path() : paths.front());
    RasterPlacement first;
    MappingRule firstRule = MappingRule::Default;
    std::optional<std::int16_t> firstFill;
    std::vector<std::int64_t> columns, rows;
    for (std::size_t k = 0; k < paths.size(); ++k) {
        const std::filesystem::path& path = paths[k];
        OpenedInput opened = OpenInputRaster(path, options);
        // Each input masked by its own quality before the merge.
        ApplyQualityMask(opened, path, options);
        // Checked after the quality mask, so a refusal from either step ends here. The path is
        // filled in only when the refusal names no file of its own.
        if (!opened.raster) {
            if (opened.file.empty())
                opened.file = path;
            return opened;
        }
        InputRaster& raster = *opened.raster;
        std::optional<RasterPlacement> placement = ReadPlacement(raster);
        if (!placement)
            return Refused(ConvertStatus::MosaicNotGeoreferenced, path);
        // The cell is in sinusoidal metres, so a file in another projection may keep a tile's name
        // without this test.
        if (std::optional<ModisTile> tile = TileOfName(path);
            tile && placement->sinusoidal && !OverlapsTile(*placement, raster.Width(), raster.Height(), *tile))
            return Refused(ConvertStatus::MosaicTileNameMismatch, path);
        const MappingRule rule = RuleOf(raster, options);
        if (k == 0) {
            first = *placement;
            firstRule = rule;
            firstFill = raster.FillSample();
            columns.push_back(0);
            rows.push_back(0);
        } else {
            if (!SameCrs(first, *placement))
                return Refused(ConvertStatus::MosaicCrsDiffers, path);
            if (!SameSize(first.pixelWidth, placement->pixelWidth) ||
                !SameSize(first.pixelHeight, placement->pixelHeight))
                return Refused(ConvertStatus::MosaicPixelSizeDiffers, path);
            std::optional<std::int64_t> column = OnLattice(placement->originX - first.originX, first.pixelWidth);
            // Rows count southwards while y grows northwards, hence the swapped difference. An
            // input north or west of the first gets a negative row or column here.
            std::optional<std::int64_t> row = OnLattice(first.originY - placement->originY, first.pixelHeight);
            if (!column || !row)
                return Refused(ConvertStatus::MosaicNotAligned, path);
            if (rule != firstRule)
                return Refused(ConvertStatus::MosaicRuleDiffers, path);
            if (raster.UnsignedSamples() != mosaic->m_tiles.front().raster->UnsignedSamples())
                return Refused(ConvertStatus::MosaicSampleTypeDiffers, path);
            // Compares optionals: an input that names a fill differs from one that names none.
            if (raster.FillSample() != firstFill)
                return Refused(ConvertStatus::MosaicFillDiffers, path);
            columns.push_back(*column);
            rows.push_back(*row);
        }
        Tile tile;
        tile.path = path;
        tile.width = raster.Width();
        tile.height = raster.Height();
        tile.strips = TiffStrips::For(raster.Tiff());
        // The reader itself does not move with its pointer, so the reference raster stays valid;
        // opened.raster is null from here on.
        tile.raster = std::move(opened.raster);
        mosaic->m_tiles.push_back(std::move(tile));
    }

    // The union, from the westernmost column and the northernmost row.
    const std::int64_t west = *std::min_element(columns.begin(), columns.end());
    const std::int64_t north = *std::min_element(rows.begin(), rows.end());
    std::int64_t east = 0, south = 0;
    // With the first input at column 0, a second at -4800 and both 4800 wide, west is -4800: the
    // first lands at column 4800, the second at 0, and the width is 9600.
    for (std::size_t k = 0; k < mosaic->m_tiles.size(); ++k) {
        Tile& tile = mosaic->m_tiles[k];
        east = std::max(east, columns[k] - west + tile.width);
        south = std::max(south, rows[k] - north + tile.height);
        // OnLattice keeps each position within 2e9 of the first input, so a difference is at most
        // 4e9 and fits 32 unsigned bits.
        tile.column = static_cast<std::uint32_t>(columns[k] - west);
        tile.row = static_cast<std::uint32_t>(rows[k] - north);
    }
    // Past this check the 32-bit sums of column + width and row + height used from here on cannot
    // wrap, since none exceeds the mosaic's size.
    if (east > 0xffffffffLL || south > 0xffffffffLL)
        return Refused(ConvertStatus::UnsupportedFormat, paths.front());
    mosaic->m_width = static_cast<std::uint32_t>(east);
    mosaic->m_height = static_cast<std::uint32_t>(south);

    // An input over earlier ones is read after them, and only fills their fill.
    for (std::size_t k = 0; k < mosaic->m_tiles.size(); ++k) {
        Tile& tile = mosaic->m_tiles[k];
        // If B overlaps A, and C overlaps only B, their layers are 0, 1 and 2; an input that
        // overlaps no earlier one is in layer 0. Of two overlapping inputs the later gets the
        // higher layer, so threads reading one layer write to separate pixels and need no lock on
        // the band.
        for (std::size_t j = 0; j < k; ++j) {
            const Tile& earlier = mosaic->m_tiles[j];
            const bool overlap = tile.column < earlier.column + earlier.width &&
                                 earlier.column < tile.column + tile.width && tile.row < earlier.row + earlier.height &&
                                 earlier.row < tile.row + tile.height;
            if (overlap)
                tile.layer = std::max(tile.layer, earlier.layer + 1);
        }
        mosaic->m_layers = std::max(mosaic->m_layers, tile.layer + 1);
        if (tile.layer == 0)
            mosaic->m_firstLayerByColumn.push_back(k);
    }
    // FillUncovered sweeps each row from left to right and depends on this order.
    std::sort(
        mosaic->m_firstLayerByColumn.begin(), mosaic->m_firstLayerByColumn.end(),
        [&mosaic](std::size_t a, std::size_t b) { return mosaic->m_tiles[a].column < mosaic->m_tiles[b].column; });
    mosaic->m_readsAtOnce = std::all_of(mosaic->m_tiles.begin(), mosaic->m_tiles.end(),
                                        [](const Tile& tile) { return tile.strips != nullptr; });
    const bool isUnsigned = mosaic->m_tiles.front().raster->UnsignedSamples();
    mosaic->m_fill = firstFill.value_or(FillWhereNoneIsNamed(isUnsigned));

    OpenedInput opened;
    opened.file = paths.front();
    opened.raster = std::move(mosaic);
    return opened;
}

// Defined here because the header only declares the types its pointers own, and deleting them
// needs the full types.
MosaicInput::~MosaicInput() = default;

std::string MosaicInput::RuleText() const
{
    return m_tiles.front().raster->RuleText();
}

OutputLayout MosaicInput::Layout() const
{
    return m_tiles.front().raster->Layout();
}

bool MosaicInput::UnsignedSamples() const
{
    return m_tiles.front().raster->UnsignedSamples();
}

SampleDescription MosaicInput::Describe() const
{
    SampleDescription description = m_tiles.front().raster->Describe();
    // Starts at 1: the first input's source is already the description's own.
    for (std::size_t i = 1; i < m_tiles.size(); ++i)
        description.otherSources.push_back(m_tiles[i].raster->Describe().source);
    return description;
}

bool MosaicInput::WriteGeoreferencing(TIFF* output)
{
    // Writes the first input's placement, then shifts it by that input's position in the union.
    // The order matters, as the shift works on what was written to the output.
    const Tile& first = m_tiles.front();
    return first.raster->WriteGeoreferencing(output) && MovePlacement(output, first.column, first.row);
}

// Puts the fill sample in each pixel of the band outside layer 0. Inputs of higher layers are not
// skipped: ReadPiece writes their samples only over fill, so the fill must be there before they
// are read. Pixels of layer 0 are left untouched for its own copy.
void MosaicInput::FillUncovered(std::uint32_t firstRow, std::uint32_t count, std::int16_t* out) const
{
    for (std::uint32_t r = 0; r < count; ++r) {
        const std::uint32_t row = firstRow + r;
        std::int16_t* line = out + std::size_t{r} * m_width;
        std::uint32_t column = 0;
        for (std::size_t k : m_firstLayerByColumn) {
            const Tile& tile = m_tiles[k];
            if (row < tile.row || row >= tile.row + tile.height)
                continue;
            // column is the end of what is covered so far. In a row 14400 wide with one input at
            // columns 4800 to 9599, this fills 0 to 4799 and the call after the loop 9600 to
            // 14399. Between adjoining inputs the range is empty.
            std::fill(line + column, line + std::max(column, tile.column), m_fill);
            column = std::max(column, tile.column + tile.width);
        }
        std::fill(line + column, line + m_width, m_fill);
    }
}

bool MosaicInput::ReadRows(std::uint32_t firstRow, std::uint32_t count, std::int16_t* out)
{
    // A request for no rows is passed on to each input, and the first to refuse it is recorded as
    // the failure.
    if (count == 0) {
        for (Tile& tile : m_tiles)
            if (!tile.raster->ReadRows(0, 0, nullptr)) {
                m_failure = tile.raster->ReadFailure();
                m_failedFile = tile.path;
                return false;
            }
        return true;
    }
    // Small bands do not take the pool. Once taken it is kept, and a later small band may use it
    // too.
    if (!m_pool && std::uint64_t{count} * m_width >= kSharedBandSamples) {
        m_pool = WorkerPool::Acquire();
        // Each helper holds a strip (or a row) as read and decoded: as many as the pipeline's
        // memory per processor allows.
        std::size_t perHelper = 1;
        for (const Tile& tile : m_tiles)
            perHelper = std::max(perHelper, tile.strips ? tile.strips->ScratchBytes() : std::size_t{tile.width} * 2);
        if (m_pool) {
            // If one strip needs three times workPerProcessor, a pool of 8 gives 8 / 3 = 2
            // helpers. With 0 helpers the calling thread reads alone. perHelper starts at 1, so
            // the division is defined.
            const std::size_t budget = std::size_t{m_pool->Size()} * kPipelineMemory.workPerProcessor;
            m_helpers = static_cast<unsigned>(std::min<std::size_t>(m_pool->Size(), budget / perHelper));
        }
    }
    // The fill comes first and the layers follow in ascending order; any other order would let a
    // later input hide an earlier one.
    FillUncovered(firstRow, count, out);
    for (unsigned layer = 0; layer < m_layers; ++layer)
        if (!ReadLayer(layer, firstRow, count, out))
            return false;
    return true;
}

// For use when ReadsAtOnce is true, by several threads at a time: it touches neither m_failure nor
// m_row, and takes its scratch from the locked pool. A false result therefore comes without a
// reason in ReadFailure.
bool MosaicInput::ReadRowsAtOnce(std::uint32_t firstRow, std::uint32_t count, std::int16_t* out)
{
    std::unique_ptr<StripScratch> scratch = m_scratch->Take();
    if (!scratch)
        return false;
    FillUncovered(firstRow, count, out);
    std::vector<std::int16_t> unused;
    bool read = true;
    for (unsigned layer = 0; layer < m_layers && read; ++layer)
        for (std::size_t k = 0; k < m_tiles.size() && read; ++k) {
            const Tile& tile = m_tiles[k];
            const std::uint32_t top = std::max(firstRow, tile.row);
            const std::uint32_t bottom = std::min(firstRow + count, tile.row + tile.height);
            // Each tile is one piece here, cut to the rows it shares with the band. All inputs
            // have strips, so the row buffer passed along stays empty.
            if (tile.layer == layer && top < bottom)
                read = ReadPiece(Piece{k, top, bottom - top}, out + std::size_t{top - firstRow} * m_width, *scratch,
                                 unused, false);
        }
    m_scratch->Give(std::move(scratch));
    return read;
}

// Reads the layer's part of the band in three steps: cut it into pieces, let the threads take
// them, then look at the outcomes in order. It returns only when no thread is still writing to
// out, so the next layer can rely on the samples below it.
bool MosaicInput::ReadLayer(unsigned layer, std::uint32_t firstRow, std::uint32_t count, std::int16_t* out)
{
    std::shared_ptr<Band> band(new (std::nothrow) Band);
    if (!band) {
        m_failure = ConvertStatus::OutOfMemory;
        return false;
    }
    // The pieces: a tile read through its own reader is one; a striped GeoTIFF's rows are
    // shared among the threads in runs of whole strips.
    const unsigned threads = m_pool ? m_helpers + 1 : 1;
    std::size_t crossing = 0;
    for (const Tile& tile : m_tiles)
        crossing += tile.layer == layer && tile.row < firstRow + count && firstRow < tile.row + tile.height;
    for (std::size_t k = 0; k < m_tiles.size(); ++k) {
        const Tile& tile = m_tiles[k];
        if (tile.layer != layer)
            continue;
        const std::uint32_t top = std::max(firstRow, tile.row);
        const std::uint32_t bottom = std::min(firstRow + count, tile.row + tile.height);
        if (top >= bottom)
            continue;
        std::uint32_t run = bottom - top;
        if (tile.strips && threads > 1) {
            const std::uint32_t perStrip = tile.strips->RowsPerStrip();
            // Aims at about two pieces per thread over all the tiles crossing the band, so a slow
            // piece does not leave the others idle. The run is then a whole number of strips, at
            // least one.
            const std::uint64_t share = PiecesFor(std::uint64_t{run} * crossing, 2 * threads);
            run = static_cast<std::uint32_t>(std::max<std::uint64_t>(perStrip, PiecesFor(share, perStrip) * perStrip));
        }
        for (std::uint32_t at = top; at < bottom;) {
            // Runs end on strip boundaries of the input.
            std::uint32_t end = std::min(bottom, at + run);
            if (tile.strips && end < bottom) {
                const std::uint32_t perStrip = tile.strips->RowsPerStrip();
                // Strips start at the tile's own first row, not the mosaic's. With tile.row 3,
                // strips of 8 rows, at 5 and a run of 16, end goes from 21 down to 3 + 16 = 19.
                // Cutting there keeps one strip from being decoded by two threads.
                const std::uint32_t down = tile.row + (end - tile.row) / perStrip * perStrip;
                end = down > at ? down : std::min(bottom, tile.row + ((at - tile.row) / perStrip + 1) * perStrip);
            }
            if (!RoomFor(band->pieces, band->pieces.size() + 1)) {
                m_failure = ConvertStatus::OutOfMemory;
                return false;
            }
            band->pieces.push_back(Piece{k, at, end - at});
            at = end;
        }
    }
    const std::size_t pieces = band->pieces.size();
    // Threads store their results by piece index, so both vectors need their full size before any
    // work starts.
    if (!Reserve(band->outcomes, pieces) || !Reserve(band->failures, pieces)) {
        m_failure = ConvertStatus::OutOfMemory;
        return false;
    }

    // Each thread takes pieces until none is left.
    // A helper the pool starts late, or that hands its scratch back once the band is read,
    // touches only what it holds a share of.
    auto work = [this, out, firstRow, pool = m_scratch](Band& shared) {
        std::unique_ptr<StripScratch> scratch;
        std::vector<std::int16_t> row;
        for (;;) {
            std::size_t piece;
            {
                std::lock_guard lock(shared.mutex);
                // A late helper leaves here, before it touches the mosaic or out, which may be
                // gone by then.
                if (shared.next >= shared.pieces.size())
                    break;
                piece = shared.next++;
                // Raised under the same lock that takes the piece; otherwise the waiting thread
                // could see no pieces left and nobody working while this one is about to start.
                ++shared.working;
            }
            if (!scratch)
                scratch = pool->Take();
            // A striped input's piece not read is read again on the job's thread.
            const Piece& p = shared.pieces[piece];
            const Tile& tile = m_tiles[p.tile];
            Band::Outcome outcome = Band::Outcome::Retry;
            ConvertStatus failure = ConvertStatus::Ok;
            // Without scratch a striped piece stays Retry, and any other fails for lack of memory.
            if (scratch && ReadPiece(p, out + std::size_t{p.firstRow - firstRow} * m_width, *scratch, row, false)) {
                outcome = Band::Outcome::Read;
            } else if (!tile.strips) {
                outcome = Band::Outcome::Failed;
                // A tile without strips is a single piece, so its reader is used by this thread
                // alone and the failure is that of the read just made.
                failure = scratch ? tile.raster->ReadFailure() : ConvertStatus::OutOfMemory;
            }
            std::lock_guard lock(shared.mutex);
            shared.outcomes[piece] = outcome;
            shared.failures[piece] = failure;
            --shared.working;
            if (shared.working == 0 && shared.next >= shared.pieces.size())
                shared.idle.notify_all();
        }
        if (scratch)
            pool->Give(std::move(scratch));
    };
    if (m_pool && pieces > 1)
        for (unsigned h = 0; h < std::min<std::size_t>(m_helpers, pieces - 1); ++h)
            m_pool->Submit([band, work] { work(*band); });
    // The calling thread works too, so the band gets finished even if the pool starts no helper in
    // time.
    work(*band);
    {
        std::unique_lock lock(band->mutex);
        // No piece is left to take once work has returned, so working at 0 means that each has its
        // outcome. Helpers write into out until then.
        band->idle.wait(lock, [&band] { return band->working == 0; });
    }

    // Pieces of a striped input that the helpers could not read are read again here, through
    // the input's own reader, which says why they fail.
    for (std::size_t p = 0; p < pieces; ++p) {
        // Going by index makes the reported failure independent of which thread finished first.
        if (band->outcomes[p] == Band::Outcome::Failed) {
            m_failure = band->failures[p];
            m_failedFile = m_tiles[band->pieces[p].tile].path;
            return false;
        }
        if (band->outcomes[p] == Band::Outcome::Retry) {
            const Piece& piece = band->pieces[p];
            StripScratch unused;
            // Using m_row and the input's own reader is possible only because the helpers are
            // done. Rows placed before the piece failed come out the same again: layer 0
            // overwrites them, and a higher layer finds its own samples and fills only what is
            // still fill.
            if (!ReadPiece(piece, out + std::size_t{piece.firstRow - firstRow} * m_width, unused, m_row, true)) {
                m_failure = m_tiles[piece.tile].raster->ReadFailure();
                m_failedFile = m_tiles[piece.tile].path;
                return false;
            }
        }
    }
    return true;
}

// The piece's rows into the band (out: the piece's first row there): copied over the fill
// in layer 0, and only over the fill sample above it; a striped input's through its strips
// unless throughReader.
bool MosaicInput::ReadPiece(const Piece& piece, std::int16_t* out, StripScratch& scratch,
                            std::vector<std::int16_t>& row, bool throughReader)
{
    const Tile& tile = m_tiles[piece.tile];
    const std::int16_t fill = m_fill;
    const bool over = tile.layer == 0;
    const std::size_t width = tile.width;
    auto place = [&](std::uint32_t inputRow, const std::int16_t* samples) {
        std::int16_t* target = out + std::size_t{tile.row + inputRow - piece.firstRow} * m_width + tile.column;
        if (over) {
            std::memcpy(target, samples, width * sizeof(std::int16_t));
            return;
        }
        // Over 7, fill, 9 the samples 1, 2, 3 give 7, 2, 9. A fill sample of this input leaves the
        // pixel as fill, open to a higher layer.
        for (std::size_t i = 0; i < width; ++i)
            if (target[i] == fill)
                target[i] = samples[i];
    };
    const std::uint32_t first = piece.firstRow - tile.row;
    if (tile.strips && !throughReader)
        return tile.strips->ReadRows(first, piece.count, scratch, place);
    if (!Reserve(row, width))
        return false;
    // One row at a time, so that reading needs no more than a row of memory beyond the band.
    for (std::uint32_t r = first; r < first + piece.count; ++r) {
        if (!tile.raster->ReadRows(r, 1, row.data()))
            return false;
        place(r, row.data());
    }
    return true;
}

} // namespace pardovex
