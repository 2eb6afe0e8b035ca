// Granules on Windows, where there is no HDF4 library: known by their signature, never read.
#include "pardovex/Granule.h"
#include "pardovex/Program.h"

#include "input/HdfFieldInput.h"

namespace pardovex {

void SetGranuleReaderPath(const std::filesystem::path&) {}

bool IsGranule(const std::filesystem::path& path)
{
    return IsHdfFile(path);
}

// The Windows program reads no granule: nothing to keep.
class ReaderReuse {};

GranuleReaderReuse::GranuleReaderReuse() = default;

GranuleReaderReuse::~GranuleReaderReuse() = default;

bool ReadGranuleContents(const std::filesystem::path&, std::vector<GranuleGrid>& grids)
{
    grids.clear();
    return false;
}

} // namespace pardovex
