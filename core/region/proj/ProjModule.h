// What the module pardovex-proj.so offers the library, which loads it (LonLatBox.cpp) only
// when a box in degrees is asked for: plain C functions, looked up by these names.
#pragma once

#include <tiffio.h>

#include <cstddef>

// Results of both functions.
enum ProjModuleResult { kProjOk = 0, kProjCrsUnknown = 1, kProjNoPoint = 2 };

// The CRS of the handle's GeoKeys as a PROJ string, into text (size bytes, terminated).
using CrsOfGeoKeysFunction = int (*)(TIFF* georeferenced, char* text, std::size_t size);
inline constexpr char kCrsOfGeoKeysName[] = "pardovex_crs_of_geokeys";

// lonLat: west, south, east, north in degrees; inCrs: xmin, ymin, xmax, ymax.
using LonLatBoxInCrsFunction = int (*)(const char* crs, const double* lonLat, double* inCrs);
inline constexpr char kLonLatBoxInCrsName[] = "pardovex_lonlat_box_in_crs";
