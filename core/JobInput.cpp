#include "JobInput.h"

#include "input/OpenInputRaster.h"
#include "mosaic/MosaicInput.h"
#include "quality/QualityStage.h"
#include "region/CutToRegion.h"
#include "region/LonLatBox.h"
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
    // With a target CRS, a box of degrees is the output's extent there: the source is not cut
    // to it, whose window would leave out what the target grid's outer pixels reach.
    const ReprojectionOptions& reprojection = options.reprojection;
    if (opened.raster && !reprojection.targetCrs.empty() && options.region.lonLatBox && !reprojection.extent) {
        ConvertOptions boxed = options;
        Box extent;
        opened.status = LonLatBoxInCrs(TargetCrsDefinition(reprojection.targetCrs), *options.region.lonLatBox, extent);
        if (opened.status != ConvertStatus::Ok) {
            opened.raster.reset();
            return opened;
        }
        boxed.reprojection.extent = extent;
        return OpenWarpedInput(std::move(opened), boxed);
    }
    if (opened.raster) {
        opened.status = CutToRegion(opened.raster, options.region);
        if (opened.status != ConvertStatus::Ok)
            opened.raster.reset();
    }
    // The target CRS last: every stage before it works in the inputs' own grid.
    return OpenWarpedInput(std::move(opened), options);
}

} // namespace pardovex
