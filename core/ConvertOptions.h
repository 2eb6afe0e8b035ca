// How a conversion is to be done: the mapping rule, the engine, how the output is named, who
// is told of the advance, and which field of a granule.
#pragma once

#include "ConversionProgress.h"
#include "mapping/SampleMapping.h"

#include <cstdint>
#include <optional>
#include <string>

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

enum class OutputNaming {
    CompleteTif, // ".tif" appended unless the path holds the letters of "TIF" or of "tif"
    Exact,       // the path as given
};

struct ConvertOptions {
    std::optional<MappingRule> rule; // empty: chosen by the letter test on the input
    Engine engine = Engine::Auto;
    OutputNaming naming = OutputNaming::CompleteTif;
    ConversionProgress* progress = nullptr; // nullptr: no one is told
    std::string field;                      // for inputs made of several fields; ignored for a GeoTIFF
};
