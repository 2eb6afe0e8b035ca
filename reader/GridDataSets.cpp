/*
 * Lists the grid groups of an open HDF-EOS file and maps a grid's field names to the indices of
 * their data sets. GridGroups gives out a group's reference number; GridDataSets takes it back,
 * attaches that group and has DataFields walk its first member. Groups are reached through the
 * file's Hdf() handle, data sets through its ScientificData() handle. A failed call gives an empty
 * or shorter result, not an error.
 */
#include "GridDataSets.h"
#include "HdfEos.h"

#include <cstring>
#include <vector>

namespace {

std::string GroupName(std::int32_t group)
{
    std::uint16_t length = 0;
    if (Vgetnamelen(group, &length) == FAIL)
        return "";
    // The extra byte leaves room for the terminating null the library writes after the name.
    std::string name(std::size_t{length} + 1, '\0');
    if (Vgetname(group, name.data()) == FAIL)
        return "";
    name.resize(std::strlen(name.c_str()));
    return name;
}

std::string GroupClass(std::int32_t group)
{
    std::uint16_t length = 0;
    if (Vgetclassnamelen(group, &length) == FAIL)
        return "";
    std::string name(std::size_t{length} + 1, '\0');
    if (Vgetclass(group, name.data()) == FAIL)
        return "";
    // Drops the spare null, which would otherwise make the comparison with "GRID" in GridGroups
    // fail.
    name.resize(std::strlen(name.c_str()));
    return name;
}

std::vector<std::pair<std::int32_t, std::int32_t>> Members(std::int32_t group)
{
    std::int32_t count = Vntagrefs(group);
    if (count <= 0)
        return {};
    std::vector<std::int32_t> tags(static_cast<std::size_t>(count)), refs(static_cast<std::size_t>(count));
    // From here count is what was really fetched; FAIL is negative, so the loop then adds nothing.
    count = Vgettagrefs(group, tags.data(), refs.data(), count);
    std::vector<std::pair<std::int32_t, std::int32_t>> members;
    for (std::int32_t i = 0; i < count; ++i)
        members.emplace_back(tags[static_cast<std::size_t>(i)], refs[static_cast<std::size_t>(i)]);
    return members;
}

// The library takes the grid group's first member for its "Data Fields" group, and matches
// a field against each name of a data set's comma-separated name in turn, the first data
// set first. A merged data set may hold any field its metadata lists: after one, no field
// is taken to be in a later data set.
DataSetIndices DataFields(const EosFile& file, std::int32_t gridGroup)
{
    DataSetIndices indices;
    std::vector<std::pair<std::int32_t, std::int32_t>> members = Members(gridGroup);
    if (members.empty() || members.front().first != DFTAG_VG)
        return indices;
    std::int32_t dataFields = Vattach(file.Hdf(), members.front().second, "r");
    if (dataFields == FAIL)
        return indices;
    for (const auto& [tag, ref] : Members(dataFields)) {
        if (tag != DFTAG_NDG)
            continue;
        std::int32_t index = SDreftoindex(file.ScientificData(), ref);
        std::int32_t dataSet = index == FAIL ? FAIL : SDselect(file.ScientificData(), index);
        if (dataSet == FAIL)
            continue;
        char name[H4_MAX_NC_NAME + 1] = {};
        std::int32_t rank = 0, numberType = 0, attributes = 0;
        std::int32_t dimensions[H4_MAX_VAR_DIMS] = {};
        bool described = SDgetinfo(dataSet, name, &rank, dimensions, &numberType, &attributes) != FAIL;
        SDendaccess(dataSet);
        if (!described)
            continue;
        std::string_view names = name;
        // Leaves the loop, not the function, so dataFields is still detached and the fields found
        // so far are kept.
        if (names.substr(0, 7) == "MRGFLD_")
            break;
        while (true) {
            std::size_t comma = names.find(',');
            // emplace keeps an index already there, so the first data set to name a field wins:
            // "A,B" at index 3 gives 3 for both, unless an earlier one named A.
            indices.emplace(std::string(names.substr(0, comma)), index);
            if (comma == std::string_view::npos)
                break;
            names.remove_prefix(comma + 1);
        }
    }
    Vdetach(dataFields);
    return indices;
}

} // namespace

std::vector<GridGroup> GridGroups(const EosFile& file)
{
    std::vector<GridGroup> grids;
    // -1 asks for the file's first group, and each reference number then leads to the next.
    for (std::int32_t ref = Vgetid(file.Hdf(), -1); ref != FAIL; ref = Vgetid(file.Hdf(), ref)) {
        std::int32_t group = Vattach(file.Hdf(), ref, "r");
        if (group == FAIL)
            continue;
        if (GroupClass(group) == "GRID")
            grids.push_back({GroupName(group), ref});
        Vdetach(group);
    }
    return grids;
}

DataSetIndices GridDataSets(const EosFile& file, std::int32_t gridRef)
{
    std::int32_t group = Vattach(file.Hdf(), gridRef, "r");
    if (group == FAIL)
        return {};
    DataSetIndices indices = DataFields(file, group);
    Vdetach(group);
    return indices;
}
