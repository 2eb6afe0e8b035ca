/*
 * Maps 16-bit samples to bytes, by one of three rules or by cutting out a bit field. The letters
 * of the input path choose the rule, MapSample applies it to one sample, and the table
 * constructors run it over all 65,536 samples so that MapRow is a plain lookup. The tables are
 * indexed by the sample's bits read as unsigned, when filled and when read alike.
 */
#include "mapping/SampleMapping.h"

#include <cmath>

namespace pardovex {

namespace {

constexpr std::int16_t kFillValue = -3000;
constexpr double kScale = 0.0001;
constexpr std::uint16_t kQualityMask = 0x000C;
constexpr int kQualityShift = 3;

// Truncation toward zero, kept within 0..255.
std::uint8_t TruncateToByte(double value)
{
    double truncated = std::trunc(value);
    // The bounds are tested before the cast, because converting a double outside the byte's range
    // is undefined.
    if (truncated < 0.0)
        return 0;
    if (truncated > 255.0)
        return 255;
    return static_cast<std::uint8_t>(truncated);
}

// Every step rounds to double: the build turns floating-point contraction off, because a
// fused multiply-add would change results (-2000 would give 101 instead of 102).
std::uint8_t IndexSample(std::int16_t sample)
{
    // The formula would give the fill 89, a value that valid samples share.
    if (sample == kFillValue)
        return 0;
    double value = static_cast<double>(sample) * kScale;
    value = value + 1.0;
    value = value * 127.5;
    // Beyond -10078..10078 the formula leaves 0..255; clamp rather than wrap, so that
    // fill values such as 32767 stay at the top and do not turn into mid-range values.
    return TruncateToByte(value);
}

std::uint8_t DefaultSample(std::int16_t sample)
{
    // The fill needs no test of its own in this rule: -3000 lies below -100 and becomes 0 here.
    if (sample < -100)
        return 0;
    if (sample > 10000)
        return 255;
    // For 5000: 0.5, then 0.51, then 130.05, which is cut to 130.
    double value = static_cast<double>(sample) * kScale;
    value = value + 0.01;
    value = value * 255.0;
    return TruncateToByte(value);
}

std::uint8_t QualitySample(std::int16_t sample)
{
    // Bits 2 and 3 are kept and moved up by three, so the results are 0, 32, 64 or 96.
    return static_cast<std::uint8_t>((static_cast<std::uint16_t>(sample) & kQualityMask) << kQualityShift);
}

} // namespace

// Letters may stand anywhere in the text and in any order, and case counts.
bool HasLettersOf(std::string_view text, std::string_view keyword)
{
    for (char letter : keyword) {
        if (text.find(letter) == std::string_view::npos)
            return false;
    }
    return true;
}

MappingRule ChooseMappingRule(std::string_view inputPath)
{
    // Tested first, so a path with the letters of both NDVI and QC gets the index rule.
    if (HasLettersOf(inputPath, "NDVI") || HasLettersOf(inputPath, "EVI"))
        return MappingRule::Index;
    if (HasLettersOf(inputPath, "qc") || HasLettersOf(inputPath, "QC"))
        return MappingRule::Quality;
    return MappingRule::Default;
}

std::uint8_t MapSample(MappingRule rule, std::int16_t sample)
{
    switch (rule) {
    case MappingRule::Index:
        return IndexSample(sample);
    case MappingRule::Quality:
        return QualitySample(sample);
    case MappingRule::Default:
        break;
    }
    return DefaultSample(sample);
}

MappingTable::MappingTable(MappingRule rule)
{
    // The counter is an int because a 16-bit one could never pass 32767 to end the loop.
    for (int sample = -32768; sample <= 32767; ++sample) {
        auto value = static_cast<std::int16_t>(sample);
        m_values[static_cast<std::uint16_t>(value)] = MapSample(rule, value);
    }
}

std::uint8_t BitFieldSample(const BitRange& bits, std::optional<std::int16_t> fill, std::int16_t sample)
{
    if (fill && sample == *fill)
        return 255;
    // Read as unsigned, so that the shift brings in zeros for negative samples too. With lo 2 and
    // hi 5, sample 44 gives 44 >> 2 = 11, and 11 & 15 = 11.
    const unsigned q = static_cast<std::uint16_t>(sample);
    return static_cast<std::uint8_t>((q >> bits.lo) & ((1u << (bits.hi - bits.lo + 1)) - 1));
}

MappingTable::MappingTable(const BitRange& bits, std::optional<std::int16_t> fill)
{
    for (int sample = -32768; sample <= 32767; ++sample) {
        auto value = static_cast<std::int16_t>(sample);
        m_values[static_cast<std::uint16_t>(value)] = BitFieldSample(bits, fill, value);
    }
}

void MappingTable::MapRow(const std::int16_t* input, std::uint8_t* output, std::size_t width) const
{
    for (std::size_t i = 0; i < width; ++i)
        output[i] = m_values[static_cast<std::uint16_t>(input[i])];
}

} // namespace pardovex
