#include "input/OpenInputRaster.h"

#include "input/HdfFieldInput.h"
#include "input/TiffInput.h"

namespace pardovex {

// An HDF4 file is known by its first bytes, whatever its name; everything else is taken for
// a TIFF, which the TIFF reader refuses with its own message when it is not one.
OpenedInput OpenInputRaster(const std::filesystem::path& path, const ConvertOptions& options)
{
    if (IsHdfFile(path))
        return HdfFieldInput::Open(path, options);
    return TiffInput::Open(path);
}

} // namespace pardovex
