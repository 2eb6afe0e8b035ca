/*
 * Counts the set bits of the process's affinity mask; if the call fails or the mask is zero, the
 * standard library's count serves, or 1.
 */
#include "pipeline/ProcessorCount.h"

#include <windows.h>

#include <bit>
#include <thread>

namespace pardovex {

unsigned UsableProcessors()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
    unsigned threads = std::thread::hardware_concurrency();
    return threads ? threads : 1;
}

} // namespace pardovex
