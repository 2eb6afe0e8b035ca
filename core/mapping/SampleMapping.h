// The table the rules of pardovex/MappingRule.h are applied by.
#pragma once

#include "pardovex/MappingRule.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace pardovex {

// Every possible sample's result under one rule, computed once per run.
class MappingTable {
public:
    explicit MappingTable(MappingRule rule);

    std::uint8_t operator()(std::int16_t sample) const { return m_values[static_cast<std::uint16_t>(sample)]; }

    // One pass from the input row into the output row; allocates nothing.
    void MapRow(const std::int16_t* input, std::uint8_t* output, std::size_t width) const;

private:
    std::array<std::uint8_t, 65536> m_values;
};

} // namespace pardovex
