/*
 * Splits a file name at its dots, leaves out tile and production-time parts after the first, and
 * joins the rest again. The extension is set aside beforehand and put back last, so it is never
 * tested as a part.
 */
#include "MosaicOutputName.h"

#include <cctype>
#include <string_view>
#include <vector>

namespace {

bool AllDigits(std::string_view text)
{
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return !text.empty();
}

bool IsTile(std::string_view part)
{
    // The length is tested first, so the indexes and substrings stay in range.
    return part.size() == 6 && part[0] == 'h' && part[3] == 'v' && AllDigits(part.substr(1, 2)) &&
           AllDigits(part.substr(4, 2));
}

bool IsProductionTime(std::string_view part)
{
    return part.size() == 13 && AllDigits(part);
}

} // namespace

std::string MosaicOutputName(const std::string& singleOutputName)
{
    const std::string_view whole = singleOutputName;
    const std::string_view::size_type dot = whole.rfind('.');
    // A leading dot starts no extension: ".tif" is all stem.
    const bool hasExtension = dot != std::string_view::npos && dot != 0;
    const std::string_view stem = hasExtension ? whole.substr(0, dot) : whole;
    const std::string_view extension = hasExtension ? whole.substr(dot) : std::string_view();
    std::vector<std::string_view> kept;
    bool dropped = false;
    std::string_view rest = stem;
    while (true) {
        const std::string_view::size_type next = rest.find('.');
        const std::string_view part = rest.substr(0, next);
        // The first part is the product, whatever it looks like.
        if (!kept.empty() && (IsTile(part) || IsProductionTime(part)))
            dropped = true;
        else
            kept.push_back(part);
        if (next == std::string_view::npos)
            break;
        // After a trailing dot rest is empty; one more pass keeps an empty part and ends the loop.
        rest.remove_prefix(next + 1);
    }
    std::string name;
    for (std::string_view part : kept) {
        if (!name.empty())
            name += '.';
        name.append(part);
    }
    // With nothing dropped, "a.tif" becomes "a.mosaico.tif".
    if (!dropped)
        name.append(".mosaico");
    name.append(extension);
    return name;
}
