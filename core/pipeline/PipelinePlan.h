// What the pipeline decides before it starts: whether it takes the layout, the coding of the
// pieces on both sides, and how many threads work and how large a piece is, within its memory.
#pragma once

#include "input/ImageParameters.h"
#include "pipeline/PieceCoding.h"

#include <tiffio.h>

#include <cstddef>
#include <cstdint>

namespace pardovex {

// The memory figures that size the pipeline's work, and where each came from.
struct PipelineMemory {
    std::uint64_t largestPiece;   // decoded strips or tiles larger than this go to the plain row loop
    std::size_t workPerProcessor; // what the threads and pieces in flight may take beyond the tile row,
    std::size_t jobOverhead;      // for each processor, less what the job holds whatever the threads
    std::size_t readChunk;        // uncompressed strips that follow each other are read together, up to this
    std::size_t pieceInput;       // a piece's input at most: uncompressed, and compressed
    std::size_t codedPieceInput;
    std::size_t handlePieceInput; // at least, for a piece encoded through a library handle of its own
    std::size_t lzwEncoder, deflateEncoder, rowDeflater, lzwDecoder, deflateDecoder; // one codec's state
};

inline constexpr PipelineMemory kPipelineMemory = {
    // A choice: the plain row loop reads such pieces a row at a time.
    .largestPiece = 4 * 1024 * 1024,
    // The heap allowed beyond the row or tile-row buffers grows with the processors at work,
    // 1 MB each (bench/RESULTS.md checks it on 2 and 16), less the job's own handles, the
    // gathering of the output's writes and the strip tables of both files: 380 KB, from
    // heaptrack's peaks on 2 processors, where the codec figures' margins cover the rest (two
    // LZW strip workers, or two Deflate compressors, then fit in 2 MB).
    .workPerProcessor = 1000 * 1000,
    .jobOverhead = 380 * 1000,
    // Choices: a read that costs little more per byte than a larger one; pieces large enough
    // that handing one to a thread costs little beside the work on it (a piece of uncompressed
    // input is mapped at memory speed, a compressed one costs a hundred times more).
    .readChunk = 64 * 1024,
    .pieceInput = 1024 * 1024,
    .codedPieceInput = 128 * 1024,
    // A choice: a handle is set up for each piece (LZW tiles took 0.24 s with pieces of 2 rows
    // and 0.19 s with pieces of 13, on 16 processors).
    .handlePieceInput = 64 * 1024,
    // One codec's state, from heaptrack's peaks with 1 to 16 threads at work (the LZW encoder
    // with its handle's strip buffer); the library sets up both zlib's and libdeflate's
    // compressors, RowDeflater only libdeflate's (672,400 bytes at level 7).
    .lzwEncoder = 200 * 1024,
    .deflateEncoder = 850 * 1024,
    .rowDeflater = 680 * 1024,
    .lzwDecoder = 130 * 1024,
    .deflateDecoder = 60 * 1024,
};

struct PipelinePlan {
    InputCoding in;
    OutputCoding out;
    std::uint32_t tilesAcross = 0;
    std::uint64_t largestTile = 0; // tiles: the most bytes one takes in the file
    bool directInput = false;      // uncompressed little-endian strips: the bytes read are the samples
    int deflateLevel = 0;          // one-row Deflate output strips: libdeflate's level (RowDeflater), else 0
    bool rowBlocks = false;        // rows read through the input's ReadRows, mapped and encoded by the workers
};

// Fills plan for a TIFF input and the output (whose tags are all set); false when the layout
// is not one the pipeline takes.
bool PlanPipeline(TIFF* input, TIFF* output, PipelinePlan& plan);
// The same for an input of width x height read a block of rows at a time (ReadRows).
bool PlanRowBlocks(TIFF* output, std::uint32_t width, std::uint32_t height, PipelinePlan& plan);

// How the work is shared, within the memory of processors: threads is the pool's plus the
// job's own.
struct PipelineShape {
    unsigned workers = 1;       // threads at work on strips, or on the mapping of a tile row
    unsigned tileWorkers = 1;   // tiles decoded at once
    bool mappedTileRow = false; // tiles: the tile row's output rows held, so that the next is decoded meanwhile
    unsigned inFlight = 1;      // pieces taken and not yet written
    std::uint32_t rowsPerPiece = 1;
};
PipelineShape ShapePipeline(const PipelinePlan& plan, unsigned threads, unsigned processors);

} // namespace pardovex
