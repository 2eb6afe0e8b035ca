/*
 * Decides how the output marks its fill pixels. ChooseFillMarking maps the fill sample and has the
 * valid samples searched for one that gives the same byte. If there is none, that byte becomes the
 * nodata value; otherwise the fill sample itself is handed on for a mask, if masks are allowed.
 * The two are never both set.
 */
#include "metadata/FillMarking.h"

#include <algorithm>
#include <cmath>

namespace pardovex {

std::optional<std::uint8_t> UnambiguousNodata(std::int16_t fill, bool unsignedSamples,
                                              const std::optional<std::pair<double, double>>& validRange,
                                              const RowMapper& mapping)
{
    const std::int32_t lowest = unsignedSamples ? 0 : -32768, highest = unsignedSamples ? 65535 : 32767;
    // The fill comes as signed bits; for unsigned samples -1 means 65535, and the loop below
    // compares in those numbers.
    const std::int32_t fillValue = unsignedSamples ? std::int32_t{static_cast<std::uint16_t>(fill)} : fill;
    std::int32_t low = lowest, high = highest;
    if (validRange) {
        // Whole samples within the range, however the file wrote its bounds.
        low = static_cast<std::int32_t>(std::max<double>(std::ceil(validRange->first), lowest));
        high = static_cast<std::int32_t>(std::min<double>(std::floor(validRange->second), highest));
    }
    std::uint8_t filled = 0;
    mapping.MapRow(&fill, &filled, 1);
    // The valid samples mapped a block at a time, as the job maps its rows.
    constexpr std::int32_t kBlock = 4096;
    std::int16_t samples[kBlock];
    std::uint8_t mapped[kBlock];
    // A range with low above high runs no block, and the fill's byte is returned.
    for (std::int32_t first = low; first <= high; first += kBlock) {
        const std::int32_t count = std::min(kBlock, high - first + 1);
        // An unsigned 40000 is passed as -25536, the same bits read signed.
        for (std::int32_t i = 0; i < count; ++i)
            samples[i] = static_cast<std::int16_t>((first + i) & 0xffff);
        mapping.MapRow(samples, mapped, static_cast<std::size_t>(count));
        // The fill may lie inside the range and is skipped. Under the index rule -3000 gives 0, as
        // does -10000, so the full signed range returns nothing; a valid range of -2000 to 10000
        // starts at 102 and leaves 0 free.
        for (std::int32_t i = 0; i < count; ++i)
            if (first + i != fillValue && mapped[i] == filled)
                return std::nullopt;
    }
    return filled;
}

std::optional<std::uint8_t> UnambiguousNodata(std::int16_t fill, bool unsignedSamples,
                                              const std::optional<std::pair<double, double>>& validRange,
                                              MappingRule rule)
{
    return UnambiguousNodata(fill, unsignedSamples, validRange, RowMapper(rule, false));
}

FillMarking ChooseFillMarking(const InputRaster& input, const RowMapper& mapping, bool allowMask)
{
    FillMarking marking;
    const std::optional<std::int16_t> fill = input.FillSample();
    if (!fill)
        return marking;
    marking.nodata = UnambiguousNodata(*fill, input.UnsignedSamples(), input.Describe().validRange, mapping);
    if (!marking.nodata && allowMask)
        marking.maskedSample = fill;
    return marking;
}

} // namespace pardovex
