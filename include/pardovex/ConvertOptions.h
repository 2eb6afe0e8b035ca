// How a conversion is to be done: the mapping rule, the engine, who is told of the advance,
// which field of a granule, and the region, quality mask and CRS of the output.
#pragma once

#include "pardovex/ConversionProgress.h"
#include "pardovex/MappingRule.h"
#include "pardovex/Quality.h"
#include "pardovex/Region.h"
#include "pardovex/Reprojection.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pardovex {

// How the rows are converted; every engine writes the same bytes.
enum class Engine {
    // The pipeline for images of kPipelineFromSamples samples or more, the row loop for
    // smaller ones, where starting the workers would cost more than they save.
    Auto,
    // Each row read, mapped and written by itself on the calling thread, without vector
    // kernels or the gathering output file: the reference the tests compare the others with.
    RowLoop,
    // Pieces decoded, mapped and encoded on several cores for the layouts it takes (the row
    // loop, with the pipeline's mapping and output file, for the others), whatever the size.
    Pipeline,
};

inline constexpr std::uint64_t kPipelineFromSamples = std::uint64_t{1} << 20;

struct ConvertOptions {
    MappingRule rule = MappingRule::Default; // the rule, as given, unless chooseRule is set
    // Chooses the rule from the input's name once the input is open: its path, and for a
    // granule's field "PATH:FIELD" with the field's own name (ChooseMappingRule is the letter
    // test the program's front ends pass). nullptr: rule, as given.
    MappingRule (*chooseRule)(std::string_view name) = nullptr;
    Engine engine = Engine::Auto;
    ConversionProgress* progress = nullptr; // nullptr: no one is told
    std::string field;                      // for inputs made of several fields; ignored for a GeoTIFF
    // Where GDAL's nodata value cannot mark the fill pixels (valid samples reach the fill's
    // 8-bit value too), an internal mask marks them, as GDAL writes one; false leaves it out.
    bool fillMask = true;
    RegionOptions region;
    QualityOptions quality;
    ReprojectionOptions reprojection;
};

} // namespace pardovex
