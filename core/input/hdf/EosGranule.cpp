#include "EosGranule.h"
#include "HdfEos.h"

#include "EosFile.h"
#include "FieldAttributes.h"
#include "HdfLock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

// HDF-EOS lists names joined by commas.
std::vector<std::string> SplitList(std::string_view list)
{
    std::vector<std::string> names;
    while (!list.empty()) {
        std::size_t comma = list.find(',');
        names.emplace_back(list.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return names;
}

// GDgetfillvalue fails on MODIS granules, whose fields carry their fill value as an
// attribute of the data set only; it and the valid range are read from there.
void ReadFieldAttributes(const EosFile& file, EosField& field)
{
    std::int32_t index = SDnametoindex(file.ScientificData(), field.name.c_str());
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

void ReadFields(const EosFile& file, std::int32_t grid, EosGrid& out)
{
    std::int32_t listLength = 0;
    if (GDnentries(grid, HDFE_NENTDFLD, &listLength) <= 0)
        return;
    // No list the library copies out of the metadata is longer than the metadata.
    std::string list(file.MetadataLength() + 1, '\0');
    if (GDinqfields(grid, list.data(), nullptr, nullptr) <= 0)
        return;
    // One dimension takes at least two characters of the metadata's dimension list.
    std::vector<std::int32_t> dimensions(file.MetadataLength() / 2 + 8);
    std::string dimensionList(file.MetadataLength() + 1, '\0');
    for (std::string& name : SplitList(list.c_str())) {
        EosField field;
        field.name = std::move(name);
        std::int32_t rank = 0;
        if (GDfieldinfo(grid, field.name.c_str(), &rank, dimensions.data(), &field.numberType, dimensionList.data()) ==
            FAIL)
            continue;
        field.rank = rank > 0 ? static_cast<std::uint32_t>(rank) : 0;
        if (rank == 2 && dimensions[0] > 0 && dimensions[1] > 0) {
            field.height = static_cast<std::uint32_t>(dimensions[0]);
            field.width = static_cast<std::uint32_t>(dimensions[1]);
        }
        field.convertible = IsConvertibleType(field.numberType) && field.rank == 2;
        ReadFieldAttributes(file, field);
        out.fields.push_back(std::move(field));
    }
}

void ReadGrid(const EosFile& file, const std::string& name, EosGrid& out)
{
    out.name = name;
    EosGridHandle grid(file, name.c_str());
    if (!grid)
        return;
    std::int32_t width = 0, height = 0;
    if (GDgridinfo(grid.Id(), &width, &height, out.upperLeft.data(), out.lowerRight.data()) != FAIL && width > 0 &&
        height > 0) {
        out.width = static_cast<std::uint32_t>(width);
        out.height = static_cast<std::uint32_t>(height);
    }
    if (GDprojinfo(grid.Id(), &out.projection, &out.zone, &out.sphere, out.projectionParameters.data()) == FAIL)
        out.projection = -1;
    if (GDorigininfo(grid.Id(), &out.origin) == FAIL)
        out.origin = -1;
    if (GDpixreginfo(grid.Id(), &out.pixelRegistration) == FAIL)
        out.pixelRegistration = -1;
    ReadFields(file, grid.Id(), out);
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
    return ListOpenGranule(file, path, granule);
}

GranuleStatus ListOpenGranule(const EosFile& file, const char* path, EosGranule& granule)
{
    granule.grids.clear();
    std::int32_t listLength = 0;
    std::int32_t count = GDinqgrid(const_cast<char*>(path), nullptr, &listLength);
    if (count <= 0 || listLength < 0)
        return GranuleStatus::NoGrids;
    // Grid names come from the file's groups, not from the metadata.
    std::string list(std::max<std::size_t>(file.MetadataLength(), static_cast<std::size_t>(listLength)) + 1, '\0');
    if (GDinqgrid(const_cast<char*>(path), list.data(), &listLength) <= 0)
        return GranuleStatus::NoGrids;
    for (const std::string& name : SplitList(list.c_str())) {
        if (!file.Describes(name))
            continue;
        granule.grids.emplace_back();
        ReadGrid(file, name, granule.grids.back());
    }
    return granule.grids.empty() ? GranuleStatus::NoGrids : GranuleStatus::Ok;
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
