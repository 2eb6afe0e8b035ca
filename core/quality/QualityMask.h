// A quality mask as the job applies it: the presets the user wrote, parsed into one table of
// the quality samples kept per quality field they speak of.
#pragma once

#include <bitset>
#include <memory>
#include <string_view>
#include <vector>

namespace pardovex {

// The field a preset reads: MOD13's 16-bit VI Quality bits, its 8-bit pixel reliability, or
// whatever field holds the bits of a raw preset.
enum class QualityKind {
    ViQuality,
    Reliability,
    AnyBits,
};

// The quality samples (as their 16 bits read unsigned) kept by every preset of one kind.
struct QualityTest {
    QualityKind kind = QualityKind::ViQuality;
    std::shared_ptr<std::bitset<65536>> keep;
};

// The tests of mask, one per kind its presets speak of, in the order the kinds first
// appear; false when a preset is unknown or malformed (an empty mask gives no test).
bool ParseQualityMask(std::string_view mask, std::vector<QualityTest>& tests);

} // namespace pardovex
