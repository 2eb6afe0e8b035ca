// The conversion job: one signed 16-bit single-band raster in (a GeoTIFF, or a field of an
// HDF-EOS2 granule), one 8-bit GeoTIFF of the same size and georeferencing out. The library
// shows nothing: the caller is told how the job advances through ConversionProgress and how
// it ended through ConvertResult, whose status the caller turns into words (pardovex/Messages.h
// has the program's own).
#pragma once

#include "pardovex/ConvertOptions.h"
#include "pardovex/ConvertStatus.h"

#include <filesystem>
#include <string>
#include <vector>

namespace pardovex {

struct ConvertResult {
    ConvertStatus status = ConvertStatus::Ok;
    int systemError = 0;          // the errno that caused the failure, 0 when none did
    std::filesystem::path file;   // the file the failure concerns (input, output or temporary)
    std::filesystem::path output; // the output path; empty when the input was refused
    // A granule's field refused: its name (as asked for, when not found), type and grid.
    std::string field, fieldType, grid;
    bool Ok() const { return status == ConvertStatus::Ok; }
};

// Runs the job, writing exactly the output path given. Paths are UTF-8 (PathFromUtf8 makes
// them from text). On any failure nothing is left at the output path, a file already there
// is untouched, and the input is never modified. Jobs may run on several threads at once.
ConvertResult Convert(const std::filesystem::path& input, const std::filesystem::path& output,
                      const ConvertOptions& options = {});

// The same job over several inputs of one lattice, merged into one output (a mosaic) that
// covers the union of their extents, georeferenced as the first input moved to the union's
// upper-left corner; one input is the job above. The inputs (GeoTIFFs, or options.field of
// several granules) must share the first one's CRS (its GeoKeys, citations aside), pixel size
// (to 1e-9 relative), lattice (origins on it to 1e-4 pixel), mapping rule, kind of samples and
// fill sample, and a file named as a MODIS tile (hXXvYY) must overlap that cell of the
// sinusoidal grid; otherwise nothing is written and ConvertResult::file names the first input
// that differs. Pixels no input covers take the inputs' fill sample, or, when they name none,
// -32768 (signed samples) or 65535 (unsigned ones). Where inputs overlap, a later input shows
// only where the earlier ones hold the fill sample.
ConvertResult Convert(const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& output,
                      const ConvertOptions& options = {});

} // namespace pardovex
