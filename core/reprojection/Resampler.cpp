/*
 * Computes output pixels from source samples at positions given in source pixels. ResampleRow
 * picks the method once for a row; Near and Kernel read one position for each pixel, while Mode
 * reads two opposite corners, so its grid needs one more row and one more column than the output.
 * Samples are addressed relative to window.first, in rows of the source's full width, so the
 * window must hold each source row that is read, including a kernel's neighbours. Pixels without a
 * usable sample become Empty().
 */
#include "reprojection/Resampler.h"

#include <algorithm>
#include <cmath>

namespace pardovex {

namespace {

// Keys' cubic convolution with a = -0.5, as gdalwarp's cubic.
double CubicWeight(double distance)
{
    // The weight is 1 at distance 0 and 0 at 1 and 2. Halfway between two pixels the four weights
    // are -0.0625, 0.5625, 0.5625 and -0.0625, which add up to 1.
    const double t = std::abs(distance);
    if (t <= 1)
        return (1.5 * t - 2.5) * t * t + 1;
    if (t < 2)
        return ((-0.5 * t + 2.5) * t - 4) * t + 2;
    return 0;
}

// max(floor(x), 0), at most limit, for x not NaN, without floor(): a library call on the
// baseline x86-64 (truncation is floor for x >= 0).
std::int64_t FloorFromZero(double x, std::uint32_t limit)
{
    if (!(x > 0))
        return 0;
    // Tested before the cast, so that a huge or infinite x never reaches the conversion to an
    // integer.
    if (x >= limit)
        return limit;
    return static_cast<std::int64_t>(x);
}

// min(ceil(x), limit), for x not NaN; -1 stands for every value below 0.
std::int64_t CeilUpTo(double x, std::uint32_t limit)
{
    if (x >= limit)
        return limit;
    // The two results differ for Mode: with a box starting at column 0, an end of -0.4 gives 0 and
    // is widened to one pixel, while an end of -3 gives -1, stays below the start and leaves the
    // box empty.
    if (!(x > 0))
        return x > -1 ? 0 : -1;
    const std::int64_t whole = static_cast<std::int64_t>(x);
    // Truncation is corrected upward only when something was cut off: 3.2 gives 4, 3.0 stays 3.
    return whole + (static_cast<double>(whole) < x ? 1 : 0);
}

} // namespace

void Resampler::ResampleRow(const SourceWindow& window, const double* u, const double* v, std::uint32_t columns,
                            std::uint32_t row, std::uint32_t width, std::int16_t* out) const
{
    // columns is the stride of the position grid, not the number of pixels written, which is
    // width.
    const std::size_t at = std::size_t{row} * columns;
    switch (m_resampling) {
    case Resampling::Near:
        for (std::uint32_t column = 0; column < width; ++column)
            out[column] = Near(window, u[at + column], v[at + column]);
        break;
    case Resampling::Mode: {
        // Each thread keeps its own table, so rows can be resampled in parallel without locks and
        // the table is not allocated again for each row.
        thread_local std::vector<std::uint32_t> counts;
        for (std::uint32_t column = 0; column < width; ++column)
            out[column] = Mode(window, u[at + column], v[at + column], u[at + columns + column + 1],
                               v[at + columns + column + 1], counts);
        break;
    }
    case Resampling::Bilinear:
    case Resampling::Cubic:
        for (std::uint32_t column = 0; column < width; ++column)
            out[column] = Kernel(window, u[at + column], v[at + column]);
        break;
    }
}

std::int16_t Resampler::Near(const SourceWindow& window, double u, double v) const
{
    // NaN fails both tests.
    if (!(u >= 0 && u < m_width && v >= 0 && v < m_height))
        return Empty();
    const std::int64_t column = static_cast<std::int64_t>(u);
    const std::int64_t row = static_cast<std::int64_t>(v);
    // With window.first at 100, source row 103 begins 3 * m_width samples into the window.
    return window.samples[(row - window.first) * m_width + column];
}

std::int16_t Resampler::Mode(const SourceWindow& window, double u0, double v0, double u1, double v1,
                             std::vector<std::uint32_t>& counts) const
{
    // One NaN corner is enough to empty the pixel: the box would have no extent, and the two
    // rounding helpers do not take NaN.
    if (std::isnan(u0) || std::isnan(v0) || std::isnan(u1) || std::isnan(v1))
        return Empty();
    const double left = std::min(u0, u1), right = std::max(u0, u1);
    const double top = std::min(v0, v1), bottom = std::max(v0, v1);
    // The small nudges keep a corner a rounding error past an edge from taking in a whole
    // row or column of pixels it does not overlap.
    std::int64_t firstColumn = FloorFromZero(left + 1e-10, m_width);
    std::int64_t endColumn = CeilUpTo(right - 1e-10, m_width);
    std::int64_t firstRow = FloorFromZero(top + 1e-10, m_height);
    std::int64_t endRow = CeilUpTo(bottom - 1e-10, m_height);
    // A box with no width still takes the pixel it lies in: both corners at 5.0 give a start and
    // an end of 5, widened here to take column 5. At the right edge of the image both are m_width,
    // and the box stays empty.
    if (firstColumn == endColumn && endColumn < m_width)
        ++endColumn;
    if (firstRow == endRow && endRow < m_height)
        ++endRow;
    if (firstColumn >= endColumn || firstRow >= endRow)
        return Empty();
    // A small box: its samples and their counts in a list, in the order they come.
    constexpr std::int64_t kSmallBox = 32;
    // The box holds at most as many samples as the lists have entries, so distinct cannot run past
    // them, and the big table is left alone.
    if ((endRow - firstRow) * (endColumn - firstColumn) <= kSmallBox) {
        std::uint16_t seen[kSmallBox];
        std::uint32_t seenCounts[kSmallBox];
        int distinct = 0;
        std::uint16_t best = 0;
        std::uint32_t bestCount = 0;
        for (std::int64_t row = firstRow; row < endRow; ++row) {
            const std::int16_t* samples = window.samples + (row - window.first) * m_width;
            for (std::int64_t column = firstColumn; column < endColumn; ++column) {
                if (IsFill(samples[column]))
                    continue;
                const std::uint16_t bits = static_cast<std::uint16_t>(samples[column]);
                int i = 0;
                while (i < distinct && seen[i] != bits)
                    ++i;
                if (i == distinct) {
                    seen[distinct] = bits;
                    seenCounts[distinct++] = 0;
                }
                // Strict, as in the count for larger boxes below, so a tie is settled the same way
                // whichever path is taken.
                if (++seenCounts[i] > bestCount) {
                    bestCount = seenCounts[i];
                    best = bits;
                }
            }
        }
        return bestCount ? static_cast<std::int16_t>(best) : Empty();
    }
    // Counts by the sample's 16 bits; only the entries touched are cleared after.
    if (counts.size() != 65536)
        counts.assign(65536, 0);
    std::uint32_t best = 0, bestCount = 0;
    for (std::int64_t row = firstRow; row < endRow; ++row) {
        const std::int16_t* samples = window.samples + (row - window.first) * m_width;
        for (std::int64_t column = firstColumn; column < endColumn; ++column) {
            if (IsFill(samples[column]))
                continue;
            const std::uint16_t bits = static_cast<std::uint16_t>(samples[column]);
            // Strictly more: of samples counted as often, the first to get there wins.
            if (++counts[bits] > bestCount) {
                bestCount = counts[bits];
                best = bits;
            }
        }
    }
    // The next pixel on this thread relies on a table of zeros, because the size check above fills
    // it only once. Going over the box again touches its own samples rather than all 65536
    // entries.
    for (std::int64_t row = firstRow; row < endRow; ++row) {
        const std::int16_t* samples = window.samples + (row - window.first) * m_width;
        for (std::int64_t column = firstColumn; column < endColumn; ++column)
            counts[static_cast<std::uint16_t>(samples[column])] = 0;
    }
    if (bestCount == 0)
        return Empty();
    return static_cast<std::int16_t>(best);
}

std::int16_t Resampler::Kernel(const SourceWindow& window, double u, double v) const
{
    if (!(u >= 0 && u < m_width && v >= 0 && v < m_height))
        return Empty();
    const bool cubic = m_resampling == Resampling::Cubic;
    // Positions from the pixels' centres.
    const double x = u - 0.5, y = v - 0.5;
    // For u = 3.2, x is 2.7: bilinear uses columns 2 and 3 with weights 0.3 and 0.7, cubic uses
    // columns 1 to 4. floor is needed, not truncation, because x goes down to -0.5 and must then
    // give -1.
    const std::int64_t baseColumn = static_cast<std::int64_t>(std::floor(x)) - (cubic ? 1 : 0);
    const std::int64_t baseRow = static_cast<std::int64_t>(std::floor(y)) - (cubic ? 1 : 0);
    const int size = cubic ? 4 : 2;
    double columnWeights[4], rowWeights[4];
    for (int i = 0; i < size; ++i) {
        const double dx = x - double(baseColumn + i), dy = y - double(baseRow + i);
        columnWeights[i] = cubic ? CubicWeight(dx) : 1 - std::abs(dx);
        rowWeights[i] = cubic ? CubicWeight(dy) : 1 - std::abs(dy);
    }
    double sum = 0, weights = 0;
    for (int j = 0; j < size; ++j) {
        const std::int64_t row = baseRow + j;
        // Rows of weight 0 are skipped before their samples are touched: with v exactly on a
        // pixel's centre, the neighbouring rows need not be in the window.
        if (row < 0 || row >= m_height || rowWeights[j] == 0)
            continue;
        const std::int16_t* samples = window.samples + (row - window.first) * m_width;
        for (int i = 0; i < size; ++i) {
            const std::int64_t column = baseColumn + i;
            const double weight = rowWeights[j] * columnWeights[i];
            // Neighbours outside the image and fill samples add neither value nor weight. Dividing
            // by the weights that remain makes up for them: if column 3 above is fill, the result
            // is column 2's value alone.
            if (column < 0 || column >= m_width || weight == 0 || IsFill(samples[column]))
                continue;
            sum += weight * Value(samples[column]);
            weights += weight;
        }
    }
    if (weights == 0)
        return Empty();
    const double lowest = m_unsigned ? 0 : -32768, highest = m_unsigned ? 65535 : 32767;
    // Halves round upward, 2.5 to 3 and -2.5 to -2. The clamp is needed because cubic's negative
    // weights can carry the result past the range of the sample type.
    const double value = std::clamp(std::floor(sum / weights + 0.5), lowest, highest);
    // Keeps the low 16 bits, so an unsigned 40000 is stored as -25536 and reads back as 40000 when
    // taken as unsigned.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::int32_t>(value) & 0xffff));
}

} // namespace pardovex
