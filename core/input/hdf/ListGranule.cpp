// The granule's listing, made by a helper process (HelperProcess.h).
#include "EosGranule.h"
#include "GranuleTransfer.h"
#include "HelperProcess.h"
#include "ReaderPool.h"

#include <memory>

// Where readers are kept (ReaderPool.h), the listing's reader is kept for the granule's first
// field.
GranuleStatus ListGranule(const char* path, EosGranule& granule)
{
    granule.grids.clear();
    const std::optional<GranuleIdentity> identity = IdentityOf(path);
    auto helper = std::make_unique<HelperProcess>();
    GranuleStatus status = GranuleStatus::NotAGranule;
    if (!helper->Start({"list", path}) || !ReadGranule(*helper, status, granule)) {
        granule.grids.clear();
        return GranuleStatus::NotAGranule;
    }
    bool serves = false;
    helper->SetSilenceLimit(kHelperAnswerLimit);
    if (status == GranuleStatus::Ok && identity && helper->ReadValue(serves) && serves && IdentityOf(path) == identity)
        KeepIdleReader(std::move(helper), *identity);
    return status;
}
