// The conversion job: one signed 16-bit single-band raster in (a GeoTIFF), one 8-bit GeoTIFF
// of the same size and georeferencing out. The library shows nothing: the caller is told how
// the job advances through ConversionProgress and how it ended through ConvertResult.
#pragma once

#include "ConversionProgress.h"
#include "ConvertStatus.h"
#include "mapping/SampleMapping.h"
#include "output/PathText.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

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

struct ConvertResult {
    ConvertStatus status = ConvertStatus::Ok;
    int systemError = 0;          // the errno that caused the failure, 0 when none did
    std::filesystem::path file;   // the file the failure concerns (input, output or temporary)
    std::filesystem::path output; // the output path as completed; empty when the input was refused
    // A granule's field refused: its name (as asked for, when not found), type and grid.
    std::string field, fieldType, grid;
    bool Ok() const { return status == ConvertStatus::Ok; }
};

// The Portuguese text the user is shown for a result: StatusMessage, with the field, its type
// and its grid named where a granule's field was refused; empty for Ok.
std::string ResultMessage(const ConvertResult& result);

// Runs the job. Paths are UTF-8. On any failure nothing is left at the output path, a file
// already there is untouched, and the input is never modified.
ConvertResult Convert(const std::filesystem::path& input, const std::filesystem::path& output,
                      const ConvertOptions& options = {});

// The output path with ".tif" appended unless it already holds the letters of "TIF" or of "tif".
std::filesystem::path CompleteOutputPath(const std::filesystem::path& output);
