// The conversion job: one signed 16-bit single-band raster in (a GeoTIFF or a granule's field), one 8-bit
// GeoTIFF of the same size and georeferencing out. The library shows nothing: the caller is told how
// the job advances through ConversionProgress and how it ended through ConvertResult.
#pragma once

#include "ConvertOptions.h"
#include "ConvertStatus.h"
#include "PathText.h"

#include <filesystem>
#include <string>

// The Portuguese text the user is shown for a status; empty for Ok.
const char* StatusMessage(ConvertStatus status);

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
