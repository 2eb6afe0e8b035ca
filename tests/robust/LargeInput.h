// Large 16-bit inputs made quickly: a few strips are encoded once and their bytes repeated,
// so that an image of gigabytes of samples costs seconds and, compressed, megabytes.
#pragma once

#include <cstdint>

// Strips repeat after this many.
constexpr std::uint32_t kDistinctStrips = 7;

// The sample at (x, y) of an image made by pardovex-make-large with that many rows per
// strip: blocks of 64 x 8 equal samples, different in every distinct strip.
inline std::int16_t LargeInputSample(std::uint32_t x, std::uint32_t y, std::uint32_t rowsPerStrip)
{
    std::uint32_t row = y % (kDistinctStrips * rowsPerStrip);
    return static_cast<std::int16_t>(((x >> 6) * 37u + (row >> 3) * 101u) % 12000u) - 2000;
}
