#include "JobInput.h"

#include "input/OpenInputRaster.h"
#include "reprojection/WarpedInput.h"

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
    // The target CRS last: every stage before it works in the inputs' own grid.
    return OpenWarpedInput(std::move(opened), options);
}

} // namespace pardovex
