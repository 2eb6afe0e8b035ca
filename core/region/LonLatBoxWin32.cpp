// The Windows build has no PROJ yet: a box in degrees is refused, and a window in the
// CRS's own units (RegionOptions::window) works as everywhere.
#include "region/LonLatBox.h"

namespace pardovex {

ConvertStatus CrsOfGeoKeys(TIFF*, std::string&)
{
    return ConvertStatus::RegionLonLatUnavailable;
}

ConvertStatus LonLatBoxInCrs(const std::string&, const Box&, Box&)
{
    return ConvertStatus::RegionLonLatUnavailable;
}

} // namespace pardovex
