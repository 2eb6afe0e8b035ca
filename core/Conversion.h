// The conversion job: one signed 16-bit single-band (Geo)TIFF in, one 8-bit GeoTIFF of the
// same size and georeferencing out, one progress step per row. Shows nothing itself.
#pragma once

#include "CString.h"
#include "ConversionProgress.h"
#include "SampleMapping.h"

#include <cstdint>
#include <optional>

enum class ConvertStatus {
    Ok,
    OpenInputFailed,   // not a TIFF, missing, unreadable, or buffers that cannot be had
    GeoKeysFailed,     // a GeoKey directory the GeoTIFF library refuses
    UnsupportedFormat, // not one 16-bit integer sample per pixel
    OutputIsInput,     // the output path names the input file
    CreateOutputFailed,
    ReadFailed,
    WriteFailed,
};

// The Portuguese text the user is shown for a status; empty for Ok.
const char* StatusMessage(ConvertStatus status);

// How the rows are converted; every engine writes the same bytes.
enum class Engine {
    // The pipeline for images of kPipelineFromSamples samples or more, the row loop for
    // smaller ones, where starting the workers would cost more than they save.
    Auto,
    // Each row read, mapped and written by itself on the calling thread, without vector
    // kernels or the gathering output file: the reference the tests compare the others with.
    RowLoop,
    // Pieces decoded, mapped and encoded on several cores for the layouts it takes (the row
    // loop, with the pipeline's mapping and output file, for the others), whatever the size.
    Pipeline,
};

inline constexpr std::uint64_t kPipelineFromSamples = std::uint64_t{1} << 20;

struct ConvertOptions {
    // The mapping rule; empty means the one chosen from the input path's letters.
    std::optional<MappingRule> rule;
    Engine engine = Engine::Auto;
};

// Runs the job and tells the caller how it ended. The output path may gain ".tif" (see
// CompleteOutputPath). On any failure nothing is left at the output path, a file already
// there is untouched, and the input is never modified.
ConvertStatus RunConversion(const CString& inputPath, CString& outputPath, ConversionProgress& progress,
                            const ConvertOptions& options = {});

// Appends ".tif" unless the path already holds the letters of "TIF" or of "tif".
void CompleteOutputPath(CString& outputPath);
