// Quality applied: a field masked by a quality field of the same lattice, or a quality
// field's bits taken out as an 8-bit image.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace pardovex {

// Bits lo..hi of a 16-bit quality sample, both included.
struct BitRange {
    unsigned lo = 0, hi = 0;
};

struct QualityOptions {
    // Presets separated by commas, as the user writes them ("modland-good,no-snow"); empty:
    // no mask.
    std::string mask;
    // The quality field the mask reads: a field of the same granule, or a GeoTIFF on the
    // same lattice; both empty: the granule's own field that the presets speak of.
    std::string qualityField;
    std::filesystem::path qualityFile;
    // The output is the bit field's value rather than the rule's mapping.
    std::optional<BitRange> bits;
};

} // namespace pardovex
