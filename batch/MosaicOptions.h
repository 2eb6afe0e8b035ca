// The operands of --mosaic: the inputs and the one output, or the inputs of the groups.
#pragma once

#include "BatchOptions.h"

#include <string>

// Completes options once the options are read, the operands in options.inputs: without -o
// the last operand is the output (beside --files-from, the only one); then reads the list.
ParseResult TakeMosaicOperands(BatchOptions& options, std::string& error);
