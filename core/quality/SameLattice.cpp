#include "quality/SameLattice.h"

#include "georef/PixelLattice.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pardovex {

bool SameLattice(InputRaster& a, InputRaster& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    const WrittenGeoreferencing first(a), second(b);
    if (!first.Written() || !second.Written())
        return false;
    // Two inputs that place no pixel are alike in their size alone.
    if (first.Read() == LatticeRead::NoModelTags && second.Read() == LatticeRead::NoModelTags)
        return true;
    if (!first.Lattice() || !second.Lattice())
        return false;
    const std::array<double, 6>& p = first.Lattice()->a;
    const std::array<double, 6>& q = second.Lattice()->a;
    // A thousandth of a pixel over the whole image: the rounding of coordinates written as
    // text by one tool and as doubles by another, never a shift of a pixel.
    const double pixel = std::max(std::hypot(p[1], p[4]), std::hypot(p[2], p[5]));
    const double extent = std::max<double>(a.Width(), a.Height());
    const double origin = 1e-3 * pixel, step = 1e-3 * pixel / std::max(1.0, extent);
    return std::abs(p[0] - q[0]) <= origin && std::abs(p[3] - q[3]) <= origin && std::abs(p[1] - q[1]) <= step &&
           std::abs(p[2] - q[2]) <= step && std::abs(p[4] - q[4]) <= step && std::abs(p[5] - q[5]) <= step;
}

} // namespace pardovex
