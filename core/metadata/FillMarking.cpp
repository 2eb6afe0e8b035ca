#include "metadata/FillMarking.h"

#include <algorithm>
#include <cmath>

namespace pardovex {

std::optional<std::uint8_t> UnambiguousNodata(std::int16_t fill, bool unsignedSamples,
                                              const std::optional<std::pair<double, double>>& validRange,
                                              MappingRule rule)
{
    const std::int32_t lowest = unsignedSamples ? 0 : -32768, highest = unsignedSamples ? 65535 : 32767;
    const std::int32_t fillValue = unsignedSamples ? std::int32_t{static_cast<std::uint16_t>(fill)} : fill;
    std::int32_t low = lowest, high = highest;
    if (validRange) {
        // Whole samples within the range, however the file wrote its bounds.
        low = static_cast<std::int32_t>(std::max<double>(std::ceil(validRange->first), lowest));
        high = static_cast<std::int32_t>(std::min<double>(std::floor(validRange->second), highest));
    }
    const std::uint8_t filled = MapSample(rule, fill);
    for (std::int32_t value = low; value <= high; ++value)
        if (value != fillValue && MapSample(rule, static_cast<std::int16_t>(value & 0xffff)) == filled)
            return std::nullopt;
    return filled;
}

FillMarking ChooseFillMarking(const InputRaster& input, MappingRule rule, bool allowMask)
{
    FillMarking marking;
    const std::optional<std::int16_t> fill = input.FillSample();
    if (!fill)
        return marking;
    marking.nodata = UnambiguousNodata(*fill, input.UnsignedSamples(), input.Describe().validRange, rule);
    if (!marking.nodata && allowMask)
        marking.maskedSample = fill;
    return marking;
}

} // namespace pardovex
