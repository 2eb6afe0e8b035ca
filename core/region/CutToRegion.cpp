/*
 * Checks the region a job asks for and replaces its input with one that shows only that part. The
 * box is tested first, then the input's georeferencing is written out to get its lattice, a box in
 * degrees is taken into the input's CRS, and the window snapped from it is wrapped around the
 * input. Each step can end the work with its own status.
 */
#include "region/CutToRegion.h"

#include "georef/PixelLattice.h"
#include "region/Lattice.h"
#include "region/LonLatBox.h"
#include "region/WindowInput.h"

#include <cmath>
#include <new>

namespace pardovex {

namespace {

// NaN and infinite edges fail, and so does a box of no width or height, since both comparisons are
// strict.
bool IsBox(const Box& box)
{
    return std::isfinite(box.xmin) && std::isfinite(box.ymin) && std::isfinite(box.xmax) && std::isfinite(box.ymax) &&
           box.xmin < box.xmax && box.ymin < box.ymax;
}

} // namespace

ConvertStatus CheckRegion(const RegionOptions& region)
{
    if (region.lonLatBox) {
        const Box& box = *region.lonLatBox;
        const bool inRange = std::abs(box.xmin) <= 180 && std::abs(box.xmax) <= 180 && std::abs(box.ymin) <= 90 &&
                             std::abs(box.ymax) <= 90;
        // A west edge greater than the east, such as 170 to -170, must be caught before IsBox,
        // which would refuse it as no box at all.
        if (inRange && box.xmin > box.xmax && box.ymin < box.ymax)
            return ConvertStatus::RegionAcrossAntimeridian;
        if (!inRange || !IsBox(box))
            return ConvertStatus::RegionNotABox;
        return ConvertStatus::Ok;
    }
    // Reached only without a box in degrees: when both are given, the degrees win here and in the
    // choice of inCrs below.
    if (region.window && !IsBox(*region.window))
        return ConvertStatus::RegionNotABox;
    return ConvertStatus::Ok;
}

ConvertStatus CutToRegion(std::unique_ptr<InputRaster>& raster, const RegionOptions& region)
{
    if (!region.lonLatBox && !region.window)
        return ConvertStatus::Ok;
    if (ConvertStatus checked = CheckRegion(region); checked != ConvertStatus::Ok)
        return checked;

    const WrittenGeoreferencing georeferenced(*raster);
    if (georeferenced.OutOfMemory())
        return ConvertStatus::OutOfMemory;
    if (!georeferenced.Written())
        return ConvertStatus::GeoKeysFailed;
    const std::optional<PixelLattice>& lattice = georeferenced.Lattice();
    if (!lattice)
        return ConvertStatus::RegionWithoutLattice;

    Box inCrs;
    if (region.lonLatBox) {
        std::string crs;
        if (ConvertStatus status = CrsOfGeoKeys(georeferenced.Tiff(), crs); status != ConvertStatus::Ok)
            return status;
        if (ConvertStatus status = LonLatBoxInCrs(crs, *region.lonLatBox, inCrs); status != ConvertStatus::Ok)
            return status;
    } else {
        inCrs = *region.window;
    }
    PixelWindow window;
    if (ConvertStatus status = SnapWindow(*lattice, inCrs, raster->Width(), raster->Height(), window);
        status != ConvertStatus::Ok)
        return status;
    std::unique_ptr<InputRaster> cut(new (std::nothrow) WindowInput(std::move(raster), window));
    if (!cut)
        return ConvertStatus::OutOfMemory;
    // raster is empty by now, its input owned by cut; this hands the caller the window in its
    // place.
    raster = std::move(cut);
    return ConvertStatus::Ok;
}

} // namespace pardovex
