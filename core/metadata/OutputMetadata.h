// What the output tells its reader beside the image, in GDAL's tags: the band's name and unit,
// the scale and offset that take an 8-bit value back to the 16-bit sample (or, for the
// quality rule, what its bits hold), where the data came from and how it was made, and GDAL's
// nodata value where the fill has one.
#pragma once

#include "input/InputRaster.h"
#include "metadata/FillMarking.h"
#include "metadata/GdalMetadataXml.h"
#include "pardovex/ConvertOptions.h"

#include <tiffio.h>

#include <optional>
#include <vector>

namespace pardovex {

// sample = scale * value + offset: the 16-bit sample at the centre of the 8-bit value's step,
// which halves the largest error of a value taken back against the step's lower edge.
struct PhysicalScale {
    double scale = 1, offset = 0;
};
// Empty for the quality rule, whose values are bits, not steps.
std::optional<PhysicalScale> PhysicalScaleOf(MappingRule rule);

std::vector<GdalItem> OutputItems(const SampleDescription& description, MappingRule rule,
                                  const QualityOptions& quality);

// Sets GDAL_METADATA to the items and, where the marking has one, GDAL_NODATA, on the
// output's directory not yet written; false when the library refuses a tag.
bool WriteOutputMetadata(TIFF* output, const std::vector<GdalItem>& items, const FillMarking& marking);

} // namespace pardovex
