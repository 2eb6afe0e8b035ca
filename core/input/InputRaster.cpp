/*
 * Opens every path as a TIFF and ignores the options.
 */
#include "input/InputRaster.h"

#include "input/TiffInput.h"

OpenedInput OpenInputRaster(const std::filesystem::path& path, const ConvertOptions&)
{
    return TiffInput::Open(path);
}
