/*
 * Picks the drawing scale from text settings and the screen's density. ChooseScreenScale tries its
 * sources in order, and a value that is missing, malformed or out of range falls through to the
 * next source instead of being clamped.
 */
#include "ScreenScale.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr double kLowest = 1;
constexpr double kHighest = 4;

// A decimal number and nothing else, as the C library reads it in the "C" locale.
std::optional<double> Number(std::string_view text)
{
    // The copy gives strtod the terminating null that a string_view need not have.
    std::string copy(text);
    while (!copy.empty() && (copy.back() == ' ' || copy.back() == '\t'))
        copy.pop_back();
    const char* start = copy.c_str();
    while (*start == ' ' || *start == '\t')
        ++start;
    char* end = nullptr;
    double value = std::strtod(start, &end);
    // Rejects blank text, trailing characters as in "2x", and the "inf" and "nan" that strtod
    // accepts.
    if (end == start || *end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> Factor(const std::optional<std::string>& text, bool whole)
{
    if (!text)
        return std::nullopt;
    std::optional<double> value = Number(*text);
    if (!value || *value < kLowest || *value > kHighest || (whole && *value != std::floor(*value)))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> XftDpi(std::string_view resources)
{
    while (!resources.empty()) {
        std::string_view::size_type end = resources.find('\n');
        std::string_view line = resources.substr(0, end);
        constexpr std::string_view key = "Xft.dpi:";
        // The first line with the key decides, even when its number is malformed.
        if (line.substr(0, key.size()) == key)
            return Number(line.substr(key.size()));
        if (end == std::string_view::npos)
            break;
        resources.remove_prefix(end + 1);
    }
    return std::nullopt;
}

double ChooseScreenScale(const ScaleSources& sources)
{
    if (std::optional<double> scale = Factor(sources.pardovexScale, false))
        return *scale;
    if (std::optional<double> scale = Factor(sources.gdkScale, true))
        return *scale;
    // 144 gives 1.5; 72 gives 0.75, below the range, so the physical density is tried.
    if (sources.resources)
        if (std::optional<double> dpi = XftDpi(*sources.resources);
            dpi && *dpi / 96 >= kLowest && *dpi / 96 <= kHighest)
            return *dpi / 96;
    // 160 / 96 * 4 is 6.67, rounded to 7, which gives 1.75.
    if (sources.physicalDpi >= 144)
        return std::min(kHighest, std::round(sources.physicalDpi / 96 * 4) / 4);
    return 1;
}
