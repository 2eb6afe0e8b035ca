/*
 * Turns the GeoTIFF keys and pixel lattice an input writes into an affine map and a CRS definition
 * for PROJ. ReadSourceGeoreferencing opens the key set and hands a KeyReader to CrsDefinition,
 * which takes an EPSG code where there is one and otherwise joins a projection part and an earth
 * part into one PROJ string. A piece that cannot be expressed comes back as an empty optional and
 * makes the whole result empty, so no partial georeferencing gets out.
 */
#include "reprojection/SourceGeoreferencing.h"

#include "georef/Georeferencing.h"
#include "georef/PixelLattice.h"

#include <geo_normalize.h>
#include <geotiff.h>
#include <geovalues.h>
#include <xtiffio.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace pardovex {

namespace {

// The GeoTIFF value for "user-defined": a CRS key that holds it names no EPSG code, so the single
// parameters are read instead.
constexpr int kUserDefined = 32767;

// Borrows the key set without freeing it, so a reader must not be used after GTIFFree. A missing
// key gives an empty optional, which lets callers tell it from a stored 0.
class KeyReader {
public:
    explicit KeyReader(GTIF* keys) : m_keys(keys) {}

    std::optional<int> Short(geokey_t key) const
    {
        unsigned short value = 0;
        // GTIFKeyGet returns how many values it copied; one is asked for, from index 0, so
        // anything but 1 counts as missing.
        if (GTIFKeyGet(m_keys, key, &value, 0, 1) != 1)
            return std::nullopt;
        return value;
    }
    std::optional<double> Double(geokey_t key) const
    {
        double value = 0;
        if (GTIFKeyGet(m_keys, key, &value, 0, 1) != 1)
            return std::nullopt;
        return value;
    }

private:
    GTIF* m_keys;
};

// 17 significant digits bring back the same double when parsed. The longest result has 24
// characters (sign, 17 digits, point, e-308), which fits the buffer.
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The ellipsoid (and datum, where it is WGS 84) of a user-defined CRS, as PROJ parameters.
std::optional<std::string> EarthParameters(const KeyReader& keys)
{
    // The strings built here carry no +pm, so a meridian other than 0 has to be refused; a missing
    // key counts as Greenwich.
    if (std::optional<double> prime = keys.Double(GeogPrimeMeridianLongGeoKey); prime && *prime != 0)
        return std::nullopt;
    const std::optional<int> geographic = keys.Short(GeographicTypeGeoKey);
    const std::optional<double> major = keys.Double(GeogSemiMajorAxisGeoKey);
    // Axes other than the code's win, as in GDAL, which reads the keys' own values.
    if (geographic && *geographic == GCS_WGS_84 && (!major || std::abs(*major - 6378137.0) < 1e-3))
        return std::string(" +datum=WGS84");
    if (!major || !(*major > 0))
        return std::nullopt;
    // The minor axis is tried first because it can also describe a sphere: with both axes 6371000
    // this gives +a=6371000 +b=6371000, whereas an inverse flattening of 0 fails the test below.
    if (std::optional<double> minor = keys.Double(GeogSemiMinorAxisGeoKey); minor && *minor > 0)
        return " +a=" + Number(*major) + " +b=" + Number(*minor);
    if (std::optional<double> flattening = keys.Double(GeogInvFlatteningGeoKey); flattening && *flattening > 0)
        return " +a=" + Number(*major) + " +rf=" + Number(*flattening);
    return std::nullopt;
}

// Gives the leading +proj part of the definition; EarthParameters starts with a space so that it
// can follow directly. Missing parameters count as 0, the scale as 1.
std::optional<std::string> ProjectionParameters(const KeyReader& keys)
{
    const std::optional<int> method = keys.Short(ProjCoordTransGeoKey);
    if (!method)
        return std::nullopt;
    auto value = [&keys](geokey_t key) { return Number(keys.Double(key).value_or(0)); };
    // Metres, as PROJ expects for +x_0 and +y_0: CrsDefinition has turned away other linear units
    // before it calls this.
    const std::string offsets = " +x_0=" + value(ProjFalseEastingGeoKey) + " +y_0=" + value(ProjFalseNorthingGeoKey);
    switch (*method) {
    case CT_Sinusoidal: {
        // GDAL reads the centre from either key.
        std::optional<double> centre = keys.Double(ProjCenterLongGeoKey);
        if (!centre)
            centre = keys.Double(ProjNatOriginLongGeoKey);
        return "+proj=sinu +lon_0=" + Number(centre.value_or(0)) + offsets;
    }
    case CT_AlbersEqualArea:
        return "+proj=aea +lat_1=" + value(ProjStdParallel1GeoKey) + " +lat_2=" + value(ProjStdParallel2GeoKey) +
               " +lat_0=" + value(ProjNatOriginLatGeoKey) + " +lon_0=" + value(ProjNatOriginLongGeoKey) + offsets;
    case CT_TransverseMercator:
        return "+proj=tmerc +lat_0=" + value(ProjNatOriginLatGeoKey) + " +lon_0=" + value(ProjNatOriginLongGeoKey) +
               " +k=" + Number(keys.Double(ProjScaleAtNatOriginGeoKey).value_or(1)) + offsets;
    case CT_LambertAzimEqualArea:
        return "+proj=laea +lat_0=" + value(ProjCenterLatGeoKey) + " +lon_0=" + value(ProjCenterLongGeoKey) + offsets;
    default:
        return std::nullopt;
    }
}

std::optional<std::string> CrsDefinition(const KeyReader& keys)
{
    const std::optional<int> model = keys.Short(GTModelTypeGeoKey);
    if (model == ModelTypeProjected) {
        // A code settles the CRS without a look at the other keys: 32633 gives "EPSG:32633".
        if (std::optional<int> code = keys.Short(ProjectedCSTypeGeoKey); code && *code != kUserDefined)
            return "EPSG:" + std::to_string(*code);
        if (std::optional<int> units = keys.Short(ProjLinearUnitsGeoKey); units && *units != Linear_Meter)
            return std::nullopt;
        std::optional<std::string> projection = ProjectionParameters(keys);
        std::optional<std::string> earth = EarthParameters(keys);
        if (!projection || !earth)
            return std::nullopt;
        // +type=crs makes PROJ take the string as a CRS; without it a +proj string is read as a
        // coordinate operation.
        return *projection + *earth + " +units=m +no_defs +type=crs";
    }
    if (model == ModelTypeGeographic) {
        if (std::optional<int> code = keys.Short(GeographicTypeGeoKey); code && *code != kUserDefined)
            return "EPSG:" + std::to_string(*code);
        if (std::optional<int> units = keys.Short(GeogAngularUnitsGeoKey); units && *units != Angular_Degree)
            return std::nullopt;
        std::optional<std::string> earth = EarthParameters(keys);
        if (!earth)
            return std::nullopt;
        return "+proj=longlat" + *earth + " +no_defs +type=crs";
    }
    return std::nullopt;
}

} // namespace

