/*
 * Decides whether a conversion fits the parallel pipeline and how many tasks may run at once.
 * PlanPipeline gathers the coding of both files from their tags and refuses, step by step, any
 * layout the workers could not handle. TasksInFlight then divides a fixed memory allowance by the
 * estimated cost of one task, which depends on the two codecs in the plan, so it needs a plan that
 * PlanPipeline has accepted.
 */
#include "PipelinePlan.h"

#include <algorithm>

namespace {

bool IsCodecForPipeline(std::uint16_t compression)
{
    return compression == COMPRESSION_NONE || compression == COMPRESSION_LZW || compression == COMPRESSION_DEFLATE ||
           compression == COMPRESSION_ADOBE_DEFLATE;
}

} // namespace

// Here in is the input's handle, while input is the coding being filled. A refusal can come after
// part of plan has been written, so the caller must discard plan when this returns false.
bool PlanPipeline(TIFF* in, TIFF* output, const ImageParameters& image, PipelinePlan& plan)
{
    InputCoding& input = plan.in;
    OutputCoding& out = plan.out;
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

    out.width = input.width;
    out.height = height;
    TIFFGetField(output, TIFFTAG_ROWSPERSTRIP, &out.rowsPerStrip);
    TIFFGetField(output, TIFFTAG_COMPRESSION, &out.compression);
    TIFFGetFieldDefaulted(output, TIFFTAG_PHOTOMETRIC, &out.photometric);
    TIFFGetFieldDefaulted(output, TIFFTAG_SAMPLESPERPIXEL, &out.samplesPerPixel);

    // With one sample per pixel, a scanline of exactly width bytes means 8-bit output samples; the
    // buffers of mapped rows count on one byte per pixel.
    if (input.width == 0 || height == 0 || !IsCodecForPipeline(out.compression) || fillOrder != FILLORDER_MSB2LSB ||
        planar != PLANARCONFIG_CONTIG ||
        (input.predictor != PREDICTOR_NONE && input.predictor != PREDICTOR_HORIZONTAL) || out.samplesPerPixel != 1 ||
        out.rowsPerStrip == 0 || static_cast<std::uint64_t>(TIFFScanlineSize64(output)) != input.width)
        return false;
    // A strip of the output larger than the largest piece is left to the plain path too.
    std::uint32_t outRows = std::min(out.rowsPerStrip, height);
    // One byte per pixel makes this product a byte count: at width 8192 the 4 MiB limit admits
    // strips of up to 512 rows.
    if (std::uint64_t{outRows} * input.width > largestPiece)
        return false;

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
        // Caps the buffer for one row of tiles at 256 MiB; with tiles 256 rows high that is 524288
        // columns.
        if (std::uint64_t{plan.tilesAcross} * input.tileWidth * input.tileLength * 2 > 64 * largestPiece)
            return false;
    } else {
        if (!image.hasRowsPerStrip)
            return false;
        input.rowsPerStrip = std::min(image.rowsPerStrip, height);
        // Input and output strips coincide, so a piece's strips are the same on both sides.
        if (input.rowsPerStrip != outRows ||
            static_cast<std::uint64_t>(TIFFScanlineSize64(in)) != std::uint64_t{input.width} * 2 ||
            std::uint64_t{input.rowsPerStrip} * input.width * 2 > largestPiece)
            return false;
        // Zero when the strips divide the height evenly: 1000 rows in strips of 64 leave 40, 1024
        // rows leave 0.
        input.lastStripRows = height % input.rowsPerStrip;
        plan.directInput = input.compression == COMPRESSION_NONE && !input.bigEndian;
    }
    return true;
}

unsigned TasksInFlight(const PipelinePlan& plan, unsigned threads)
{
    const PipelineMemory& memory = kPipelineMemory;
    std::size_t perTask = 2 * memory.taskInput;
    if (plan.out.compression == COMPRESSION_LZW)
        perTask += memory.lzwEncoder;
    else if (plan.out.compression != COMPRESSION_NONE)
        perTask += memory.deflateEncoder;
    if (plan.in.compression == COMPRESSION_LZW)
        perTask += memory.lzwDecoder;
    else if (plan.in.compression != COMPRESSION_NONE)
        perTask += memory.deflateDecoder;
    // LZW on both sides costs 128 + 240 + 290 = 658 KiB a task, so 3300 KiB allow 5 tasks, or
    // fewer if there are fewer threads. The result is at least 1, because the pipeline takes task
    // numbers modulo this count.
    return static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(memory.work / perTask, threads)));
}
