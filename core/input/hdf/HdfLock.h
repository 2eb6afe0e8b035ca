// The HDF4 library keeps its open files, its error stack and its caches in global state
// without locks: every call into it, or into HDF-EOS above it, is made holding this lock.
#pragma once

#include <mutex>

[[nodiscard]] std::unique_lock<std::mutex> LockHdf();

// In a helper process (HelperProcess.h), whose one thread forked holding the lock, the
// lock is no longer taken.
void LockHdfNoMore();
