// pardovex-batch --list: the grids and fields of granules, one line each, nothing converted.
#pragma once

#include "BatchOptions.h"

// The process's exit status: 0 when every input could be listed, 1 otherwise.
int ListGranules(const BatchOptions& options);
