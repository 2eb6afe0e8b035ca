// What the pipeline decides before it starts: whether it takes the layout, the coding of the
// pieces on both sides, and how many tasks it keeps in flight within its memory.
#pragma once

#include "ImageParameters.h"
#include "PieceCoding.h"

#include <tiffio.h>

#include <cstddef>
#include <cstdint>

// The memory figures that size the pipeline's work, and where each came from.
struct PipelineMemory {
    std::size_t taskInput;      // decoded input a strip task holds at most (more when one strip is larger)
    std::uint64_t largestPiece; // decoded strips or tiles larger than this go to the plain row loop
    std::size_t work;           // what the tasks in flight, with their codecs, may take beyond the tile row
    std::size_t lzwEncoder, deflateEncoder, lzwDecoder, deflateDecoder; // one codec's state, per task
};

inline constexpr PipelineMemory kPipelineMemory = {
    // A choice: with the mapped rows and their encoded bytes a task holds about twice this,
    // and one strip as read from the file (for uncompressed input, in place of the decoded one).
    .taskInput = 64 * 1024,
    // A choice: the plain row loop reads such pieces a row at a time.
    .largestPiece = 4 * 1024 * 1024,
    // The heap the benchmark allows beyond the row or tile-row buffers (4 MB, bench/RESULTS.md),
    // less a margin for the job's own handles.
    .work = 3300 * 1024,
    // What heaptrack shows for one handle of each codec; zlib's and libdeflate's compressors
    // are both set up by the library.
    .lzwEncoder = 240 * 1024,
    .deflateEncoder = 850 * 1024,
    .lzwDecoder = 290 * 1024,
    .deflateDecoder = 60 * 1024,
};

struct PipelinePlan {
    InputCoding in;
    OutputCoding out;
    std::uint32_t tilesAcross = 0;
    bool directInput = false; // uncompressed little-endian strips: the bytes read are the samples
};

// Fills plan for input (read into image) and output (whose tags are all set); false when the
// layout is not one the pipeline takes.
bool PlanPipeline(TIFF* input, TIFF* output, const ImageParameters& image, PipelinePlan& plan);

// As many tasks as there are threads, within the memory allowed for them.
unsigned TasksInFlight(const PipelinePlan& plan, unsigned threads);
