#include "pipeline/PipelinePlan.h"

#include "pipeline/LibtiffDeflate.h"

#include <algorithm>

namespace pardovex {

namespace {

// Deflate only where the pipeline knows how the library codes it (LibtiffDeflate.h).
bool IsCodecForPipeline(std::uint16_t compression)
{
    const bool deflate = compression == COMPRESSION_DEFLATE || compression == COMPRESSION_ADOBE_DEFLATE;
    return compression == COMPRESSION_NONE || compression == COMPRESSION_LZW || (deflate && DeflateInternalsKnown());
}

// The output's coding, and whether the pipeline can write it: a codec it knows, one sample
// per pixel and strips no larger than a piece.
bool PlanOutput(TIFF* output, std::uint32_t width, std::uint32_t height, PipelinePlan& plan)
{
    OutputCoding& out = plan.out;
    out.width = width;
    out.height = height;
    TIFFGetField(output, TIFFTAG_ROWSPERSTRIP, &out.rowsPerStrip);
    TIFFGetField(output, TIFFTAG_COMPRESSION, &out.compression);
    TIFFGetFieldDefaulted(output, TIFFTAG_PHOTOMETRIC, &out.photometric);
    TIFFGetFieldDefaulted(output, TIFFTAG_SAMPLESPERPIXEL, &out.samplesPerPixel);
    if (width == 0 || height == 0 || !IsCodecForPipeline(out.compression) || out.samplesPerPixel != 1 ||
        out.rowsPerStrip == 0 || static_cast<std::uint64_t>(TIFFScanlineSize64(output)) != width)
        return false;
    // A strip of the output larger than the largest piece is left to the plain path too.
    if (std::uint64_t{std::min(out.rowsPerStrip, height)} * width > kPipelineMemory.largestPiece)
        return false;

    plan.deflateLevel = WholeStripDeflateLevel(output);
    return true;
}

} // namespace

bool PlanPipeline(TIFF* in, TIFF* output, PipelinePlan& plan)
{
    const ImageParameters image = ReadImageParameters(in);
    InputCoding& input = plan.in;
    const OutputCoding& out = plan.out;
    const std::uint32_t height = image.height;
    const std::uint64_t largestPiece = kPipelineMemory.largestPiece;
    std::uint16_t fillOrder = FILLORDER_MSB2LSB, planar = PLANARCONFIG_CONTIG;
    input.width = image.width;
    input.compression = image.compression;
    if (!IsCodecForPipeline(input.compression))
        return false;
    // Only codecs with a predictor know the tag; asking the others is reported as an error.
    if (input.compression == COMPRESSION_LZW || input.compression == COMPRESSION_DEFLATE ||
        input.compression == COMPRESSION_ADOBE_DEFLATE)
        TIFFGetFieldDefaulted(in, TIFFTAG_PREDICTOR, &input.predictor);
    input.sampleFormat = image.sampleFormat;
    TIFFGetFieldDefaulted(in, TIFFTAG_FILLORDER, &fillOrder);
    TIFFGetFieldDefaulted(in, TIFFTAG_PLANARCONFIG, &planar);
    input.bigEndian = TIFFIsBigEndian(in) != 0;
    input.tiled = TIFFIsTiled(in) != 0;

    if (!PlanOutput(output, image.width, height, plan) || fillOrder != FILLORDER_MSB2LSB ||
        planar != PLANARCONFIG_CONTIG || (input.predictor != PREDICTOR_NONE && input.predictor != PREDICTOR_HORIZONTAL))
        return false;
    const std::uint32_t outRows = std::min(out.rowsPerStrip, height);

    if (input.tiled) {
        if (!TIFFGetField(in, TIFFTAG_TILEWIDTH, &input.tileWidth) ||
            !TIFFGetField(in, TIFFTAG_TILELENGTH, &input.tileLength) || input.tileWidth == 0 || input.tileLength == 0 ||
            static_cast<std::uint64_t>(TIFFTileSize64(in)) != std::uint64_t{input.tileWidth} * input.tileLength * 2 ||
            std::uint64_t{input.tileWidth} * input.tileLength * 2 > largestPiece)
            return false;
        // Output strips must not reach across two tile rows: only one is held at a time.
        if (input.tileLength % outRows != 0 && height > input.tileLength)
            return false;
        plan.tilesAcross = static_cast<std::uint32_t>(PiecesFor(input.width, input.tileWidth));
        if (std::uint64_t{plan.tilesAcross} * input.tileWidth * input.tileLength * 2 > 64 * largestPiece)
            return false;
        // What a decoder reads a tile into. A count beyond the file fails when read, so it is
        // not planned for.
        const std::uint64_t fileSize = static_cast<std::uint64_t>(TIFFGetSizeProc(in)(TIFFClientdata(in)));
        for (std::uint32_t tile = 0, tiles = TIFFNumberOfTiles(in); tile < tiles; ++tile) {
            const std::uint64_t bytes = TIFFGetStrileByteCount(in, tile);
            if (bytes <= fileSize)
                plan.largestTile = std::max(plan.largestTile, bytes);
        }
    } else {
        if (!image.hasRowsPerStrip)
            return false;
        input.rowsPerStrip = std::min(image.rowsPerStrip, height);
        // Input and output strips coincide, so a piece's strips are the same on both sides.
        if (input.rowsPerStrip != outRows ||
            static_cast<std::uint64_t>(TIFFScanlineSize64(in)) != std::uint64_t{input.width} * 2 ||
            std::uint64_t{input.rowsPerStrip} * input.width * 2 > largestPiece)
            return false;
        input.lastStripRows = height % input.rowsPerStrip;
        plan.directInput = input.compression == COMPRESSION_NONE && !input.bigEndian;
    }
    return true;
}

bool PlanRowBlocks(TIFF* output, std::uint32_t width, std::uint32_t height, PipelinePlan& plan)
{
    if (!PlanOutput(output, width, height, plan))
        return false;
    plan.in.width = width;
    plan.in.rowsPerStrip = std::min(plan.out.rowsPerStrip, height);
    plan.rowBlocks = true;
    return true;
}

PipelineShape ShapePipeline(const PipelinePlan& plan, unsigned threads, unsigned processors)
{
    const PipelineMemory& memory = kPipelineMemory;
    const std::size_t budget = std::size_t{std::max(processors, 1u)} * memory.workPerProcessor;
    const std::size_t work = budget - std::min(budget / 2, memory.jobOverhead);
    std::size_t encoder = 0, decoder = 0;
    if (plan.out.compression == COMPRESSION_LZW)
        encoder = memory.lzwEncoder;
    else if (plan.deflateLevel != 0)
        encoder = memory.rowDeflater;
    else if (plan.out.compression != COMPRESSION_NONE)
        encoder = memory.deflateEncoder;
    if (plan.in.compression == COMPRESSION_LZW)
        decoder = memory.lzwDecoder;
    else if (plan.in.compression != COMPRESSION_NONE)
        decoder = memory.deflateDecoder;

    // A thread holds its codecs and what it reads and decodes; a piece in flight holds its
    // mapped rows and their encoded bytes. Pieces are whole strips of the output.
    PipelineShape shape;
    const std::size_t width = plan.in.width;
    const std::size_t stripRows =
        plan.in.tiled ? std::min(plan.out.rowsPerStrip, plan.out.height) : plan.in.rowsPerStrip;
    const bool coded = plan.out.compression != COMPRESSION_NONE;
    const std::size_t stripSlot = stripRows * width * (coded ? 2 : 1);
    const bool handles = coded && plan.deflateLevel == 0; // EncodeStrips: a library handle for each piece
    const std::size_t smallest =
        handles ? std::max(stripSlot, memory.handlePieceInput / stripSlot * stripSlot) : stripSlot;
    std::size_t perThread = encoder;
    if (plan.in.tiled) {
        // A thread at work either decodes a tile, holding its decoder and the tile as read
        // (both go before it takes a piece), or encodes a piece, holding the encoder and, where
        // the piece maps its own rows, those rows; a piece in flight holds its rows mapped, or
        // once encoded only their encoded bytes, taken to be as many. First decoders for every
        // tile across, since a tile row's pieces wait for all of its tiles, and two pieces in
        // flight for each thread, as large as a piece of coded input may be; then the tile
        // row's output rows, mapped from each tile as it is decoded, where every decoder still
        // fits beside them. Less memory takes fewer and smaller pieces, then fewer decoders.
        const std::size_t perTile = decoder + static_cast<std::size_t>(plan.largestTile);
        const std::size_t mappedRow = width * plan.in.tileLength;
        const std::size_t mostTiles = std::min<std::size_t>(threads, plan.tilesAcross);
        const std::size_t largest = std::max(smallest, memory.codedPieceInput / stripSlot * stripSlot);
        const std::size_t workers = threads;
        std::size_t slot = largest, inFlight = 2 * workers;
        const auto decodersBeside = [&](bool withMappedRow) -> std::size_t {
            const std::size_t piece = slot / (coded ? 2 : 1);
            const std::size_t encoding = encoder + (coded && !withMappedRow ? piece : 0);
            for (std::size_t tiles = mostTiles; tiles > 0; --tiles) {
                const std::size_t held =
                    (withMappedRow ? mappedRow : 0) + tiles * perTile + (workers - tiles) * encoding + inFlight * piece;
                if (held <= work)
                    return tiles;
            }
            return 0;
        };
        while (decodersBeside(false) < mostTiles) {
            if (inFlight > workers)
                inFlight = workers;
            else if (slot > smallest)
                slot = smallest;
            else if (inFlight > 1)
                --inFlight;
            else
                break;
        }
        shape.mappedTileRow = decodersBeside(true) == mostTiles;
        shape.tileWorkers = static_cast<unsigned>(std::max<std::size_t>(1, decodersBeside(shape.mappedTileRow)));
        shape.workers = static_cast<unsigned>(workers);
        shape.rowsPerPiece =
            static_cast<std::uint32_t>(std::min<std::size_t>(slot / stripSlot * stripRows, plan.out.height));
        // With the mapped rows, a row's pieces are written only once the next row's tiles
        // are decoded: room for a tile row's pieces more, where the memory allows, keeps
        // them from waiting to be taken meanwhile.
        const std::size_t mostInFlight =
            2 * workers + PiecesFor(std::min(plan.in.tileLength, plan.out.height), shape.rowsPerPiece);
        while (shape.mappedTileRow && inFlight < mostInFlight) {
            ++inFlight;
            if (decodersBeside(true) < mostTiles) {
                --inFlight;
                break;
            }
        }
        shape.inFlight = static_cast<unsigned>(inFlight);
        return shape;
    }
    if (plan.directInput) {
        perThread += memory.readChunk;
    } else {
        perThread += decoder + 3 * stripRows * width; // a strip decoded, and as read (compressed)
    }
    // Each thread with one and a half pieces on average: one it works on, and half of one
    // waiting to be written.
    const std::size_t workers = std::clamp<std::size_t>(work / (perThread + 3 * smallest / 2), 1, threads);
    const std::size_t room = work - std::min(work, workers * perThread);
    const std::size_t largest = (plan.directInput ? memory.pieceInput : memory.codedPieceInput) / 2 * (coded ? 2 : 1);
    const std::size_t slot = std::clamp<std::size_t>(room * 2 / (3 * workers), smallest, std::max(smallest, largest));
    const std::size_t strips = std::max<std::size_t>(1, slot / stripSlot);
    shape.workers = static_cast<unsigned>(workers);
    shape.rowsPerPiece = static_cast<std::uint32_t>(std::min<std::size_t>(strips * stripRows, plan.out.height));
    shape.inFlight = static_cast<unsigned>(std::clamp<std::size_t>(room / (strips * stripSlot), workers, 2 * workers));
    return shape;
}

} // namespace pardovex
