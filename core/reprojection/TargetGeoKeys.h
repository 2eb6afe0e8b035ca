// The GeoKeys of the target CRS as GDAL writes them: the EPSG code of a projected or
// geographic CRS that has one, with its names as citations; otherwise the projection's method
// and parameters, the ellipsoid's axes and GDAL's citation of the unnamed datum.
#pragma once

#include "reprojection/ProjLibrary.h"

#include <optional>
#include <string>
#include <vector>

typedef struct gtiff GTIF;

namespace pardovex {

struct GeoKeyValue {
    int key = 0;
    std::optional<int> shortValue;
    std::optional<double> doubleValue;
    std::optional<std::string> text;
};

struct TargetKeys {
    bool geographic = false;
    std::vector<GeoKeyValue> keys; // in the order they are written
};

// Empty when the CRS is neither a projected nor a two-dimensional geographic one, or is an
// unnamed projection of a method without GeoKeys here (sinusoidal, Lambert azimuthal
// equal-area, transverse Mercator and Albers have them).
std::optional<TargetKeys> DescribeTargetKeys(const ProjLibrary& proj, PJ_CONTEXT* context, PJ* crs);

// Writes them on a key set.
void WriteTargetKeys(GTIF* keySet, const TargetKeys& keys);

} // namespace pardovex
