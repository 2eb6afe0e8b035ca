/*
 * Hands every caller a held lock on one process-wide mutex.
 */
#include "HdfLock.h"

std::unique_lock<std::mutex> LockHdf()
{
    static std::mutex library;
    return std::unique_lock<std::mutex>(library);
}
