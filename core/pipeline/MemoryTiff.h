// Library handles on files held in memory, for the pipeline's workers: each decodes and
// encodes with the library's own codecs without touching the files of the job.
#pragma once

#include <tiffio.h>

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

namespace pardovex {

struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    std::uint64_t position = 0;
    bool failed = false; // a write ran out of memory

    void Clear()
    {
        bytes.clear();
        position = 0;
        failed = false;
    }
};

// Reports of a worker's handles: errors are dropped (a failed piece is done again by the
// plain path on the job's thread, which reports them), warnings kept for the job's thread
// to pass on.
struct Reports {
    std::vector<std::string>* warnings = nullptr;
};

// A handle on file (read for "r" modes, written for "w" ones) whose reports go to reports.
TIFF* OpenMemory(const char* mode, MemoryFile& file, Reports& reports);

} // namespace pardovex
