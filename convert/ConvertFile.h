// The conversion job: one signed 16-bit single-band (Geo)TIFF in, one 8-bit GeoTIFF of the
// same size and georeferencing out, one progress step per row.
#pragma once

#include "CString.h"
#include "ProgressCtrl.h"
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

struct ConvertOptions {
    // The mapping rule; empty means the one chosen from the input path's letters.
    std::optional<MappingRule> rule;
    // The plain loop: each row read, mapped and written by itself on the calling thread. The
    // default spreads the work over the machine's cores for the common layouts and writes
    // the same bytes; the plain loop is the reference the tests compare it with.
    bool rowByRow = false;
    // Images with fewer samples take the plain loop too: starting the workers would cost
    // more than they save.
    std::uint64_t parallelFromSamples = std::uint64_t{1} << 20;
};

// Runs the job and tells the caller how it ended, without showing anything. The output
// path may gain ".tif" (see CompleteOutputPath). On any failure nothing is left at the
// output path, a file already there is untouched, and the input is never modified.
ConvertStatus RunConversion(const CString& inputPath, CString& outputPath, CProgressCtrl& progress,
                            const ConvertOptions& options = {});

// The dialog's "Converter" command: the job above, with a message box on failure.
void ConvertFile(const CString& inputPath, CString& outputPath, CProgressCtrl& progress);

// The TIFF library reports warnings (such as tags it does not know) on the standard error
// stream; a quiet caller may silence them. Errors are always reported.
void ShowLibraryWarnings(bool shown);

// Appends ".tif" unless the path already holds the letters of "TIF" or of "tif".
void CompleteOutputPath(CString& outputPath);
