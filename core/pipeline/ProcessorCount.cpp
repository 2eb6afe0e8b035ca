/*
 * Counts the processors in the calling thread's affinity mask, or takes the standard library's
 * count, and never returns 0.
 */
#include "pipeline/ProcessorCount.h"

#include <sched.h>
#include <thread>

namespace pardovex {

unsigned UsableProcessors()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    unsigned threads = std::thread::hardware_concurrency();
    return threads ? threads : 1;
}

} // namespace pardovex
