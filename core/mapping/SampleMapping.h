// From signed 16-bit samples to 8-bit ones, by one of three fixed rules chosen from the
// input path.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

enum class MappingRule {
    Index,   // vegetation indices (NDVI, EVI): -10000..10000 onto 0..255, fill -3000 to 0
    Quality, // quality layers: bits 2 and 3 become bits 5 and 6
    Default, // everything else: -100..10000 onto 0..255
};

// True when every character of keyword occurs somewhere in text (case-sensitive; order,
// adjacency and repetition do not matter).
bool HasLettersOf(std::string_view text, std::string_view keyword);

// Index for paths with the letters of "NDVI" or "EVI", else Quality for those with the
// letters of "qc" or "QC", else Default.
MappingRule ChooseMappingRule(std::string_view inputPath);

// One sample by the rule's arithmetic.
std::uint8_t MapSample(MappingRule rule, std::int16_t sample);

// Every possible sample's result under one rule, computed once per run.
class MappingTable {
public:
    explicit MappingTable(MappingRule rule);

    std::uint8_t operator()(std::int16_t sample) const { return m_values[static_cast<std::uint16_t>(sample)]; }

    // One pass from the input row into the output row; allocates nothing.
    void MapRow(const std::int16_t* input, std::uint8_t* output, std::size_t width) const;

private:
    std::array<std::uint8_t, 65536> m_values;
};
