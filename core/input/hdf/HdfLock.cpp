/*
 * Hands out the one process-wide mutex, or an empty lock once alone is set.
 */
#include "HdfLock.h"

namespace {

std::mutex library;
bool alone = false;

} // namespace

std::unique_lock<std::mutex> LockHdf()
{
    if (alone)
        return std::unique_lock<std::mutex>();
    return std::unique_lock<std::mutex>(library);
}

void LockHdfNoMore()
{
    alone = true;
}
