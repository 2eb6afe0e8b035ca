// The granule's listing, made by a reader process (ReaderProcess.h).
#include "EosGranule.h"
#include "ReaderPipeFormat.h"
#include "ReaderPool.h"
#include "ReaderProcess.h"

#include <memory>

// Where readers are kept (ReaderPool.h), the listing's reader is kept for the granule's first
// field.
GranuleStatus ListGranule(const char* path, EosGranule& granule)
{
    granule.grids.clear();
    const std::optional<GranuleIdentity> identity = IdentityOf(path);
    auto helper = std::make_unique<ReaderProcess>();
    GranuleStatus status = GranuleStatus::NotAGranule;
    if (!helper->Start({"list", path}) || !ReadGranule(*helper, status, granule)) {
        granule.grids.clear();
        return GranuleStatus::NotAGranule;
    }
    bool serves = false;
    helper->SetSilenceLimit(kReaderAnswerLimit);
    if (status == GranuleStatus::Ok && identity && helper->ReadValue(serves) && serves && IdentityOf(path) == identity)
        KeepIdleReader(std::move(helper), *identity);
    return status;
}
