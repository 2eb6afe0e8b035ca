#include "GridGeoreferencing.h"

#include <geotiffio.h>
#include <geovalues.h>
#include <xtiffio.h>

#include <cmath>
#include <string>

namespace {

// GCTP's spheroid codes for a geographic grid, and the EPSG ellipsoids they are, with the
// names and axes GDAL's reading of the grid gives them.
struct Spheroid {
    std::int32_t gctpCode;
    int epsgEllipsoid;
    const char* name;
    double semiMajorAxis, inverseFlattening;
};
constexpr Spheroid kSpheroids[] = {
    // Also what HDF-EOS reports for every geographic grid. EPSG states it by its semi-minor axis,
    // GDAL by the inverse flattening to the 15 digits of its WKT.
    {0, Ellipse_Clarke_1866, "Clarke 1866", 6378206.4, 294.978698213898},
    {8, Ellipse_GRS_1980, "GRS 1980", 6378137, 298.257222101},
    {12, Ellipse_WGS_84, "WGS 84", 6378137, 298.257223563},
};

const Spheroid* SpheroidOfEllipsoid(int epsgEllipsoid)
{
    for (const Spheroid& spheroid : kSpheroids)
        if (spheroid.epsgEllipsoid == epsgEllipsoid)
            return &spheroid;
    return nullptr;
}

// The citations are what GDAL names a CRS it knows no name for: without them GDAL and PROJ take
// an output and GDAL's own GeoTIFF of the same field for two systems, and refuse to mosaic them.
constexpr char kUnnamedCitation[] = "unnamed";
constexpr char kCustomSphereCitation[] = "GCS Name = Unknown datum based upon the custom spheroid|"
                                         "Datum = Not specified (based on custom spheroid)|"
                                         "Ellipsoid = Custom spheroid|Primem = Greenwich|";

std::string EllipsoidCitation(const Spheroid& spheroid)
{
    return std::string("GCS Name = Unknown datum based upon the ") + spheroid.name + " ellipsoid|" +
           "Datum = Not specified (based on " + spheroid.name + " spheroid)|Primem = Greenwich|";
}

bool SetModelTags(GridGeoreferencing& out, double left, double top, double right, double bottom, const EosGrid& grid)
{
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom) ||
        !(right > left) || !(top > bottom) || grid.width == 0 || grid.height == 0)
        return false;
    out.tiepoint = {0, 0, 0, left, top, 0};
    out.pixelScale = {(right - left) / grid.width, (top - bottom) / grid.height, 0};
    return out.pixelScale[0] > 0 && out.pixelScale[1] > 0;
}

} // namespace

std::optional<GridGeoreferencing> DescribeGridGeoreferencing(const EosGrid& grid)
{
    if (grid.origin != kOriginUpperLeft)
        return std::nullopt;
    GridGeoreferencing out;
    if (grid.projection == kGctpSinusoidal) {
        const auto& parameters = grid.projectionParameters;
        // GCTP's sinusoidal is defined on a sphere, of the radius the first parameter gives.
        if (!(parameters[0] > 0) || !std::isfinite(parameters[0]))
            return std::nullopt;
        out.radius = parameters[0];
        out.centralMeridian = PackedDmsToDegrees(parameters[4]);
        out.falseEasting = parameters[6];
        out.falseNorthing = parameters[7];
        if (!std::isfinite(out.centralMeridian) || !std::isfinite(out.falseEasting) ||
            !std::isfinite(out.falseNorthing))
            return std::nullopt;
        if (!SetModelTags(out, grid.upperLeft[0], grid.upperLeft[1], grid.lowerRight[0], grid.lowerRight[1], grid))
            return std::nullopt;
        return out;
    }
    if (grid.projection == kGctpGeographic) {
        out.geographic = true;
        for (const Spheroid& spheroid : kSpheroids)
            if (spheroid.gctpCode == grid.sphere)
                out.ellipsoid = spheroid.epsgEllipsoid;
        if (out.ellipsoid == 0)
            return std::nullopt;
        if (!SetModelTags(out, PackedDmsToDegrees(grid.upperLeft[0]), PackedDmsToDegrees(grid.upperLeft[1]),
                          PackedDmsToDegrees(grid.lowerRight[0]), PackedDmsToDegrees(grid.lowerRight[1]), grid))
            return std::nullopt;
        return out;
    }
    return std::nullopt;
}

