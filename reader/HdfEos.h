// HDF4 and HDF-EOS2 in the order their headers need: HdfEosDef.h uses HDF4's types without
// including their header.
#pragma once

// clang-format off
#include <mfhdf.h>
#include <HdfEosDef.h>
// clang-format on
