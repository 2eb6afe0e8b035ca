#include "JobInput.h"

#include "input/OpenInputRaster.h"
#include "region/CutToRegion.h"

namespace pardovex {

OpenedInput OpenJobInput(const std::vector<std::filesystem::path>& inputs, const ConvertOptions& options)
{
    OpenedInput opened;
    if (inputs.size() != 1) {
        opened.status = ConvertStatus::OpenInputFailed;
        if (!inputs.empty())
            opened.file = inputs[1];
        return opened;
    }
    opened = OpenInputRaster(inputs.front(), options);
    if (opened.file.empty())
        opened.file = inputs.front();
    if (opened.raster) {
        opened.status = CutToRegion(opened.raster, options.region);
        if (opened.status != ConvertStatus::Ok)
            opened.raster.reset();
    }
    return opened;
}

} // namespace pardovex
