// Longitude and latitude into a CRS, through PROJ: a box's edges densified, taken into the
// CRS, and the bounding box of what they became. Whoever converts a box of degrees (a region,
// a reprojection's extent) calls this, and nothing else of PROJ.
//
// PROJ, and the thirty libraries behind it, stay out of the process until the first call:
// they are loaded then, with the library's own module pardovex-proj.so (proj/ProjModule.cpp),
// found beside the running program or in ../libexec/pardovex/ from it, where the package
// installs it. Without it (the Windows build, LonLatBoxWin32.cpp; or a program elsewhere)
// both calls end in RegionLonLatUnavailable. The network is never used, and no grid is needed:
// the degrees are on the CRS's own geographic CRS, so no datum is shifted.
#pragma once

#include "pardovex/ConvertStatus.h"
#include "pardovex/Region.h"

#include <tiffio.h>

#include <string>

namespace pardovex {

// The CRS a handle's GeoKeys state (set, read or not yet written), as a PROJ string, from
// the GeoTIFF library's reading of them; RegionCrsUnknown when it makes none.
ConvertStatus CrsOfGeoKeys(TIFF* georeferenced, std::string& crs);

// lonLat (west, south, east, north, in degrees, west < east) in crs (any text PROJ takes) as
// the bounding box, in the CRS's units (easting, northing), of every point of the box:
// RegionCrsUnknown when PROJ makes no CRS of crs, RegionOutsideInput when no point of the box
// has a place in it. Points of the box outside the CRS's domain are left out.
ConvertStatus LonLatBoxInCrs(const std::string& crs, const Box& lonLat, Box& inCrs);

} // namespace pardovex
