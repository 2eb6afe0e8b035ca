// A second reading of a 16-bit single-band input, through the library's whole-strip and
// whole-tile calls instead of the converter's row reader, and a check of an output against
// it: what tells a correct output from one with stale or made-up rows.
#pragma once

#include "pardovex/MappingRule.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using pardovex::MappingRule;

struct ReferenceImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::int16_t> samples; // width * height, row by row
};

// How strips are decoded. The two differ only on damaged data that the codec repairs
// differently when it sees one row at a time (a PackBits run across rows, for instance).
enum class StripReading { Whole, ByRows };

// Empty when the input does not decode completely, or holds more than maxSamples samples.
std::optional<ReferenceImage> ReadReference(const std::string& path, std::uint64_t maxSamples,
                                            StripReading reading = StripReading::Whole);

// Empty when the output is correct for the input by either reading of its strips (see
// CompareOutput); otherwise what is wrong with it against the whole-strip reading. Inputs
// that do not decode, or that are larger than maxSamples, are checked for the output's
// structure only.
std::string CheckConversion(const std::string& inputPath, const std::string& outputPath, MappingRule rule,
                            std::uint64_t maxSamples);

// Empty when output is an 8-bit single-band TIFF of the reference's size whose every
// sample is the rule's value of the reference sample; otherwise what is wrong.
std::string CompareOutput(const std::string& outputPath, const ReferenceImage& reference, MappingRule rule);

// Empty when output opens as an 8-bit single-band TIFF of the given size whose every row
// decodes; otherwise what is wrong. For outputs too large to compare.
std::string CheckOutputStructure(const std::string& outputPath, std::uint32_t width, std::uint32_t height);
