/*
 * Places test images on the MODIS sinusoidal grid. A cell's corner is worked out from the grid's
 * origin and cell side, and the caller puts it in a ModisTile. ModisTileImage then turns the tile
 * into a TestImage with its georeferencing, whose GeoKeys are set by a callback that runs only
 * when the file is written.
 */
#include "ModisTile.h"

#include <geotiffio.h>

std::array<double, 2> ModisCellCorner(int h, int v, double column, double row, double pixel)
{
    // x grows with h and column, y falls with v and row. Cell 1, 1 starts near (-18903158.834,
    // 8895604.157).
    return {kModisGridWest + h * kModisCell + column * pixel, kModisGridNorth - v * kModisCell - row * pixel};
}

void SetModisSinusoidalKeys(GTIF* keys, const std::string& citation, bool ellipsoidKey)
{
    GTIFKeySet(keys, GTModelTypeGeoKey, TYPE_SHORT, 1, ModelTypeProjected);
    GTIFKeySet(keys, GTRasterTypeGeoKey, TYPE_SHORT, 1, RasterPixelIsArea);
    // The count is 0 because the library measures ASCII values itself.
    if (!citation.empty())
        GTIFKeySet(keys, GTCitationGeoKey, TYPE_ASCII, 0, citation.c_str());
    GTIFKeySet(keys, ProjectedCSTypeGeoKey, TYPE_SHORT, 1, KvUserDefined);
    GTIFKeySet(keys, ProjectionGeoKey, TYPE_SHORT, 1, KvUserDefined);
    GTIFKeySet(keys, ProjCoordTransGeoKey, TYPE_SHORT, 1, CT_Sinusoidal);
    GTIFKeySet(keys, ProjCenterLongGeoKey, TYPE_DOUBLE, 1, 0.0);
    GTIFKeySet(keys, ProjFalseEastingGeoKey, TYPE_DOUBLE, 1, 0.0);
    GTIFKeySet(keys, ProjFalseNorthingGeoKey, TYPE_DOUBLE, 1, 0.0);
    GTIFKeySet(keys, ProjLinearUnitsGeoKey, TYPE_SHORT, 1, Linear_Meter);
    GTIFKeySet(keys, GeographicTypeGeoKey, TYPE_SHORT, 1, KvUserDefined);
    GTIFKeySet(keys, GeogGeodeticDatumGeoKey, TYPE_SHORT, 1, KvUserDefined);
    GTIFKeySet(keys, GeogAngularUnitsGeoKey, TYPE_SHORT, 1, Angular_Degree);
    if (ellipsoidKey)
        GTIFKeySet(keys, GeogEllipsoidGeoKey, TYPE_SHORT, 1, KvUserDefined);
    GTIFKeySet(keys, GeogSemiMajorAxisGeoKey, TYPE_DOUBLE, 1, kModisRadius);
    GTIFKeySet(keys, GeogSemiMinorAxisGeoKey, TYPE_DOUBLE, 1, kModisRadius);
}

TestImage ModisTileImage(const ModisTile& tile)
{
    TestImage image = LaidOutImage(tile.width, tile.height, tile.samples, tile.layout);
    image.tiepoints = {0, 0, 0, tile.upperLeft[0], tile.upperLeft[1], 0};
    image.pixelScale = {tile.pixel, tile.pixel, 0};
    // Both settings are copied into the callback, which may outlive the tile.
    image.geoKeys = [citation = tile.citation, ellipsoidKey = tile.ellipsoidKey](GTIF* keys) {
        SetModisSinusoidalKeys(keys, citation, ellipsoidKey);
    };
    return image;
}
