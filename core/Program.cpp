/*
 * Passes the namespace's request on to the global signal cleanup.
 */
#include "pardovex/Program.h"

#include "files/SignalCleanup.h"

namespace pardovex {

void RemoveTemporaryFilesOnSignals()
{
    ::RemoveTemporaryFilesOnSignals();
}

} // namespace pardovex
