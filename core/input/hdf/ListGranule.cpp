// The granule's listing, made by a helper process (HelperProcess.h).
#include "EosGranule.h"
#include "GranuleTransfer.h"
#include "HelperProcess.h"

GranuleStatus ListGranule(const char* path, EosGranule& granule)
{
    granule.grids.clear();
    const std::string file = path;
    HelperProcess helper;
    auto list = [&file](HelperPipe& pipe) {
        EosGranule listed;
        GranuleStatus status = ListGranuleLocally(file.c_str(), listed);
        WriteGranule(pipe, status, listed);
    };
    GranuleStatus status = GranuleStatus::NotAGranule;
    if (!helper.Start(list) || !ReadGranule(helper, status, granule)) {
        granule.grids.clear();
        return GranuleStatus::NotAGranule;
    }
    return status;
}
