#include "EosGranule.h"
#include "HdfEos.h"

#include "EosFile.h"
#include "FieldAttributes.h"
#include "GridDataSets.h"
#include "HdfLock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_set>

// GDgetfillvalue fails on MODIS granules, whose fields carry their fill value as an
// attribute of the data set only; it and the valid range are read from there.
void ReadFieldAttributes(const EosFile& file, std::int32_t index, EosField& field)
{
    if (index == FAIL)
        return;
    std::int32_t dataSet = SDselect(file.ScientificData(), index);
    if (dataSet == FAIL)
        return;
    char name[H4_MAX_NC_NAME + 1] = {};
    std::int32_t rank = 0, numberType = 0, attributes = 0;
    std::int32_t dimensions[H4_MAX_VAR_DIMS] = {};
    // The attributes are of the data set's type, which may differ from the metadata's.
    if (SDgetinfo(dataSet, name, &rank, dimensions, &numberType, &attributes) != FAIL)
        ReadTypedAttributes(dataSet, numberType, field);
    SDendaccess(dataSet);
}

namespace {

// A size as the library reads it with atoi, or 0 where that would not be a size.
std::uint32_t SizeValue(const std::string& text)
{
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    return end != text.c_str() && value > 0 && value <= std::numeric_limits<std::int32_t>::max()
               ? static_cast<std::uint32_t>(value)
               : 0;
}

std::int32_t NumberTypeOf(const std::string& dataType)
{
    static const std::pair<const char*, std::int32_t> kTypes[] = {
        {"DFNT_CHAR8", DFNT_CHAR8},     {"DFNT_UCHAR8", DFNT_UCHAR8}, {"DFNT_INT8", DFNT_INT8},
        {"DFNT_UINT8", DFNT_UINT8},     {"DFNT_INT16", DFNT_INT16},   {"DFNT_UINT16", DFNT_UINT16},
        {"DFNT_INT32", DFNT_INT32},     {"DFNT_UINT32", DFNT_UINT32}, {"DFNT_FLOAT32", DFNT_FLOAT32},
        {"DFNT_FLOAT64", DFNT_FLOAT64},
    };
    for (const auto& [name, type] : kTypes)
        if (dataType == name)
            return type;
    return 0;
}

// The field as the grid's structure metadata states it, read from the metadata already
// parsed rather than by GDfieldinfo, which parses all of it again for every field. False for
// a dimension the grid does not define.
bool OutlineField(const StructureGrid& grid, const StructureField& stated, EosField& field)
{
    field.name = stated.name;
    field.numberType = NumberTypeOf(stated.dataType);
    field.rank = static_cast<std::uint32_t>(stated.dimensions.size());
    std::vector<std::uint32_t> sizes;
    for (const std::string& dimension : stated.dimensions) {
        if (dimension == "XDim" || dimension == "YDim") {
            sizes.push_back(SizeValue(dimension == "XDim" ? grid.xDim : grid.yDim));
            continue;
        }
        auto defined = std::find_if(grid.dimensions.begin(), grid.dimensions.end(),
                                    [&](const auto& named) { return named.first == dimension; });
        if (defined == grid.dimensions.end())
            return false;
        sizes.push_back(SizeValue(defined->second));
    }
    if (field.rank == 2 && sizes[0] > 0 && sizes[1] > 0) {
        field.height = sizes[0];
        field.width = sizes[1];
    }
    field.convertible = IsConvertibleType(field.numberType) && field.rank == 2;
    return true;
}

} // namespace

bool HasHdfSignature(const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    unsigned char start[4] = {};
    bool hdf = std::fread(start, 1, sizeof start, file) == sizeof start && start[0] == 0x0e && start[1] == 0x03 &&
               start[2] == 0x13 && start[3] == 0x01;
    std::fclose(file);
    return hdf;
}

GranuleStatus ListGranuleLocally(const char* path, EosGranule& granule)
{
    EosFile file; // closed after the lock below is released: it takes the lock itself
    auto lock = LockHdf();
    if (!file.Open(path))
        return GranuleStatus::NotAGranule;
    return ListOpenGranule(file, granule);
}

