/*
 * Works out the position, pixel size and dimensions of a reprojected raster before any of its
 * pixels are computed. Sample points of the source go through the transformation and back, and
 * those that return to their own pixel give the footprint. Extent comes first, then pixel size,
 * then the counts, since each step divides or falls back on the one before. The order in which
 * SamplePoints lists its points is a contract: ChooseTargetGrid addresses the diagonal and the
 * edges by index.
 */
#include "reprojection/TargetGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace pardovex {

namespace {

// Sample points of the source, in its pixel grid: every pixel corner of the edges, and the
// inside on a lattice of at most kInsideSide points a side, at least kInsideStep pixels apart.
constexpr std::uint32_t kInsideStep = 16;
constexpr std::uint32_t kInsideSide = 64;
// A point is inside the source projection's domain when its round trip through the target
// lands within this many pixels of it.
constexpr double kRoundTripPixels = 1e-3;
// The largest output the grid may have, along each side.
constexpr double kMaxSide = 1 << 20;

struct Points {
    std::vector<double> x, y;
    void Add(double column, double row)
    {
        x.push_back(column);
        y.push_back(row);
    }
};

Points SamplePoints(std::uint32_t width, std::uint32_t height)
{
    Points points;
    // The corners first: the diagonal runs from the first to the second.
    points.Add(0, 0);
    points.Add(width, height);
    // Top and bottom points alternate, so within this run the previous point of the same edge is
    // two entries back. The next loop pairs left and right likewise.
    for (std::uint32_t column = 0; column <= width; ++column) {
        points.Add(column, 0);
        points.Add(column, height);
    }
    for (std::uint32_t row = 0; row <= height; ++row) {
        points.Add(0, row);
        points.Add(width, row);
    }
    // Sides of 16 pixels or fewer get no inside points, while a side of 6400 is stepped by 100.
    // The half added below puts each point at a pixel's centre.
    const std::uint32_t rowStep = std::max(kInsideStep, height / kInsideSide);
    const std::uint32_t columnStep = std::max(kInsideStep, width / kInsideSide);
    for (std::uint32_t row = rowStep; row < height; row += rowStep)
        for (std::uint32_t column = columnStep; column < width; column += columnStep)
            points.Add(column + 0.5, row + 0.5);
    return points;
}

// The value must be positive and finite for its logarithm to give a usable exponent. With four
// digits, 30.1234 has exponent 1, so the scale is 100 and 3012.34 rounds to 3012, giving 30.12.
double RoundToSignificantDigits(double value, int digits)
{
    const double scale = std::pow(10.0, digits - 1 - static_cast<int>(std::floor(std::log10(value))));
    return std::round(value * scale) / scale;
}

} // namespace