// Inverts the 2 x 2 part, then derives the offsets from it, so a[0] and a[3] must come last. For
// {100, 10, 0, 200, 0, -10} the determinant is -100 and the inverse {-10, 0.1, 0, 20, 0, -0.1},
// which takes (100, 200) back to (0, 0).
std::optional<Affine> Affine::Inverse() const
{
    const double determinant = a[1] * a[5] - a[2] * a[4];
    if (!std::isfinite(determinant) || determinant == 0)
        return std::nullopt;
    Affine inverse;
    inverse.a[1] = a[5] / determinant;
    inverse.a[2] = -a[2] / determinant;
    inverse.a[4] = -a[4] / determinant;
    inverse.a[5] = a[1] / determinant;
    inverse.a[0] = -(a[0] * inverse.a[1] + a[3] * inverse.a[2]);
    inverse.a[3] = -(a[0] * inverse.a[4] + a[3] * inverse.a[5]);
    return inverse;
}

std::optional<SourceGeoreferencing> ReadSourceGeoreferencing(InputRaster& input)
{
    const WrittenGeoreferencing written(input);
    TIFF* tiff = written.Tiff();
    if (!tiff)
        return std::nullopt;
    GTIF* keySet = NewKeySet(tiff);
    if (!keySet)
        return std::nullopt;
    std::optional<std::string> crs = CrsDefinition(KeyReader(keySet));
    // Freed before the checks below, so that no return leaks it; crs holds its own string by now.
    GTIFFree(keySet);
    if (!crs || !written.Lattice())
        return std::nullopt;
    SourceGeoreferencing source;
    source.toCrs.a = written.Lattice()->a;
    source.crs = *crs;
    // The tag is GDAL's own, so libtiff knows it only when it has been registered; asking for the
    // field first avoids a TIFFGetField on an unknown tag. The text it returns belongs to the TIFF
    // handle and is copied into nodataText here.
    const TIFFField* nodataField = TIFFFieldWithTag(tiff, TIFFTAG_GDAL_NODATA);
    char* nodata = nullptr;
    if (nodataField && TIFFGetField(tiff, TIFFTAG_GDAL_NODATA, &nodata) && nodata)
        source.nodataText = nodata;
    return source;
}

} // namespace pardovex
