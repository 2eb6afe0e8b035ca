// The row mapping at the speed of the machine: the same values as MappingTable, computed
// with integer vector arithmetic where the processor has it.
#pragma once

#include "mapping/SampleMapping.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace pardovex {

class RowMapper {
public:
    explicit RowMapper(MappingRule rule, bool allowVectors = true);
    // A bit field through its table, one lookup a sample (the same on every engine).
    RowMapper(const BitRange& bits, std::optional<std::int16_t> fill);

    // One pass from the input row into the output row; allocates nothing.
    void MapRow(const std::int16_t* input, std::uint8_t* output, std::size_t width) const
    {
        m_kernel(m_table ? &*m_table : nullptr, input, output, width);
    }

    using Kernel = void (*)(const MappingTable* table, const std::int16_t* input, std::uint8_t* output,
                            std::size_t width);

private:
    std::optional<MappingTable> m_table; // only for the table kernel
    Kernel m_kernel;
};

} // namespace pardovex
