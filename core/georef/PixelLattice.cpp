/*
 * Derives from a TIFF's model tags the affine map from pixel column and row to model coordinates.
 * ReadPixelLattice prefers the transformation matrix to tiepoint and scale, rejects a map that
 * cannot be inverted, then allows for the raster type. WrittenGeoreferencing runs the same reading
 * on georeferencing that a raster has just written.
 */
#include "georef/PixelLattice.h"

#include "georef/Georeferencing.h"

#include <geotiffio.h>
#include <xtiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pardovex {

namespace {

bool PixelsArePoints(TIFF* georeferenced)
{
    GTIF* keys = NewKeySet(georeferenced);
    if (!keys)
        return false;
    // GTIFKeyGet leaves this value alone when the key is absent, so area is the default.
    unsigned short rasterType = RasterPixelIsArea;
    GTIFKeyGet(keys, GTRasterTypeGeoKey, &rasterType, 0, 1);
    GTIFFree(keys);
    return rasterType == RasterPixelIsPoint;
}

} // namespace

std::vector<double> ModelTagValues(TIFF* georeferenced, ttag_t tag)
{
    std::uint16_t count = 0;
    double* values = nullptr;
    if (!TIFFGetField(georeferenced, tag, &count, &values) || !values)
        return {};
    return std::vector<double>(values, values + count);
}

LatticeRead ReadPixelLattice(TIFF* georeferenced, PixelLattice& lattice)
{
    std::array<double, 6>& a = lattice.a;
    const std::vector<double> matrix = ModelTagValues(georeferenced, TIFFTAG_GEOTRANSMATRIX);
    const std::vector<double> tiepoints = ModelTagValues(georeferenced, TIFFTAG_GEOTIEPOINTS);
    const std::vector<double> scale = ModelTagValues(georeferenced, TIFFTAG_GEOPIXELSCALE);
    if (matrix.size() >= 16) {
        // The matrix is 4 by 4, row by row. The result is ordered so that x = a[0] + column * a[1]
        // + row * a[2], and y likewise from a[3] to a[5].
        a = {matrix[3], matrix[0], matrix[1], matrix[7], matrix[4], matrix[5]};
    } else if (tiepoints.size() >= 6 && scale.size() >= 2) {
        // Moves the first tiepoint back to pixel (0, 0), with y falling as rows grow: pixel (100,
        // 50) at (500000, 4000000) and scale 10 give the origin (499000, 4000500).
        a = {tiepoints[3] - tiepoints[0] * scale[0], scale[0], 0, tiepoints[4] + tiepoints[1] * scale[1], 0, -scale[1]};
    } else {
        return LatticeRead::NoModelTags;
    }
    // Zero means the pixels collapse onto a line or a point. Finite terms can still overflow in
    // the product, hence the separate test of the determinant.
    const double determinant = a[1] * a[5] - a[2] * a[4];
    if (!std::all_of(a.begin(), a.end(), [](double v) { return std::isfinite(v); }) || determinant == 0 ||
        !std::isfinite(determinant))
        return LatticeRead::NoImage;
    // A point's coordinates name its pixel's centre: the lattice's corner is half a pixel off.
    if (PixelsArePoints(georeferenced)) {
        a[0] -= 0.5 * (a[1] + a[2]);
        a[3] -= 0.5 * (a[4] + a[5]);
    }
    return LatticeRead::Ok;
}

WrittenGeoreferencing::WrittenGeoreferencing(InputRaster& raster) : m_tiff(OpenMemory("w", m_file, m_reports))
{
    if (!m_tiff || !raster.WriteGeoreferencing(m_tiff.get()))
        return;
    // Set before the reading, so that georeferencing written without a usable lattice can be told
    // from none written.
    m_written = true;
    PixelLattice lattice;
    m_read = ReadPixelLattice(m_tiff.get(), lattice);
    if (m_read == LatticeRead::Ok)
        m_lattice = lattice;
}

} // namespace pardovex
