// How the output tells its reader which pixels are fill: GDAL's nodata value where the fill's
// 8-bit value is one no valid sample reaches, otherwise a mask of the pixels whose sample is
// the fill sample (as GDAL writes an internal mask), or nothing.
#pragma once

#include "input/InputRaster.h"
#include "mapping/RowMapper.h"
#include "pardovex/MappingRule.h"

#include <cstdint>
#include <optional>

namespace pardovex {

struct FillMarking {
    std::optional<std::uint8_t> nodata;       // the output's GDAL_NODATA
    std::optional<std::int16_t> maskedSample; // the mask's 0 bits: pixels of this sample
};

// The fill's 8-bit value, when no sample the input counts as data maps to it: those of its
// valid range, or without one every sample of its type but the fill.
std::optional<std::uint8_t> UnambiguousNodata(std::int16_t fill, bool unsignedSamples,
                                              const std::optional<std::pair<double, double>>& validRange,
                                              const RowMapper& mapping);
std::optional<std::uint8_t> UnambiguousNodata(std::int16_t fill, bool unsignedSamples,
                                              const std::optional<std::pair<double, double>>& validRange,
                                              MappingRule rule);

// The marking for the job's mapping (a rule's, or a bit field's); allowMask false: where
// nodata cannot mark the fill, nothing does.
FillMarking ChooseFillMarking(const InputRaster& input, const RowMapper& mapping, bool allowMask);

} // namespace pardovex
