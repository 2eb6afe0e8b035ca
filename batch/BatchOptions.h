// The batch converter's command line.
#pragma once

#include "pardovex/MappingRule.h"
#include "pardovex/Quality.h"
#include "pardovex/Region.h"
#include "pardovex/Reprojection.h"

#include <optional>
#include <string>
#include <vector>

struct BatchOptions {
    std::vector<std::string> inputs;            // the operands, then the paths of the list, if one is given
    std::string output;                         // the output file, when one input goes to one output
    std::string outputFolder;                   // -o: every input goes to FOLDER/<its file name>
    std::vector<std::string> fields;            // --field: the granules' fields to convert; empty for all
    bool list = false;                          // --list: the granules' grids and fields, nothing converted
    bool mosaic = false;                        // --mosaic: all inputs in one output, or with -o one mosaic a group
    std::optional<pardovex::MappingRule> rule;  // --rule; empty for auto, the dialog's choice
    unsigned jobs = 0;                          // -j; 0 for the number of processors
    bool quiet = false;                         // -q: print errors only
    bool noClobber = false;                     // -n: an input whose output exists is skipped
    bool fillMask = true;                       // --no-fill-mask: no internal mask marks the fill
    std::string filesFrom;                      // --files-from: a file listing the inputs, "-" for standard input
    bool nullSeparated = false;                 // -0: that list is NUL-separated rather than one path a line
    pardovex::RegionOptions region;             // --bbox (degrees) or --window (the CRS's units)
    std::string mask;                           // --mask: the quality presets, "" for none
    std::string qualityField, qualityFile;      // --quality: a field of the granule, or a GeoTIFF of quality
    std::vector<pardovex::BitRange> bits;       // --bits: one output per bit field, instead of the rule's
    pardovex::ReprojectionOptions reprojection; // --t_srs, --tr, --te, --no-snap, -r
    bool help = false;
    bool version = false;
};

enum class ParseResult { Ok, UsageError, ListUnreadable };

// Fills options from argv; on a usage error, error says what is wrong (in Portuguese). Without
// -o, inputs that are all HDF-EOS granules convert beside themselves; otherwise the last
// argument is the output of the one input.
ParseResult ParseBatchOptions(int argc, char** argv, BatchOptions& options, std::string& error);

extern const char kBatchUsage[];
