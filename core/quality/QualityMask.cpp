/*
 * Turns a comma-separated list of presets into lookup tables with one flag for each 16-bit sample.
 * Each preset is first parsed into a predicate, which is then run over the table of its kind and
 * clears what it rejects. Presets of one kind therefore combine as a logical and, and masking a
 * pixel later costs one lookup however many presets were given.
 */
#include "quality/QualityMask.h"

#include "pardovex/Quality.h"

#include <charconv>
#include <cstdint>
#include <functional>

namespace pardovex {

namespace {

using Keeps = std::function<bool(std::uint16_t)>;

// Both ends are inclusive and need lo <= hi <= 15. For bits 2-5 of 20, the shift gives 5 and the
// mask is 15, so the result is 5.
unsigned BitField(std::uint16_t q, unsigned lo, unsigned hi)
{
    return (q >> lo) & ((1u << (hi - lo + 1)) - 1);
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// A whole decimal number from 0 to highest, and nothing else.
bool ParseNumber(std::string_view text, unsigned highest, unsigned& value)
{
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    // from_chars skips no blanks and takes no sign for an unsigned value; comparing stop with end
    // also turns away trailing text such as "3x".
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && value <= highest;
}

// "LO-HI:V1|V2...": the values are those the bit field may hold.
bool ParseRawBits(std::string_view text, Keeps& keeps)
{
    // A single bit still needs both ends, as in "8-8:0"; a dash found only after the colon is
    // refused.
    const std::size_t colon = text.find(':'), dash = text.find('-');
    if (colon == std::string_view::npos || dash == std::string_view::npos || dash > colon)
        return false;
    unsigned lo = 0, hi = 0;
    if (!ParseNumber(text.substr(0, dash), 15, lo) || !ParseNumber(text.substr(dash + 1, colon - dash - 1), 15, hi) ||
        lo > hi)
        return false;
    // "2-5:0|3" spans four bits, so highest is 15 and the table has 16 entries, of which 0 and 3
    // become true.
    const unsigned highest = (1u << (hi - lo + 1)) - 1;
    auto values = std::make_shared<std::vector<bool>>(highest + 1, false);
    std::string_view rest = text.substr(colon + 1);
    // An empty item, as in "1||2" or after a closing bar, fails in ParseNumber; a repeated value
    // just sets its entry again.
    for (;;) {
        const std::size_t bar = rest.find('|');
        unsigned value = 0;
        if (!ParseNumber(rest.substr(0, bar), highest, value))
            return false;
        (*values)[value] = true;
        if (bar == std::string_view::npos)
            break;
        rest.remove_prefix(bar + 1);
    }
    // Copies of the predicate share the table through the pointer. BitField cannot exceed highest
    // here, so the index stays in range.
    keeps = [values, lo, hi](std::uint16_t q) { return (*values)[BitField(q, lo, hi)]; };
    return true;
}

// One preset: the kind of field it reads and what it keeps.
bool ParsePreset(std::string_view preset, QualityKind& kind, Keeps& keeps)
{
    struct Named {
        std::string_view name;
        unsigned lo, hi, highestKept; // kept where bits lo..hi hold at most highestKept
    };
    // MOD13's VI Quality: MODLAND QA in bits 0-1, usefulness in 2-5, adjacent cloud 8, mixed
    // clouds 10, land/water 11-13, snow/ice 14, shadow 15.
    static constexpr Named kNamed[] = {
        {"modland-good", 0, 1, 0},   {"modland-checked", 0, 1, 1}, {"no-adjacent-cloud", 8, 8, 0},
        {"no-mixed-cloud", 10, 10, 0}, {"no-snow", 14, 14, 0},       {"no-shadow", 15, 15, 0},
    };
    for (const Named& named : kNamed)
        if (preset == named.name) {
            kind = QualityKind::ViQuality;
            keeps = [named](std::uint16_t q) { return BitField(q, named.lo, named.hi) <= named.highestKept; };
            return true;
        }
    // Kept by equality, which the table's "at most" test cannot express: it would let 0 through as
    // well.
    if (preset == "land") {
        kind = QualityKind::ViQuality;
        keeps = [](std::uint16_t q) { return BitField(q, 11, 13) == 1; };
        return true;
    }
    unsigned limit = 0;
    if (preset.substr(0, 12) == "usefulness<=") {
        kind = QualityKind::ViQuality;
        if (!ParseNumber(preset.substr(12), 15, limit))
            return false;
        keeps = [limit](std::uint16_t q) { return BitField(q, 2, 5) <= limit; };
        return true;
    }
    if (preset.substr(0, 13) == "reliability<=") {
        kind = QualityKind::Reliability;
        if (!ParseNumber(preset.substr(13), 3, limit))
            return false;
        // Signed: -1, the fill, reads as 65535.
        keeps = [limit](std::uint16_t q) { return q <= limit; };
        return true;
    }
    if (preset.substr(0, 5) == "bits=") {
        kind = QualityKind::AnyBits;
        return ParseRawBits(preset.substr(5), keeps);
    }
    return false;
}

} // namespace

// After a false return, tests may still hold the presets parsed before the bad one.
bool ParseQualityMask(std::string_view mask, std::vector<QualityTest>& tests)
{
    tests.clear();
    if (Trimmed(mask).empty())
        return true;
    for (;;) {
        const std::size_t comma = mask.find(',');
        QualityKind kind = QualityKind::ViQuality;
        Keeps keeps;
        if (!ParsePreset(Trimmed(mask.substr(0, comma)), kind, keeps))
            return false;
        QualityTest* test = nullptr;
        for (QualityTest& existing : tests)
            if (existing.kind == kind)
                test = &existing;
        // A new table starts with every sample kept, because presets only ever clear entries.
        if (!test) {
            tests.push_back({kind, std::make_shared<std::bitset<65536>>()});
            test = &tests.back();
            test->keep->set();
        }
        // The counter is wider than 16 bits so that it can reach 65536 and end the loop. With
        // "modland-good,no-snow", the first preset clears sample 1 and the second clears 16384.
        for (std::uint32_t q = 0; q < 65536; ++q)
            if (test->keep->test(q) && !keeps(static_cast<std::uint16_t>(q)))
                test->keep->reset(q);
        if (comma == std::string_view::npos)
            return true;
        // After a trailing comma the remaining text is empty, which matches no preset and fails
        // the whole mask.
        mask.remove_prefix(comma + 1);
    }
}

bool IsQualityMaskText(std::string_view mask)
{
    std::vector<QualityTest> tests;
    return ParseQualityMask(mask, tests);
}

// At most eight bits wide: 2-9 passes and 2-10 does not. The order of lo and hi is tested before
// they are subtracted.
bool IsBitRangeAllowed(const BitRange& bits)
{
    return bits.lo <= bits.hi && bits.hi <= 15 && bits.hi - bits.lo <= 7;
}

} // namespace pardovex
