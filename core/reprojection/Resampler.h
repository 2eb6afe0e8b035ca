// The value of an output pixel from the source pixels around its position in the source.
//
// near: the source pixel that holds the output pixel's centre; a centre exactly on an edge
// between two source pixels takes the one to its right (or below), as floor() gives.
// mode: the most frequent sample among the source pixels the output pixel's footprint box
// overlaps (the box its upper-left and lower-right corners span in the source, as gdalwarp
// takes it), each counted once, the fill excluded; of samples counted as often, the first to reach
// that count, the box read row by row (as gdalwarp's 16-bit mode chooses).
// bilinear and cubic: the 2 x 2 and 4 x 4 kernels (cubic: Keys, a = -0.5) on the samples, the
// weights of fill and of pixels off the image left out and the rest renormalised, rounded to
// the nearest sample. The kernels keep their size when the output is coarser than the source.
// A pixel without any source sample takes the fill (FillWhereNoneIsNamed when the source
// names none).
#pragma once

#include "input/InputRaster.h"
#include "pardovex/Reprojection.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pardovex {

// Source rows [first, first + rows), each of the source's width.
struct SourceWindow {
    const std::int16_t* samples = nullptr;
    std::int64_t first = 0, rows = 0;
};

class Resampler {
public:
    Resampler(Resampling resampling, std::uint32_t sourceWidth, std::uint32_t sourceHeight,
              std::optional<std::int16_t> fill, bool unsignedSamples)
        : m_resampling(resampling), m_width(sourceWidth), m_height(sourceHeight), m_fill(fill),
          m_unsigned(unsignedSamples)
    {}

    // What an output pixel without any source sample takes.
    std::int16_t Empty() const { return m_fill.value_or(FillWhereNoneIsNamed(m_unsigned)); }

    // Whether the positions given are the output pixels' corners (mode) rather than centres.
    bool UsesCorners() const { return m_resampling == Resampling::Mode; }
    // Whether a position a hair's breadth off changes the pixels read (near, mode), so that
    // positions near a source pixel's edge must be PROJ's own.
    bool ExactAtEdges() const { return m_resampling == Resampling::Near || m_resampling == Resampling::Mode; }
    // How many source rows beyond a position's own the kernel reads, either way.
    std::int64_t Reach() const { return m_resampling == Resampling::Cubic ? 2 : 1; }

    // One output row from the positions (u, v) in source pixels: centres, columns per row
    // (width of them); or corners, rows row and row + 1, width + 1 per row.
    void ResampleRow(const SourceWindow& window, const double* u, const double* v, std::uint32_t columns,
                     std::uint32_t row, std::uint32_t width, std::int16_t* out) const;

private:
    std::int16_t Near(const SourceWindow& window, double u, double v) const;
    std::int16_t Mode(const SourceWindow& window, double u0, double v0, double u1, double v1,
                      std::vector<std::uint32_t>& counts) const;
    std::int16_t Kernel(const SourceWindow& window, double u, double v) const;
    std::int32_t Value(std::int16_t sample) const
    {
        return m_unsigned ? static_cast<std::int32_t>(static_cast<std::uint16_t>(sample)) : sample;
    }
    bool IsFill(std::int16_t sample) const { return m_fill && sample == *m_fill; }

    Resampling m_resampling;
    std::uint32_t m_width, m_height;
    std::optional<std::int16_t> m_fill;
    bool m_unsigned;
};

} // namespace pardovex
