// Runs the conversion job over many files on several threads, reporting as it goes.
#pragma once

#include "BatchOptions.h"

// The process's exit status: 0 when every file converted, 1 when any failed.
int RunBatch(const BatchOptions& options);
