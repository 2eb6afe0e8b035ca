/*
 * Turns a box in CRS units into whole pixels, and shifts georeferencing tags to match such a
 * window. SnapWindow inverts the lattice's affine transform at the box's four corners and snaps
 * the range they span. MoveGeoreferencing then works on tags already present on the output, so
 * they must be set before it is called.
 */
#include "region/Lattice.h"

#include <xtiffio.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pardovex {

ConvertStatus SnapWindow(const PixelLattice& lattice, const Box& box, std::uint32_t width, std::uint32_t height,
                         PixelWindow& window)
{
    const std::array<double, 6>& a = lattice.a;
    const double determinant = a[1] * a[5] - a[2] * a[4];
    // Starting from inverted infinities, the ranges take in all four corners, which a rotated or
    // flipped lattice needs: there the lowest column may come from any of them.
    double columns[2] = {INFINITY, -INFINITY}, rows[2] = {INFINITY, -INFINITY};
    for (double x : {box.xmin, box.xmax})
        for (double y : {box.ymin, box.ymax}) {
            const double dx = x - a[0], dy = y - a[3];
            const double column = (a[5] * dx - a[2] * dy) / determinant;
            const double row = (a[1] * dy - a[4] * dx) / determinant;
            columns[0] = std::min(columns[0], column);
            columns[1] = std::max(columns[1], column);
            rows[0] = std::min(rows[0], row);
            rows[1] = std::max(rows[1], row);
        }
    // Outward to whole pixels, then within the image; clamped first, so that a box far away
    // cannot overflow the conversion to integers.
    auto span = [](const double(&edges)[2], std::uint32_t size, std::uint32_t& first, std::uint32_t& count) {
        // A determinant of 0 leaves infinities or NaN in the divisions above, and casting those to
        // integers would be undefined.
        if (!std::isfinite(edges[0]) || !std::isfinite(edges[1]))
            return false;
        // Edges 2.99995 and 5.00005 become 3.00005 and 4.99995, so start is 3 and end is 5: two
        // pixels instead of four.
        double start = std::floor(std::clamp(edges[0] + kOnLatticeLine, -1.0, size + 1.0));
        double end = std::ceil(std::clamp(edges[1] - kOnLatticeLine, -1.0, size + 1.0));
        end = std::max(end, start + 1); // a box within a pixel, its edges within the tolerance
        start = std::max(start, 0.0);
        end = std::min(end, static_cast<double>(size));
        // A box wholly left of the image has both edges clamped to -1 and ends with start and end
        // at 0, so it is refused.
        if (!(end > start))
            return false;
        first = static_cast<std::uint32_t>(start);
        count = static_cast<std::uint32_t>(end - start);
        return true;
    };
    if (!span(columns, width, window.column, window.width) || !span(rows, height, window.row, window.height))
        return ConvertStatus::RegionOutsideInput;
    return ConvertStatus::Ok;
}

bool MoveGeoreferencing(TIFF* output, const PixelWindow& window)
{
    std::vector<double> matrix = ModelTagValues(output, TIFFTAG_GEOTRANSMATRIX);
    if (matrix.size() >= 16) {
        // The matrix is 4 by 4 in row order, and entries 3 and 7 are the model x and y of raster
        // position (0, 0). With 30 in entry 0 and 0 in entry 1, a window at column 10 adds 300 to
        // x.
        matrix[3] += matrix[0] * window.column + matrix[1] * window.row;
        matrix[7] += matrix[4] * window.column + matrix[5] * window.row;
        return TIFFSetField(output, TIFFTAG_GEOTRANSMATRIX, static_cast<std::uint16_t>(matrix.size()), matrix.data());
    }
    std::vector<double> tiepoints = ModelTagValues(output, TIFFTAG_GEOTIEPOINTS);
    const std::vector<double> scale = ModelTagValues(output, TIFFTAG_GEOPIXELSCALE);
    if (tiepoints.size() < 6 || scale.size() < 2)
        return false;
    // Each tie point keeps its raster position and takes the model point that the window
    // puts there.
    for (std::size_t i = 0; i + 6 <= tiepoints.size(); i += 6) {
        tiepoints[i + 3] += scale[0] * window.column;
        // The vertical scale is positive while y falls as rows grow, hence the minus: scale 30 and
        // row 20 lower y by 600.
        tiepoints[i + 4] -= scale[1] * window.row;
    }
    return TIFFSetField(output, TIFFTAG_GEOTIEPOINTS, static_cast<std::uint16_t>(tiepoints.size()), tiepoints.data());
}

} // namespace pardovex
