// The table the rules of pardovex/MappingRule.h are applied by.
#pragma once

#include "pardovex/MappingRule.h"
#include "pardovex/Quality.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace pardovex {

// A bit field's value, ((q >> lo) & (2^(hi-lo+1) - 1)), as a byte; 255 for the fill sample.
std::uint8_t BitFieldSample(const BitRange& bits, std::optional<std::int16_t> fill, std::int16_t sample);

// Every possible sample's result under one rule, or as one bit field, computed once per run.
class MappingTable {
public:
    explicit MappingTable(MappingRule rule);
    // bits within IsBitRangeAllowed.
    MappingTable(const BitRange& bits, std::optional<std::int16_t> fill);

    std::uint8_t operator()(std::int16_t sample) const { return m_values[static_cast<std::uint16_t>(sample)]; }

    // One pass from the input row into the output row; allocates nothing.
    void MapRow(const std::int16_t* input, std::uint8_t* output, std::size_t width) const;

private:
    std::array<std::uint8_t, 65536> m_values;
};

} // namespace pardovex