ChosenGrid ChooseTargetGrid(const ProjLibrary& proj, PJ* sourceToTarget, bool geographicTarget,
                            const SourceGeoreferencing& source, std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                            const ReprojectionOptions& options)
{
    // The choice starts as Invalid, so a plain early return refuses the grid.
    ChosenGrid chosen;
    const Points pixels = SamplePoints(sourceWidth, sourceHeight);
    const std::size_t count = pixels.x.size();
    std::vector<double> x(count), y(count);
    for (std::size_t i = 0; i < count; ++i)
        source.toCrs.Apply(pixels.x[i], pixels.y[i], x[i], y[i]);
    // PROJ overwrites the arrays it is given, hence a fresh copy for each direction.
    std::vector<double> tx = x, ty = y;
    proj.proj_trans_generic(sourceToTarget, PJ_FWD, tx.data(), sizeof(double), count, ty.data(), sizeof(double), count,
                            nullptr, 0, 0, nullptr, 0, 0);
    std::vector<double> rx = tx, ry = ty;
    proj.proj_trans_generic(sourceToTarget, PJ_INV, rx.data(), sizeof(double), count, ry.data(), sizeof(double), count,
                            nullptr, 0, 0, nullptr, 0, 0);
    const std::optional<Affine> toPixels = source.toCrs.Inverse();
    std::vector<bool> valid(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(tx[i]) || !std::isfinite(ty[i]) || tx[i] == HUGE_VAL || !std::isfinite(rx[i]) ||
            !std::isfinite(ry[i]))
            continue;
        // Comparing in pixels keeps one tolerance for sources in degrees and in metres.
        double column = 0, row = 0;
        toPixels->Apply(rx[i], ry[i], column, row);
        valid[i] =
            std::abs(column - pixels.x[i]) <= kRoundTripPixels && std::abs(row - pixels.y[i]) <= kRoundTripPixels;
    }

    Box extent;
    if (options.extent) {
        extent = *options.extent;
    } else {
        // With no valid point the limits stay inverted, and the strict comparisons below refuse
        // that as well as a footprint without area.
        double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
        for (std::size_t i = 0; i < count; ++i)
            if (valid[i]) {
                minX = std::min(minX, tx[i]);
                maxX = std::max(maxX, tx[i]);
                minY = std::min(minY, ty[i]);
                maxY = std::max(maxY, ty[i]);
            }
        if (!(minX < maxX) || !(minY < maxY))
            return chosen;
        if (geographicTarget) {
            // Along the edges, neighbouring points a pixel apart: a jump of half the world
            // is the antimeridian.
            const std::size_t edgeEnd = 2 + 2 * (std::size_t{sourceWidth} + 1) + 2 * (std::size_t{sourceHeight} + 1);
            for (std::size_t i = 4; i < edgeEnd; ++i)
                if (valid[i] && valid[i - 2] && std::abs(tx[i] - tx[i - 2]) > 180) {
                    chosen.choice = GridChoice::AcrossAntimeridian;
                    return chosen;
                }
        }
        extent.xmin = minX;
        extent.xmax = maxX;
        extent.ymin = minY;
        extent.ymax = maxY;
    }
    if (!(extent.xmin < extent.xmax) || !(extent.ymin < extent.ymax))
        return chosen;

    double xResolution = 0, yResolution = 0;
    if (options.xResolution) {
        xResolution = *options.xResolution;
        yResolution = options.yResolution.value_or(xResolution);
    } else {
        // Signs don't matter to hypot. A diagonal from (0, 0) to (0.4, -0.3) over 4000 x 3000
        // pixels gives 0.5 / 5000 = 0.0001. If a corner is invalid or the diagonal runs along an
        // axis, the extent's own diagonal stands in.
        double dx = tx[1] - tx[0], dy = ty[1] - ty[0];
        if (!valid[0] || !valid[1] || dx == 0 || dy == 0) {
            dx = extent.xmax - extent.xmin;
            dy = extent.ymax - extent.ymin;
        }
        const double diagonalPixels = std::hypot(static_cast<double>(sourceWidth), static_cast<double>(sourceHeight));
        xResolution = yResolution = RoundToSignificantDigits(std::hypot(dx, dy) / diagonalPixels, 4);
    }
    if (!(xResolution > 0) || !(yResolution > 0) || !std::isfinite(xResolution) || !std::isfinite(yResolution))
        return chosen;

    double west = extent.xmin, north = extent.ymax, width = 0, height = 0;
    // Snapping 103 to 198 at a pixel size of 10 gives west 100 and width 20 - 10 = 10. Unsnapped,
    // 9.5 rounds to 10 and the east edge moves to 203, as west and north stay fixed.
    if (options.snap) {
        west = std::floor(extent.xmin / xResolution) * xResolution;
        north = std::ceil(extent.ymax / yResolution) * yResolution;
        width = std::ceil(extent.xmax / xResolution) - std::floor(extent.xmin / xResolution);
        height = std::ceil(extent.ymax / yResolution) - std::floor(extent.ymin / yResolution);
    } else {
        // As gdalwarp rounds a given extent: to the nearest whole number of pixels.
        width = std::max(1.0, std::round((extent.xmax - extent.xmin) / xResolution));
        height = std::max(1.0, std::round((extent.ymax - extent.ymin) / yResolution));
    }
    // Checked while still double, because converting a value beyond the integer's range is
    // undefined. The negated comparisons also catch NaN.
    if (!(width >= 1) || !(height >= 1) || width > kMaxSide || height > kMaxSide)
        return chosen;
    chosen.grid.west = west;
    chosen.grid.north = north;
    chosen.grid.xResolution = xResolution;
    chosen.grid.yResolution = yResolution;
    chosen.grid.width = static_cast<std::uint32_t>(width);
    chosen.grid.height = static_cast<std::uint32_t>(height);
    chosen.choice = GridChoice::Ok;
    return chosen;
}

} // namespace pardovex
