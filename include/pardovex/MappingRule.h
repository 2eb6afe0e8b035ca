// The three fixed rules that take signed 16-bit samples to 8-bit ones, and the letter test
// the program's front ends choose one by.
#pragma once

#include <cstdint>
#include <string_view>

namespace pardovex {

enum class MappingRule {
    Index,   // vegetation indices (NDVI, EVI): -10000..10000 onto 0..255, fill -3000 to 0
    Quality, // quality layers: bits 2 and 3 become bits 5 and 6
    Default, // everything else: -100..10000 onto 0..255
};

// True when every character of keyword occurs somewhere in text (case-sensitive; order,
// adjacency and repetition do not matter).
bool HasLettersOf(std::string_view text, std::string_view keyword);

// The letter test: Index for names with the letters of "NDVI" or "EVI", else Quality for
// those with the letters of "qc" or "QC", else Default.
MappingRule ChooseMappingRule(std::string_view name);

// One sample by the rule's arithmetic.
std::uint8_t MapSample(MappingRule rule, std::int16_t sample);

} // namespace pardovex
