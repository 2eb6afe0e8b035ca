#include "JobInput.h"

#include "input/OpenInputRaster.h"
#include "mosaic/MosaicInput.h"

namespace pardovex {

OpenedInput OpenJobInput(const std::vector<std::filesystem::path>& inputs, const ConvertOptions& options)
{
    OpenedInput opened;
    if (inputs.empty()) {
        opened.status = ConvertStatus::OpenInputFailed;
        return opened;
    }
    if (inputs.size() > 1)
        return MosaicInput::Open(inputs, options);
    opened = OpenInputRaster(inputs.front(), options);
    if (opened.file.empty())
        opened.file = inputs.front();
    return opened;
}

} // namespace pardovex
