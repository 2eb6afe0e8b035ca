#include "JobInput.h"

#include "input/OpenInputRaster.h"
#include "mosaic/MosaicInput.h"
#include "quality/QualityStage.h"
#include "region/CutToRegion.h"
#include "reprojection/WarpedInput.h"

namespace pardovex {

OpenedInput OpenJobInput(const std::vector<std::filesystem::path>& inputs, const ConvertOptions& options)
{
    OpenedInput opened;
    if (inputs.empty()) {
        opened.status = ConvertStatus::OpenInputFailed;
        return opened;
    }
    if (options.quality.bits && !IsBitRangeAllowed(*options.quality.bits)) {
        opened.status = ConvertStatus::BitRangeInvalid;
        return opened;
    }
    // A mosaic masks each input by its own quality before it merges them.
    if (inputs.size() > 1) {
        opened = MosaicInput::Open(inputs, options);
    } else {
        opened = OpenInputRaster(inputs.front(), options);
        ApplyQualityMask(opened, inputs.front(), options);
    }
    if (opened.file.empty())
        opened.file = inputs.front();
    if (opened.raster) {
        opened.status = CutToRegion(opened.raster, options.region);
        if (opened.status != ConvertStatus::Ok)
            opened.raster.reset();
    }
    // The target CRS last: every stage before it works in the inputs' own grid.
    return OpenWarpedInput(std::move(opened), options);
}

} // namespace pardovex
