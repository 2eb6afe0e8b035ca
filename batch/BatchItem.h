// One conversion of a batch: an input (or a field of it), or the inputs of one mosaic, and
// the output they make, decided before the first one converts.
#pragma once

#include "pardovex/Quality.h"

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct BatchItem {
    std::string input;
    std::vector<std::string> mosaic;      // the inputs of a mosaic, in order; empty for one input
    std::vector<std::string> mosaicShown; // how a failure line names each of them
    std::string field;                    // of a granule: the selector ConvertOptions::field takes
    std::string display;                  // how the lines name the item: the input, GRANULE:FIELD, or A + B...
    std::string shortName;                // how the progress line names it; empty: display's file name
    std::string output;
    std::optional<pardovex::BitRange> bits; // --bits: the bit field this item writes
    std::string refusal;                    // set when the item is refused before converting
    std::string concerns;                   // the file a refusal names; empty: display
    bool skipped = false;                   // -n: its output is there already
    std::atomic<int> rowsDone{0};
    std::atomic<int> rows{0};
    std::atomic<bool> running{false};
    std::size_t inputIndex = 0;
};