GranuleStatus OutlineOpenGranule(const EosFile& file, EosGranule& granule, std::vector<std::int32_t>& gridGroups)
{
    granule.grids.clear();
    gridGroups.clear();
    // Grid names come from the file's groups, not from the metadata. The library reaches only
    // the first grid of a name, and a grid's first field of a name.
    std::unordered_set<std::string> gridNames;
    for (GridGroup& group : GridGroups(file)) {
        const StructureGrid* stated = file.Structure(group.name);
        if (!stated || !gridNames.insert(group.name).second)
            continue;
        EosGrid& grid = granule.grids.emplace_back();
        grid.name = std::move(group.name);
        gridGroups.push_back(group.ref);
        std::unordered_set<std::string> fieldNames;
        for (const StructureField& statedField : stated->fields) {
            EosField field;
            if (fieldNames.insert(statedField.name).second && OutlineField(*stated, statedField, field))
                grid.fields.push_back(std::move(field));
        }
    }
    return granule.grids.empty() ? GranuleStatus::NoGrids : GranuleStatus::Ok;
}

void DescribeGrid(const EosFile& file, EosGrid& grid)
{
    EosGridHandle handle(file, grid.name.c_str());
    if (!handle)
        return;
    std::int32_t width = 0, height = 0;
    if (GDgridinfo(handle.Id(), &width, &height, grid.upperLeft.data(), grid.lowerRight.data()) != FAIL && width > 0 &&
        height > 0) {
        grid.width = static_cast<std::uint32_t>(width);
        grid.height = static_cast<std::uint32_t>(height);
    }
    if (GDprojinfo(handle.Id(), &grid.projection, &grid.zone, &grid.sphere, grid.projectionParameters.data()) == FAIL)
        grid.projection = -1;
    if (GDorigininfo(handle.Id(), &grid.origin) == FAIL)
        grid.origin = -1;
    if (GDpixreginfo(handle.Id(), &grid.pixelRegistration) == FAIL)
        grid.pixelRegistration = -1;
}

GranuleStatus ListOpenGranule(const EosFile& file, EosGranule& granule)
{
    std::vector<std::int32_t> gridGroups;
    GranuleStatus status = OutlineOpenGranule(file, granule, gridGroups);
    if (status != GranuleStatus::Ok)
        return status;
    for (std::size_t i = 0; i < granule.grids.size(); ++i) {
        EosGrid& grid = granule.grids[i];
        DescribeGrid(file, grid);
        const DataSetIndices indices = GridDataSets(file, gridGroups[i]);
        for (EosField& field : grid.fields) {
            auto found = indices.find(field.name);
            ReadFieldAttributes(file, found == indices.end() ? FAIL : found->second, field);
        }
    }
    return status;
}

double PackedDmsToDegrees(double packed)
{
    return EHconvAng(packed, HDFE_DMS_DEG);
}

static_assert(kGctpGeographic == GCTP_GEO && kGctpSinusoidal == GCTP_SNSOID && kOriginUpperLeft == HDFE_GD_UL);

const char* NumberTypeName(std::int32_t numberType)
{
    switch (numberType & ~DFNT_LITEND) {
    case DFNT_INT8:
        return "int8";
    case DFNT_UINT8:
        return "uint8";
    case DFNT_INT16:
        return "int16";
    case DFNT_UINT16:
        return "uint16";
    case DFNT_INT32:
        return "int32";
    case DFNT_UINT32:
        return "uint32";
    case DFNT_FLOAT32:
        return "float32";
    case DFNT_FLOAT64:
        return "float64";
    case DFNT_CHAR8:
        return "char8";
    case DFNT_UCHAR8:
        return "uchar8";
    }
    return "desconhecido";
}

bool IsUnsignedType(std::int32_t numberType)
{
    switch (numberType & ~DFNT_LITEND) {
    case DFNT_UINT8:
    case DFNT_UCHAR8:
    case DFNT_UINT16:
    case DFNT_UINT32:
        return true;
    }
    return false;
}

bool IsConvertibleType(std::int32_t numberType)
{
    return numberType == DFNT_INT16 || numberType == DFNT_UINT16;
}
