#include "JobInput.h"

#include "input/OpenInputRaster.h"
#include "quality/QualityStage.h"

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
    if (options.quality.bits && !IsBitRangeAllowed(*options.quality.bits)) {
        opened.status = ConvertStatus::BitRangeInvalid;
        return opened;
    }
    opened = OpenInputRaster(inputs.front(), options);
    ApplyQualityMask(opened, inputs.front(), options);
    if (opened.file.empty())
        opened.file = inputs.front();
    return opened;
}

} // namespace pardovex
