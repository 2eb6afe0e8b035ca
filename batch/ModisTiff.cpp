/*
 * Describes an already open TIFF through its tags: the sample layout in one function, the position
 * and projection in the other. Neither writes pixels nor closes the handle, which stays the
 * caller's. The layout has to be set before the first scanline is written, and the GeoTIFF tags
 * must be known to the handle, as they are when XTIFFOpen made it.
 */
#include "ModisTiff.h"

#include <geo_normalize.h>
#include <geotiffio.h>
#include <xtiffio.h>

namespace modis {

bool SetInt16BandTags(TIFF* tiff, std::uint32_t width, std::uint32_t height, std::uint16_t compression)
{
    // The chain stops at the first refused tag, leaving the later ones unset.
    return TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width) && TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height) &&
           TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16) &&
           TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_INT) &&
           TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1) &&
           TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK) &&
           TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
           TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
}

void SetSinusoidalGeoreferencing(TIFF* tiff, double pixelSize)
{
    // Ties raster point (0, 0) to the tile's north-west corner. With RasterPixelIsArea below, that
    // is the outer corner of the first pixel, not its centre.
    double tiepoint[6] = {0, 0, 0, kTileWest, kTileNorth, 0};
    // Both scales are positive although rows run south, since GeoTIFF subtracts the vertical one:
    // at 926.625433 m, row 1200 lies at -1111950.52 - 1111950.52 = -2223901.04.
    double scale[3] = {pixelSize, pixelSize, 0};
    TIFFSetField(tiff, TIFFTAG_GEOTIEPOINTS, 6, tiepoint);
    TIFFSetField(tiff, TIFFTAG_GEOPIXELSCALE, 3, scale);

    GTIF* keys = GTIFNew(tiff);
    GTIFKeySet(keys, GTModelTypeGeoKey, TYPE_SHORT, 1, ModelTypeProjected);
    GTIFKeySet(keys, GTRasterTypeGeoKey, TYPE_SHORT, 1, RasterPixelIsArea);
    GTIFKeySet(keys, GTCitationGeoKey, TYPE_ASCII, 0, "Sinusoidal (MODIS)");
    GTIFKeySet(keys, GeographicTypeGeoKey, TYPE_SHORT, 1, KvUserDefined);
    GTIFKeySet(keys, GeogCitationGeoKey, TYPE_ASCII, 0, "Esfera MODIS 6371007.181 m");
    GTIFKeySet(keys, GeogGeodeticDatumGeoKey, TYPE_SHORT, 1, KvUserDefined);
    GTIFKeySet(keys, GeogAngularUnitsGeoKey, TYPE_SHORT, 1, Angular_Degree);
    GTIFKeySet(keys, GeogSemiMajorAxisGeoKey, TYPE_DOUBLE, 1, kSphereRadius);
    GTIFKeySet(keys, GeogSemiMinorAxisGeoKey, TYPE_DOUBLE, 1, kSphereRadius);
    GTIFKeySet(keys, ProjectedCSTypeGeoKey, TYPE_SHORT, 1, KvUserDefined);
    GTIFKeySet(keys, ProjectionGeoKey, TYPE_SHORT, 1, KvUserDefined);
    GTIFKeySet(keys, ProjCoordTransGeoKey, TYPE_SHORT, 1, CT_Sinusoidal);
    GTIFKeySet(keys, ProjLinearUnitsGeoKey, TYPE_SHORT, 1, Linear_Meter);
    GTIFKeySet(keys, ProjCenterLongGeoKey, TYPE_DOUBLE, 1, 0.0);
    GTIFKeySet(keys, ProjFalseEastingGeoKey, TYPE_DOUBLE, 1, 0.0);
    GTIFKeySet(keys, ProjFalseNorthingGeoKey, TYPE_DOUBLE, 1, 0.0);
    // The keys reach the TIFF's tags only here, so this has to come after the last GTIFKeySet and
    // before GTIFFree.
    GTIFWriteKeys(keys);
    GTIFFree(keys);
}

} // namespace modis
