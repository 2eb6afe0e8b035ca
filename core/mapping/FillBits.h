// The fill mask's bits of a row, as a 1-bit TIFF image holds them: the first pixel in the
// first byte's highest bit, 1 for a pixel with data, 0 for one whose sample is the fill.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pardovex {

inline constexpr std::size_t MaskRowBytes(std::size_t width)
{
    return (width + 7) / 8;
}

// The bits of count samples, from bit first of row on. From a first bit that starts a byte,
// whole bytes are written, the last one's bits past count 0; otherwise only the samples' own
// bits change, so that pieces of a row may come in any widths.
void FillMaskBits(const std::int16_t* samples, std::size_t count, std::int16_t fill, std::uint8_t* row,
                  std::size_t first);

} // namespace pardovex
