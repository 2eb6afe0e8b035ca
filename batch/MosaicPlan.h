// The items of a batch of mosaics (--mosaic): all inputs into the one output, or one mosaic a
// group of inputs in the output folder.
#pragma once

#include "BatchItem.h"
#include "BatchOptions.h"

#include <memory>
#include <vector>

// Decides every output before the first mosaic is made, as for single files: no output may be
// an input, nor the output of another group; with -n, a group whose output is a file already
// is skipped.
std::vector<std::unique_ptr<BatchItem>> PlanMosaics(const BatchOptions& options);
