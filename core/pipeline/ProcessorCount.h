// How many processors the job's threads can use.
#pragma once

namespace pardovex {

// The processors this process may run on (taskset, a cgroup's cpuset, an affinity mask):
// the standard library's count is the machine's, and threads beyond these only take turns.
unsigned UsableProcessors();

} // namespace pardovex
