/*
 * Sorts inputs into mosaics by what their MODIS file names say. ReadModisName cuts a name at its
 * dots and checks the leading parts by position; GroupForMosaic uses the result as a key, leaving
 * out the tile and the production stamp. Groups come out in the order of their first members. A
 * name that does not parse makes a group of one, and a tile supplied twice marks its group with a
 * refusal rather than dropping a member.
 */
#include "MosaicGroups.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>
#include <tuple>

namespace {

bool AllDigits(std::string_view text, std::size_t count)
{
    return text.size() == count && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects digits already checked by AllDigits; the callers pass two or three of them, so the int
// cannot overflow.
int Number(std::string_view digits)
{
    int value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

bool IsProduct(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    });
}

// AYYYYDDD, the day of the year from 001 to 366.
bool IsDate(std::string_view text)
{
    if (text.size() != 8 || text[0] != 'A' || !AllDigits(text.substr(1), 7))
        return false;
    // In A2020366 the day starts at index 5, giving 366. The year is not consulted, so 366 passes
    // in common years too.
    const int day = Number(text.substr(5));
    return day >= 1 && day <= 366;
}

// hXXvYY on the sinusoidal grid: 36 columns, 18 rows.
bool IsTile(std::string_view text)
{
    // The length is tested first, which keeps the indexing and the substr calls within the text.
    return text.size() == 6 && text[0] == 'h' && text[3] == 'v' && AllDigits(text.substr(1, 2), 2) &&
           AllDigits(text.substr(4, 2), 2) && Number(text.substr(1, 2)) <= 35 && Number(text.substr(4, 2)) <= 17;
}

std::string WithoutImageExtension(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return name;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only a known extension is cut, whatever its case; any other ending stays and is read as a
    // part of the name.
    return extension == "tif" || extension == "tiff" || extension == "hdf" ? name.substr(0, dot) : name;
}

std::vector<std::string> DotParts(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Empty parts are kept, so "a..b" yields "a", "" and "b"; ReadModisName needs them to turn
    // such names down.
    for (std::size_t dot; (dot = text.find('.', start)) != std::string::npos; start = dot + 1)
        parts.push_back(text.substr(start, dot - start));
    parts.push_back(text.substr(start));
    return parts;
}

} // namespace

std::optional<ModisName> ReadModisName(const std::string& fileName)
{
    const std::vector<std::string> parts = DotParts(WithoutImageExtension(fileName));
    if (parts.size() < 4 || !IsProduct(parts[0]) || !IsDate(parts[1]) || !IsTile(parts[2]) || !AllDigits(parts[3], 3))
        return std::nullopt;
    ModisName name{parts[0], parts[1], parts[2], parts[3], "", ""};
    std::size_t next = 4;
    // The production stamp is optional. In MOD13A2.A2020001.h13v10.006.2020018001022.NDVI.tif part
    // 4 has 13 digits and the field starts at part 5; without the stamp the field would start at
    // part 4.
    if (next < parts.size() && AllDigits(parts[next], 13))
        name.production = parts[next++];
    for (std::size_t i = next; i < parts.size(); ++i) {
        if (i > next)
            name.field += '.';
        name.field += parts[i];
    }
    // An empty part (two dots in a row, a name ending in a dot) is no field of MODIS's.
    if (next < parts.size() && std::any_of(parts.begin() + static_cast<std::ptrdiff_t>(next), parts.end(),
                                           [](const std::string& part) { return part.empty(); }))
        return std::nullopt;
    return name;
}

std::vector<MosaicGroup> GroupForMosaic(const std::vector<MosaicMember>& members)
{
    std::vector<MosaicGroup> groups;
    using Key = std::tuple<std::string, std::string, std::string, std::string>;
    // Holds indexes into groups rather than pointers, because push_back may move the elements.
    std::map<Key, std::size_t> byKey;
    std::vector<std::map<std::string, std::string>> tilesOf; // per group: tile -> the member's input
    for (const MosaicMember& member : members) {
        const std::optional<ModisName> name = ReadModisName(member.name);
        if (!name) {
            groups.push_back(MosaicGroup{member.name, {member}, ""});
            // tilesOf must grow with groups, since one index serves both. The group is not entered
            // in byKey, so nothing joins it later.
            tilesOf.emplace_back();
            continue;
        }
        const Key key{name->product, name->date, name->collection, name->field};
        // groups.size() is the index a new group is about to take; for a known key, emplace
        // changes nothing and found gives the existing index.
        auto [found, added] = byKey.emplace(key, groups.size());
        if (added) {
            std::string output = name->product + "." + name->date + "." + name->collection;
            if (!name->field.empty())
                output += "." + name->field;
            groups.push_back(MosaicGroup{output + ".tif", {}, ""});
            tilesOf.emplace_back();
        }
        MosaicGroup& group = groups[found->second];
        group.members.push_back(member);
        // emplace keeps the tile's first input, so the refusal can name both files. Only the first
        // clash is recorded; a third file for the tile leaves the text alone.
        auto [earlier, first] = tilesOf[found->second].emplace(name->tile, member.input);
        if (!first && group.refusal.empty())
            group.refusal =
                "o tile " + name->tile + " vem de dois arquivos do grupo, " + earlier->second + " e " + member.input;
    }
    return groups;
}
