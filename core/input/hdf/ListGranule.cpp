// The granule's listing, made by a helper process (HelperProcess.h).
#include "EosGranule.h"
#include "GranuleTransfer.h"
#include "HelperProcess.h"

GranuleStatus ListGranule(const char* path, EosGranule& granule)
{
    granule.grids.clear();
    const std::string file = path;
    HelperProcess helper;
    GranuleStatus status = GranuleStatus::NotAGranule;
    if (!helper.Start({"list", file}) || !ReadGranule(helper, status, granule)) {
        granule.grids.clear();
        return GranuleStatus::NotAGranule;
    }
    return status;
}
