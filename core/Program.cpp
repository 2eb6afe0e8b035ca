#include "pardovex/Program.h"

#include "output/SignalCleanup.h"

namespace pardovex {

void RemoveTemporaryFilesOnSignals()
{
    ::RemoveTemporaryFilesOnSignals();
}

} // namespace pardovex
