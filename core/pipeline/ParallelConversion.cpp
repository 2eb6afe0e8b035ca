/*
 * Picks the piece source that suits the input and runs it on a job that lives for one call. An
 * empty result means that a preparing step declined before Run was called, while a status, even a
 * failed one, comes from a conversion that was started.
 */
#include "pipeline/ParallelConversion.h"

#include "pipeline/ConcurrentRowSource.h"
#include "pipeline/PipelineJob.h"
#include "pipeline/RowBlockSource.h"
#include "pipeline/StripSource.h"
#include "pipeline/TileRowSource.h"

namespace pardovex {

namespace {

std::optional<ConvertStatus> RunSource(PipelineJob& job, PieceSource& source)
{
    // The source states its extra slots before the scheduler starts, and its own Prepare is
    // skipped if that start fails.
    if (!job.StartScheduler(source.ExtraSlots()) || !source.Prepare())
        return std::nullopt;
    return source.Run();
}

} // namespace

std::optional<ConvertStatus> ConvertRowsInParallel(InputRaster& input, TIFF* output, const RowMapper& mapper,
                                                   ConversionProgress& progress)
{
    // Declared before the source, which refers to it, so that it is destroyed after the source.
    PipelineJob job(input, output, mapper, progress);
    if (!job.Prepare())
        return std::nullopt;
    // Must come before the plain rowBlocks test, which would also accept these inputs.
    if (job.Plan().rowBlocks && input.ReadsAtOnce()) {
        ConcurrentRowSource source(job);
        return RunSource(job, source);
    }
    if (job.Plan().rowBlocks) {
        RowBlockSource source(job);
        return RunSource(job, source);
    }
    if (job.In().tiled) {
        TileRowSource source(job);
        return RunSource(job, source);
    }
    StripSource source(job);
    return RunSource(job, source);
}

} // namespace pardovex
