// The HDF4 library keeps its open files, its error stack and its caches in global state
// without locks: every call into it, or into HDF-EOS above it, is made holding this lock.
// (The job itself reads through reader processes, each with the libraries to itself; the
// lock keeps the reader safe wherever it runs in a process of several threads.)
#pragma once

#include <mutex>

[[nodiscard]] std::unique_lock<std::mutex> LockHdf();
