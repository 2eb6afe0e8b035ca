// Windows: PROJ is not part of this build yet, so another CRS is refused.
#include "reprojection/WarpedInput.h"

namespace pardovex {

OpenedInput OpenWarpedInput(OpenedInput source, const ConvertOptions& options)
{
    if (!source.raster || options.reprojection.targetCrs.empty())
        return source;
    OpenedInput refused;
    refused.status = ConvertStatus::ReprojectionUnavailable;
    refused.file = source.file;
    return refused;
}

std::string TargetCrsDefinition(const std::string& targetCrs)
{
    return targetCrs;
}

} // namespace pardovex
