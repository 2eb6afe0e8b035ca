// Whether two inputs lie on one lattice: the same size, and the same pixel grid on the ground
// as their georeferencing places it (the CRS is the values' own: two files exported by
// different tools name one CRS with different keys).
#pragma once

#include "input/InputRaster.h"

namespace pardovex {

bool SameLattice(InputRaster& a, InputRaster& b);

} // namespace pardovex
