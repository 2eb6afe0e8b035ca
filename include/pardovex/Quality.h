// Quality applied: a field masked by a quality field of the same lattice, or a quality
// field's bits taken out as an 8-bit image.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pardovex {

// Bits lo..hi of a 16-bit quality sample, both included.
struct BitRange {
    unsigned lo = 0, hi = 0;
};

struct QualityOptions {
    // Presets separated by commas, as the user writes them ("modland-good,no-snow"); empty:
    // no mask. Those of MOD13's VI Quality bits: modland-good, modland-checked (good, or
    // check other QA), usefulness<=N (0..15), no-adjacent-cloud, no-mixed-cloud, no-snow,
    // no-shadow, land (land/water 001); of its pixel reliability: reliability<=N (0..3; -1,
    // the fill, is always masked); of any field: bits=LO-HI:V1|V2... (kept where bits LO..HI
    // hold one of the values). A pixel is kept where every preset keeps it and its quality
    // sample is not the quality field's fill; the others take the input's fill sample.
    std::string mask;
    // The quality field the mask reads: a field of the same granule, or a GeoTIFF on the
    // same lattice; both empty: the granule's own field that each preset speaks of (the
    // "VI Quality" or the "pixel reliability" field of the index field's grid).
    std::string qualityField;
    std::filesystem::path qualityFile;
    // The output is the input's bit field ((q >> lo) & (2^(hi-lo+1) - 1), hi - lo at most 7)
    // rather than the rule's mapping, 255 where the input holds its fill sample.
    std::optional<BitRange> bits;
};

// Whether mask is a list of presets the job knows, well formed (the job refuses others).
bool IsQualityMaskText(std::string_view mask);

// Whether bits is a range the job takes out: lo <= hi <= 15 and at most 8 bits.
bool IsBitRangeAllowed(const BitRange& bits);

} // namespace pardovex