bool WriteGridGeoreferencing(TIFF* output, const GridGeoreferencing& georeferencing)
{
    GTIF* keys = GTIFNew(output);
    if (!keys)
        return false;
    TIFFSetField(output, TIFFTAG_GEOTIEPOINTS, 6, georeferencing.tiepoint.data());
    TIFFSetField(output, TIFFTAG_GEOPIXELSCALE, 3, georeferencing.pixelScale.data());
    GTIFKeySet(keys, GTRasterTypeGeoKey, TYPE_SHORT, 1, RasterPixelIsArea);
    // The doubles and the citations are stored in the order they are set: GDAL's order, so that
    // the key set is the very one GDAL writes for the field.
    if (georeferencing.geographic) {
        const Spheroid* spheroid = SpheroidOfEllipsoid(georeferencing.ellipsoid);
        if (!spheroid) {
            GTIFFree(keys);
            return false;
        }
        const std::string citation = EllipsoidCitation(*spheroid);
        GTIFKeySet(keys, GTModelTypeGeoKey, TYPE_SHORT, 1, ModelTypeGeographic);
        GTIFKeySet(keys, GeographicTypeGeoKey, TYPE_SHORT, 1, KvUserDefined);
        GTIFKeySet(keys, GeogCitationGeoKey, TYPE_ASCII, 0, citation.c_str());
        GTIFKeySet(keys, GeogGeodeticDatumGeoKey, TYPE_SHORT, 1, KvUserDefined);
        GTIFKeySet(keys, GeogAngularUnitsGeoKey, TYPE_SHORT, 1, Angular_Degree);
        GTIFKeySet(keys, GeogEllipsoidGeoKey, TYPE_SHORT, 1, spheroid->epsgEllipsoid);
        GTIFKeySet(keys, GeogInvFlatteningGeoKey, TYPE_DOUBLE, 1, spheroid->inverseFlattening);
        GTIFKeySet(keys, GeogSemiMajorAxisGeoKey, TYPE_DOUBLE, 1, spheroid->semiMajorAxis);
        GTIFKeySet(keys, GeogPrimeMeridianLongGeoKey, TYPE_DOUBLE, 1, 0.0);
    } else {
        GTIFKeySet(keys, GTModelTypeGeoKey, TYPE_SHORT, 1, ModelTypeProjected);
        GTIFKeySet(keys, GTCitationGeoKey, TYPE_ASCII, 0, kUnnamedCitation);
        GTIFKeySet(keys, ProjectedCSTypeGeoKey, TYPE_SHORT, 1, KvUserDefined);
        GTIFKeySet(keys, ProjectionGeoKey, TYPE_SHORT, 1, KvUserDefined);
        GTIFKeySet(keys, ProjCoordTransGeoKey, TYPE_SHORT, 1, CT_Sinusoidal);
        GTIFKeySet(keys, ProjCenterLongGeoKey, TYPE_DOUBLE, 1, georeferencing.centralMeridian);
        GTIFKeySet(keys, ProjFalseEastingGeoKey, TYPE_DOUBLE, 1, georeferencing.falseEasting);
        GTIFKeySet(keys, ProjFalseNorthingGeoKey, TYPE_DOUBLE, 1, georeferencing.falseNorthing);
        GTIFKeySet(keys, ProjLinearUnitsGeoKey, TYPE_SHORT, 1, Linear_Meter);
        GTIFKeySet(keys, GeographicTypeGeoKey, TYPE_SHORT, 1, KvUserDefined);
        GTIFKeySet(keys, GeogCitationGeoKey, TYPE_ASCII, 0, kCustomSphereCitation);
        GTIFKeySet(keys, GeogGeodeticDatumGeoKey, TYPE_SHORT, 1, KvUserDefined);
        GTIFKeySet(keys, GeogAngularUnitsGeoKey, TYPE_SHORT, 1, Angular_Degree);
        GTIFKeySet(keys, GeogEllipsoidGeoKey, TYPE_SHORT, 1, KvUserDefined);
        GTIFKeySet(keys, GeogSemiMajorAxisGeoKey, TYPE_DOUBLE, 1, georeferencing.radius);
        GTIFKeySet(keys, GeogSemiMinorAxisGeoKey, TYPE_DOUBLE, 1, georeferencing.radius);
        GTIFKeySet(keys, GeogPrimeMeridianLongGeoKey, TYPE_DOUBLE, 1, 0.0);
    }
    bool written = GTIFWriteKeys(keys) != 0;
    GTIFFree(keys);
    return written;
}
