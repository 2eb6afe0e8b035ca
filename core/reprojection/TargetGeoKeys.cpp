/*
 * Describes a PROJ CRS as an ordered list of GeoKeys and puts such a list on a GeoTIFF key set.
 * DescribeTargetKeys sorts by CRS type, checks the units and asks EpsgCode whether a code will do;
 * if not, UserGeographicKeys and UserProjectionKeys spell out the earth and the projection. All of
 * them append to one local KeyList, so a step that fails halfway discards the list with it.
 * WriteTargetKeys needs only the finished list, not PROJ.
 */
#include "reprojection/TargetGeoKeys.h"

#include <geotiff.h>
#include <geovalues.h>

#include <cmath>
#include <cstring>
#include <map>

namespace pardovex {

namespace {

// Written to a key that calls for a code when the CRS has none; the keys that hold the parameters
// then define it.
constexpr int kUserDefined = 32767;

// The EPSG codes of the operation parameters the GeoKeys below take.
enum Parameter {
    // Codes 8801 to 8807 belong to methods with a natural origin, 8821 to 8827 to those with a
    // false origin, which here is Albers alone.
    kLatitudeOfOrigin = 8801,
    kLongitudeOfOrigin = 8802,
    kScaleAtOrigin = 8805,
    kFalseEasting = 8806,
    kFalseNorthing = 8807,
    kLatitudeOfFalseOrigin = 8821,
    kLongitudeOfFalseOrigin = 8822,
    kFirstParallel = 8823,
    kSecondParallel = 8824,
    kEastingAtFalseOrigin = 8826,
    kNorthingAtFalseOrigin = 8827,
};

// Collects keys in the order of the calls. Each entry gets exactly one of its three values, and
// WriteTargetKeys picks the key's type by which one is set.
class KeyList {
public:
    void Short(int key, int value) { m_keys.push_back({key, value, std::nullopt, std::nullopt}); }
    void Double(int key, double value) { m_keys.push_back({key, std::nullopt, value, std::nullopt}); }
    void Text(int key, std::string value) { m_keys.push_back({key, std::nullopt, std::nullopt, std::move(value)}); }
    // Moves the list out, so it is to be called once, after the last key.
    std::vector<GeoKeyValue> Take() { return std::move(m_keys); }

private:
    std::vector<GeoKeyValue> m_keys;
};

// Returns a copy, so the name stays valid after the PROJ object is gone. A null object and one
// without a name both give "unknown".
std::string NameOf(const ProjLibrary& proj, PJ* object)
{
    const char* name = object ? proj.proj_get_name(object) : nullptr;
    return name ? name : "unknown";
}

// Whether two CRSs have datums of one name; true for objects that are not CRSs.
bool SameDatumName(const ProjLibrary& proj, PJ_CONTEXT* context, PJ* one, PJ* other)
{
    // EllipsoidOf sends ellipsoids through EpsgCode too, and these have no datum to compare.
    if (proj.proj_get_type(one) == PJ_TYPE_ELLIPSOID)
        return true;
    ProjObject oneGeodetic(&proj, proj.proj_crs_get_geodetic_crs(context, one));
    ProjObject otherGeodetic(&proj, proj.proj_crs_get_geodetic_crs(context, other));
    if (!oneGeodetic || !otherGeodetic)
        return false;
    // The forced call also gives a datum for a CRS defined on a datum ensemble, such as WGS 84,
    // where the plain call gives null.
    ProjObject oneDatum(&proj, proj.proj_crs_get_datum_forced(context, oneGeodetic.Get()));
    ProjObject otherDatum(&proj, proj.proj_crs_get_datum_forced(context, otherGeodetic.Get()));
    return oneDatum && otherDatum && NameOf(proj, oneDatum.Get()) == NameOf(proj, otherDatum.Get());
}

// Takes the object's own EPSG identifier if it has one; with none, or one of another authority, it
// has PROJ search the EPSG database and looks at the first candidate only. An empty result makes
// callers write the object out by its parameters.
std::optional<int> EpsgCode(const ProjLibrary& proj, PJ_CONTEXT* context, PJ* object)
{
    const char* authority = proj.proj_get_id_auth_name(object, 0);
    const char* code = proj.proj_get_id_code(object, 0);
    if (authority && code && std::strcmp(authority, "EPSG") == 0)
        return std::atoi(code);
    int* confidence = nullptr;
    PJ_OBJ_LIST* matches = proj.proj_identify(context, object, "EPSG", nullptr, &confidence);
    std::optional<int> found;
    // 70 and up: equivalent, whatever the names (the CRS of a PROJ string has none); but
    // PROJ takes an unnamed datum for any on the same ellipsoid, which GDAL does not.
    if (matches && proj.proj_list_get_count(matches) > 0 && confidence && confidence[0] >= 70) {
        ProjObject match(&proj, proj.proj_list_get(context, matches, 0));
        const char* matchCode = match ? proj.proj_get_id_code(match.Get(), 0) : nullptr;
        // A confidence of 100 is enough alone; from 70 to 99 the datum names must agree as well.
        // So a candidate at 70 whose datum is "World Geodetic System 1984" is turned down for a
        // CRS whose datum is "unknown".
        if (matchCode && (confidence[0] == 100 || SameDatumName(proj, context, object, match.Get())))
            found = std::atoi(matchCode);
    }
    // PROJ allocated both and leaves them to the caller. There is no return between proj_identify
    // and here, so they are freed whether or not a match was found.
    proj.proj_int_list_destroy(confidence);
    proj.proj_list_destroy(matches);
    return found;
}

// Axes are in metres. For a sphere inverseFlattening is 0, as PROJ reports it, and must not be
// written as a flattening; EllipsoidAxes looks at the sphere flag for this.
struct Ellipsoid {
    double semiMajor = 0, semiMinor = 0, inverseFlattening = 0;
    bool sphere = false;
    std::optional<int> code;
    std::string name;
};

// Works for a projected CRS as for a geographic one, since PROJ finds the ellipsoid beneath
// either. A missing EPSG code is no failure here; it only leaves code empty.
std::optional<Ellipsoid> EllipsoidOf(const ProjLibrary& proj, PJ_CONTEXT* context, PJ* crs)
{
    ProjObject ellipsoid(&proj, proj.proj_get_ellipsoid(context, crs));
    if (!ellipsoid)
        return std::nullopt;
    Ellipsoid described;
    int computed = 0;
    if (!proj.proj_ellipsoid_get_parameters(context, ellipsoid.Get(), &described.semiMajor, &described.semiMinor,
                                            &computed, &described.inverseFlattening))
        return std::nullopt;
    described.sphere = described.inverseFlattening == 0;
    described.code = EpsgCode(proj, context, ellipsoid.Get());
    described.name = NameOf(proj, ellipsoid.Get());
    return described;
}

// A sphere is given by its two equal axes, any other ellipsoid by the major axis and inverse
// flattening, for example 6378137 and 298.257223563 for WGS 84. EarthParameters in
// SourceGeoreferencing.cpp can read both forms back.
void EllipsoidAxes(KeyList& keys, const Ellipsoid& ellipsoid)
{
    keys.Double(GeogSemiMajorAxisGeoKey, ellipsoid.semiMajor);
    if (ellipsoid.sphere)
        keys.Double(GeogSemiMinorAxisGeoKey, ellipsoid.semiMinor);
    else
        keys.Double(GeogInvFlatteningGeoKey, ellipsoid.inverseFlattening);
}

// The geographic part of a CRS without a code, as GDAL states it.
bool UserGeographicKeys(const ProjLibrary& proj, PJ_CONTEXT* context, PJ* crs, KeyList& keys)
{
    // Both objects are fetched before the first key is added, so a false result leaves the list as
    // it was. The ellipsoid is needed on either path, because the axes are written even next to an
    // EPSG code.
    ProjObject geodetic(&proj, proj.proj_crs_get_geodetic_crs(context, crs));
    std::optional<Ellipsoid> ellipsoid = EllipsoidOf(proj, context, crs);
    if (!geodetic || !ellipsoid)
        return false;
    if (std::optional<int> code = EpsgCode(proj, context, geodetic.Get())) {
        keys.Short(GeographicTypeGeoKey, *code);
        keys.Text(GeogCitationGeoKey, NameOf(proj, geodetic.Get()));
        keys.Short(GeogAngularUnitsGeoKey, Angular_Degree);
        EllipsoidAxes(keys, *ellipsoid);
        return true;
    }
    // GDAL's citation of an unnamed datum, which it reads the names back from; it names the
    // ellipsoid only when the ellipsoid has no code.
    ProjObject datum(&proj, proj.proj_crs_get_datum_forced(context, geodetic.Get()));
    // With no names and no ellipsoid code the finished text is "GCS Name = unknown|Datum =
    // unknown|Ellipsoid = unknown|Primem = Greenwich|".
    std::string citation = "GCS Name = " + NameOf(proj, geodetic.Get()) + "|Datum = " + NameOf(proj, datum.Get());
    if (!ellipsoid->code)
        citation += "|Ellipsoid = " + ellipsoid->name;
    keys.Short(GeographicTypeGeoKey, kUserDefined);
    keys.Text(GeogCitationGeoKey, citation + "|Primem = Greenwich|");
    keys.Short(GeogGeodeticDatumGeoKey, kUserDefined);
    keys.Short(GeogAngularUnitsGeoKey, Angular_Degree);
    // The ellipsoid may have a code although the geographic CRS has none; it is looked up on its
    // own in EllipsoidOf.
    keys.Short(GeogEllipsoidGeoKey, ellipsoid->code.value_or(kUserDefined));
    EllipsoidAxes(keys, *ellipsoid);
    keys.Double(GeogPrimeMeridianLongGeoKey, 0);
    return true;
}

// The parameters of the CRS's projection, by their EPSG codes; empty for a method without them.
std::optional<std::map<int, double>> ProjectionParameters(const ProjLibrary& proj, PJ_CONTEXT* context, PJ* crs,
                                                          std::string& method)
{
    // For a projected CRS this is its map projection, the conversion from the base geographic CRS.
    ProjObject operation(&proj, proj.proj_crs_get_coordoperation(context, crs));
    if (!operation)
        return std::nullopt;
    const char* methodName = nullptr;
    if (!proj.proj_coordoperation_get_method_info(context, operation.Get(), &methodName, nullptr, nullptr) ||
        !methodName)
        return std::nullopt;
    // The name PROJ returns lives only as long as the operation, so the caller gets a copy.
    method = methodName;
    std::map<int, double> parameters;
    const int count = proj.proj_coordoperation_get_param_count(context, operation.Get());
    for (int i = 0; i < count; ++i) {
        const char* code = nullptr;
        // toSi is the factor to radians or metres. An angle goes on from radians to degrees, so 15
        // degrees comes out as 15 again; a false easting of 1000 feet with factor 0.3048 becomes
        // 304.8.
        double value = 0, toSi = 1;
        const char* unitCategory = nullptr;
        if (!proj.proj_coordoperation_get_param(context, operation.Get(), i, nullptr, nullptr, &code, &value, nullptr,
                                                &toSi, nullptr, nullptr, nullptr, &unitCategory) ||
            !code)
            continue;
        // Angles in degrees, lengths in metres, scales as they are.
        if (unitCategory && std::strcmp(unitCategory, "angular") == 0)
            value = value * toSi * 180.0 / M_PI;
        else if (unitCategory && std::strcmp(unitCategory, "linear") == 0)
            value *= toSi;
        // Keyed by EPSG code rather than by position or name, so the order in which PROJ lists the
        // parameters does not matter. Those without a code were skipped above.
        parameters[std::atoi(code)] = value;
    }
    return parameters;
}

// Chooses the keys by PROJ's name for the method, which must match exactly. For an unlisted method
// it returns false with two keys already appended, so the caller must then drop the list, as
// DescribeTargetKeys does.
bool UserProjectionKeys(const ProjLibrary& proj, PJ_CONTEXT* context, PJ* crs, KeyList& keys)
{
    std::string method;
    std::optional<std::map<int, double>> parameters = ProjectionParameters(proj, context, crs, method);
    if (!parameters)
        return false;
    // A parameter the operation does not list reads as 0. The reference to parameters is good for
    // this call only.
    auto value = [&parameters](int code) {
        auto found = parameters->find(code);
        return found == parameters->end() ? 0.0 : found->second;
    };
    keys.Short(ProjectedCSTypeGeoKey, kUserDefined);
    keys.Short(ProjectionGeoKey, kUserDefined);
    if (method == "Sinusoidal") {
        keys.Short(ProjCoordTransGeoKey, CT_Sinusoidal);
        keys.Short(ProjLinearUnitsGeoKey, Linear_Meter);
        keys.Double(ProjFalseEastingGeoKey, value(kFalseEasting));
        keys.Double(ProjFalseNorthingGeoKey, value(kFalseNorthing));
        // The central meridian goes in the centre key here, not the natural origin key that
        // transverse Mercator and Albers use; ReadSourceGeoreferencing looks for it there first.
        keys.Double(ProjCenterLongGeoKey, value(kLongitudeOfOrigin));
    } else if (method == "Lambert Azimuthal Equal Area" || method == "Lambert Azimuthal Equal Area (Spherical)") {
        // Both spellings share one key value; whether the earth is a sphere shows from the axes
        // UserGeographicKeys writes.
        keys.Short(ProjCoordTransGeoKey, CT_LambertAzimEqualArea);
        keys.Short(ProjLinearUnitsGeoKey, Linear_Meter);
        keys.Double(ProjFalseEastingGeoKey, value(kFalseEasting));
        keys.Double(ProjFalseNorthingGeoKey, value(kFalseNorthing));
        keys.Double(ProjCenterLongGeoKey, value(kLongitudeOfOrigin));
        keys.Double(ProjCenterLatGeoKey, value(kLatitudeOfOrigin));
    } else if (method == "Transverse Mercator") {
        keys.Short(ProjCoordTransGeoKey, CT_TransverseMercator);
        keys.Short(ProjLinearUnitsGeoKey, Linear_Meter);
        keys.Double(ProjNatOriginLatGeoKey, value(kLatitudeOfOrigin));
        keys.Double(ProjNatOriginLongGeoKey, value(kLongitudeOfOrigin));
        keys.Double(ProjScaleAtNatOriginGeoKey, value(kScaleAtOrigin));
        keys.Double(ProjFalseEastingGeoKey, value(kFalseEasting));
        keys.Double(ProjFalseNorthingGeoKey, value(kFalseNorthing));
    } else if (method == "Albers Equal Area") {
        keys.Short(ProjCoordTransGeoKey, CT_AlbersEqualArea);
        keys.Short(ProjLinearUnitsGeoKey, Linear_Meter);
        // PROJ states Albers by its false origin, but the values go into the natural origin and
        // plain false easting and northing keys. ProjectionParameters in SourceGeoreferencing.cpp
        // reads the same ones.
        keys.Double(ProjStdParallel1GeoKey, value(kFirstParallel));
        keys.Double(ProjStdParallel2GeoKey, value(kSecondParallel));
        keys.Double(ProjNatOriginLatGeoKey, value(kLatitudeOfFalseOrigin));
        keys.Double(ProjNatOriginLongGeoKey, value(kLongitudeOfFalseOrigin));
        keys.Double(ProjFalseEastingGeoKey, value(kEastingAtFalseOrigin));
        keys.Double(ProjFalseNorthingGeoKey, value(kNorthingAtFalseOrigin));
    } else {
        return false;
    }
    return true;
}

// Whether the CRS's coordinates are in metres (projected) or degrees (geographic).
bool UnitsAre(const ProjLibrary& proj, PJ_CONTEXT* context, PJ* crs, double toSi)
{
    ProjObject system(&proj, proj.proj_crs_get_coordinate_system(context, crs));
    if (!system)
        return false;
    // Checks the first two axes against the wanted factor to SI, 1 for metres or pi/180 for
    // degrees, with a relative tolerance of 1e-12 for rounding. Axes in feet have 0.3048, which is
    // 0.6952 away from 1, and are refused.
    for (int axis = 0; axis < 2; ++axis) {
        double factor = 0;
        if (!proj.proj_cs_get_axis_info(context, system.Get(), axis, nullptr, nullptr, nullptr, &factor, nullptr,
                                        nullptr, nullptr) ||
            std::abs(factor - toSi) > toSi * 1e-12)
            return false;
    }
    return true;
}

} // namespace

// The CRS is only read. Each return before the end gives an empty result, never a partly filled
// list.
std::optional<TargetKeys> DescribeTargetKeys(const ProjLibrary& proj, PJ_CONTEXT* context, PJ* crs)
{
    TargetKeys described;
    KeyList keys;
    const PJ_TYPE type = proj.proj_get_type(crs);
    if (type == PJ_TYPE_GEOGRAPHIC_2D_CRS) {
        // The keys name degrees as the angular unit without any conversion, so a CRS in another
        // unit would be mislabelled.
        if (!UnitsAre(proj, context, crs, M_PI / 180))
            return std::nullopt;
        described.geographic = true;
        keys.Short(GTModelTypeGeoKey, ModelTypeGeographic);
        keys.Short(GTRasterTypeGeoKey, RasterPixelIsArea);
        if (!UserGeographicKeys(proj, context, crs, keys))
            return std::nullopt;
    } else if (type == PJ_TYPE_PROJECTED_CRS) {
        // Linear_Meter is written for every projected CRS below, which holds only after this
        // check.
        if (!UnitsAre(proj, context, crs, 1))
            return std::nullopt;
        keys.Short(GTModelTypeGeoKey, ModelTypeProjected);
        keys.Short(GTRasterTypeGeoKey, RasterPixelIsArea);
        ProjObject geodetic(&proj, proj.proj_crs_get_geodetic_crs(context, crs));
        if (!geodetic)
            return std::nullopt;
        // A projected CRS with a code needs no parameters or axes: for EPSG:32633 the key holds
        // 32633, and the two citations carry the names.
        if (std::optional<int> code = EpsgCode(proj, context, crs)) {
            keys.Text(GTCitationGeoKey, NameOf(proj, crs));
            keys.Text(GeogCitationGeoKey, NameOf(proj, geodetic.Get()));
            keys.Short(GeogAngularUnitsGeoKey, Angular_Degree);
            keys.Short(ProjectedCSTypeGeoKey, *code);
            keys.Short(ProjLinearUnitsGeoKey, Linear_Meter);
        } else {
            keys.Text(GTCitationGeoKey, NameOf(proj, crs));
            // The geographic keys come first, then the projection's, which fixes their order in
            // the list. Either one failing gives up the whole description.
            if (!UserGeographicKeys(proj, context, crs, keys) || !UserProjectionKeys(proj, context, crs, keys))
                return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    described.keys = keys.Take();
    return described;
}

// Sets the keys in list order; an entry without a value is passed over. They stay in the key set
// until GTIFWriteKeys puts them on the TIFF, so this has to run before that call.
void WriteTargetKeys(GTIF* keySet, const TargetKeys& keys)
{
    for (const GeoKeyValue& key : keys.keys) {
        // GTIFKeySet takes its value as a variadic argument, so the type passed must fit the type
        // named: an int for TYPE_SHORT, a double for TYPE_DOUBLE. For text the count may be 0,
        // since the library measures the string itself.
        const geokey_t id = static_cast<geokey_t>(key.key);
        if (key.shortValue)
            GTIFKeySet(keySet, id, TYPE_SHORT, 1, *key.shortValue);
        else if (key.doubleValue)
            GTIFKeySet(keySet, id, TYPE_DOUBLE, 1, *key.doubleValue);
        else if (key.text)
            GTIFKeySet(keySet, id, TYPE_ASCII, 0, key.text->c_str());
    }
}

} // namespace pardovex
