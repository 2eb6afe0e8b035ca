/*
 * Turns the georeferencing an input writes into a RasterPlacement, compares the CRS of two
 * placements, and shifts the georeferencing of an output. ReadPlacement takes the origin and pixel
 * size from the lattice and the keys from ReadKeys; SameCrs then compares those key lists pair by
 * pair. MovePlacement works on tags already set on a TIFF handle, and handles the same two forms
 * that ReadPlacement lets through: a 16-number matrix, or one tie point with a pixel scale.
 */
#include "mosaic/RasterPlacement.h"

#include "georef/PixelLattice.h"

#include <geotiff.h>
#include <geovalues.h>
#include <xtiffio.h>

#include <cmath>
#include <cstring>

namespace pardovex {

namespace {

constexpr std::uint16_t kCitationKeys[] = {GTCitationGeoKey, GeogCitationGeoKey, PCSCitationGeoKey};

bool IsCitation(std::uint16_t id)
{
    for (std::uint16_t citation : kCitationKeys)
        if (id == citation)
            return true;
    return false;
}

// The directory's entries (after its four-short header): id, where, count, value or offset.
std::vector<PlacementKey> ReadKeys(TIFF* tiff)
{
    std::vector<PlacementKey> keys;
    std::uint16_t count = 0, doubleCount = 0;
    std::uint16_t* directory = nullptr;
    double* doubles = nullptr;
    char* ascii = nullptr;
    // The header alone is four shorts, so a shorter directory holds no entry and directory[3]
    // could not be read.
    if (!TIFFGetField(tiff, TIFFTAG_GEOKEYDIRECTORY, &count, &directory) || !directory || count < 4)
        return keys;
    // Both tags may be absent: the pointers then stay null and the lengths 0, and keys pointing
    // into them are kept without values.
    TIFFGetField(tiff, TIFFTAG_GEODOUBLEPARAMS, &doubleCount, &doubles);
    TIFFGetField(tiff, TIFFTAG_GEOASCIIPARAMS, &ascii);
    const std::size_t asciiLength = ascii ? std::strlen(ascii) : 0;
    // The header's key count is capped by what the array holds: with 16 shorts and a header that
    // says 5, (16 - 4) / 4 = 3 entries are read.
    const std::size_t entries = std::min<std::size_t>(directory[3], (count - 4) / 4);
    for (std::size_t e = 0; e < entries; ++e) {
        const std::uint16_t* entry = directory + 4 + 4 * e;
        PlacementKey key;
        key.id = entry[0];
        if (IsCitation(key.id))
            continue;
        const std::uint16_t where = entry[1], values = entry[2], at = entry[3];
        // Where 0 means that the fourth short is the value itself; otherwise it is an index into
        // the array of the tag named by where.
        if (where == 0) {
            key.numbers.push_back(at);
        } else if (where == TIFFTAG_GEODOUBLEPARAMS) {
            for (std::size_t v = at; v < std::size_t{at} + values && v < doubleCount && doubles; ++v)
                key.numbers.push_back(doubles[v]);
        } else if (where == TIFFTAG_GEOASCIIPARAMS) {
            if (at < asciiLength)
                key.text.assign(ascii + at, std::min<std::size_t>(values, asciiLength - at));
        } else if (where == TIFFTAG_GEOKEYDIRECTORY) {
            for (std::size_t v = at; v < std::size_t{at} + values && v < count; ++v)
                key.numbers.push_back(directory[v]);
        }
        keys.push_back(std::move(key));
    }
    return keys;
}

bool Close(double a, double b)
{
    // The tolerance scales with the larger value: near 6,371,007 it is about 0.0006. Two zeros are
    // equal, since 0 <= 0, but zero equals nothing else.
    return std::fabs(a - b) <= 1e-10 * std::max(std::fabs(a), std::fabs(b));
}

} // namespace

std::optional<RasterPlacement> ReadPlacement(InputRaster& input)
{
    const WrittenGeoreferencing written(input);
    const std::optional<PixelLattice>& lattice = written.Lattice();
    // Written as !(x > 0) so that a NaN is refused too.
    if (!lattice || lattice->Rotated() || !(lattice->a[1] > 0) || !(lattice->a[5] < 0))
        return std::nullopt;
    TIFF* t = written.Tiff();
    // MovePlacement moves a single tie point.
    if (ModelTagValues(t, TIFFTAG_GEOTRANSMATRIX).size() < 16 && ModelTagValues(t, TIFFTAG_GEOTIEPOINTS).size() != 6)
        return std::nullopt;
    RasterPlacement placement;
    placement.originX = lattice->a[0];
    placement.originY = lattice->a[3];
    placement.pixelWidth = lattice->a[1];
    placement.pixelHeight = -lattice->a[5];
    placement.keys = ReadKeys(t);
    for (const PlacementKey& key : placement.keys)
        if (key.id == ProjCoordTransGeoKey && key.numbers.size() == 1 &&
            key.numbers[0] == static_cast<double>(static_cast<int>(CT_Sinusoidal)))
            placement.sinusoidal = true;
    return placement;
}

bool SameCrs(const RasterPlacement& a, const RasterPlacement& b)
{
    if (a.keys.size() != b.keys.size())
        return false;
    // Keys are compared by position, so the same keys in another order count as different. Two
    // empty lists are the same CRS.
    for (std::size_t k = 0; k < a.keys.size(); ++k) {
        const PlacementKey &x = a.keys[k], &y = b.keys[k];
        if (x.id != y.id || x.text != y.text || x.numbers.size() != y.numbers.size())
            return false;
        for (std::size_t v = 0; v < x.numbers.size(); ++v)
            if (!Close(x.numbers[v], y.numbers[v]))
                return false;
    }
    return true;
}

bool MovePlacement(TIFF* output, std::uint32_t columns, std::uint32_t rows)
{
    std::uint16_t count = 0;
    double* values = nullptr;
    if (TIFFGetField(output, TIFFTAG_GEOTRANSMATRIX, &count, &values) && values && count >= 16) {
        // Changed in a copy, because values points into libtiff's own storage, which setting the
        // tag replaces.
        std::vector<double> matrix(values, values + count);
        // Elements 3 and 7 are the model x and y of raster (0, 0). With a pixel of 30 and x at
        // 500,000, 10 columns give 499,700; matrix[5] is negative for a north-up raster, so
        // subtracting moves y north.
        matrix[3] -= columns * matrix[0];
        matrix[7] -= rows * matrix[5];
        return TIFFSetField(output, TIFFTAG_GEOTRANSMATRIX, count, matrix.data()) == 1;
    }
    double* scale = nullptr;
    std::uint16_t scaleCount = 0;
    if (!TIFFGetField(output, TIFFTAG_GEOTIEPOINTS, &count, &values) || !values || count != 6 ||
        !TIFFGetField(output, TIFFTAG_GEOPIXELSCALE, &scaleCount, &scale) || !scale || scaleCount < 2)
        return false;
    std::vector<double> tiepoint(values, values + count);
    // Numbers 3 and 4 are the tie point's model x and y. Its raster position stays, so the whole
    // lattice shifts. The scale is positive while y falls with the rows, hence the plus.
    tiepoint[3] -= columns * scale[0];
    tiepoint[4] += rows * scale[1];
    return TIFFSetField(output, TIFFTAG_GEOTIEPOINTS, count, tiepoint.data()) == 1;
}

} // namespace pardovex
