#include "EosGranule.h"
#include "HdfEos.h"

#include "EosFile.h"
#include "FieldAttributes.h"
#include "GridDataSets.h"
#include "HdfLock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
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

namespace {

// What HDF-EOS's EHgetmetavalue finds of a value: the text after the first "NAME=" at or after
// from, to the end of that line, empty when there is none; the next search starts there.
bool MetadataValue(std::string_view text, std::size_t& from, const char* name, std::string& value)
{
    const std::string key = std::string(name) + "=";
    const std::size_t at = text.find(key, from);
    if (at == std::string_view::npos) {
        value.clear();
        return false;
    }
    from = at;
    const std::size_t start = at + key.size();
    value = std::string(text.substr(start, text.find('\n', start) - start));
    return true;
}

// The projections GDprojinfo knows by name.
std::int32_t ProjectionCode(const std::string& name)
{
    static const std::pair<const char*, std::int32_t> kProjections[] = {
        {"GCTP_GEO", GCTP_GEO},       {"GCTP_UTM", GCTP_UTM},         {"GCTP_SPCS", GCTP_SPCS},
        {"GCTP_ALBERS", GCTP_ALBERS}, {"GCTP_LAMCC", GCTP_LAMCC},     {"GCTP_MERCAT", GCTP_MERCAT},
        {"GCTP_PS", GCTP_PS},         {"GCTP_POLYC", GCTP_POLYC},     {"GCTP_EQUIDC", GCTP_EQUIDC},
        {"GCTP_TM", GCTP_TM},         {"GCTP_STEREO", GCTP_STEREO},   {"GCTP_LAMAZ", GCTP_LAMAZ},
        {"GCTP_AZMEQD", GCTP_AZMEQD}, {"GCTP_GNOMON", GCTP_GNOMON},   {"GCTP_ORTHO", GCTP_ORTHO},
        {"GCTP_GVNSP", GCTP_GVNSP},   {"GCTP_SNSOID", GCTP_SNSOID},   {"GCTP_EQRECT", GCTP_EQRECT},
        {"GCTP_MILLER", GCTP_MILLER}, {"GCTP_VGRINT", GCTP_VGRINT},   {"GCTP_HOM", GCTP_HOM},
        {"GCTP_ROBIN", GCTP_ROBIN},   {"GCTP_SOM", GCTP_SOM},         {"GCTP_ALASKA", GCTP_ALASKA},
        {"GCTP_GOOD", GCTP_GOOD},     {"GCTP_MOLL", GCTP_MOLL},       {"GCTP_IMOLL", GCTP_IMOLL},
        {"GCTP_HAMMER", GCTP_HAMMER}, {"GCTP_WAGIV", GCTP_WAGIV},     {"GCTP_WAGVII", GCTP_WAGVII},
        {"GCTP_OBLEQA", GCTP_OBLEQA}, {"GCTP_ISINUS1", GCTP_ISINUS1}, {"GCTP_CEA", GCTP_CEA},
        {"GCTP_BCEA", GCTP_BCEA},     {"GCTP_ISINUS", GCTP_ISINUS},
    };
    for (const auto& [projection, code] : kProjections)
        if (name == projection)
            return code;
    return -1;
}

// A corner as GDgridinfo reads it: "DEFAULT" is the origin, anything else what sscanf takes
// of "(x,y)", leaving what it cannot read as it was.
void ReadCorner(const std::string& value, std::array<double, 2>& corner)
{
    if (value == "DEFAULT")
        corner = {0, 0};
    else
        (void)std::sscanf(value.c_str(), "(%lf,%lf)", &corner[0], &corner[1]);
}

// One of the names of a list, by its place; fallback when none matches.
std::int32_t NamedCode(const std::string& value, std::initializer_list<const char*> names, std::int32_t fallback)
{
    std::int32_t code = 0;
    for (const char* name : names) {
        if (value == name)
            return code;
        ++code;
    }
    return fallback;
}

} // namespace

// As GDgridinfo, GDprojinfo, GDorigininfo and GDpixreginfo read them, value by value, from the
// grid's text in the structure metadata parsed when the file was opened: each of those calls
// copies and searches the whole metadata again, and attaching the grid walks every group.
// Each call's searches begin at the grid's GridName line and go on from the value last found.
void DescribeGrid(const EosFile& file, EosGrid& grid)
{
    const StructureGrid* stated = file.Structure(grid.name);
    if (!stated)
        return;
    const std::string_view text = stated->text;
    std::string value;

    std::size_t from = 0;
    bool found = MetadataValue(text, from, "XDim", value);
    const std::int32_t width = static_cast<std::int32_t>(std::atol(value.c_str()));
    found = MetadataValue(text, from, "YDim", value) && found;
    const std::int32_t height = static_cast<std::int32_t>(std::atol(value.c_str()));
    if (MetadataValue(text, from, "UpperLeftPointMtrs", value))
        ReadCorner(value, grid.upperLeft);
    else
        found = false;
    if (MetadataValue(text, from, "LowerRightMtrs", value))
        ReadCorner(value, grid.lowerRight);
    else
        found = false;
    if (found && width > 0 && height > 0) {
        grid.width = static_cast<std::uint32_t>(width);
        grid.height = static_cast<std::uint32_t>(height);
    }

    from = 0;
    std::array<double, 16>& parameters = grid.projectionParameters;
    grid.projection = -1;
    bool stating = MetadataValue(text, from, "Projection", value);
    found = stating;
    if (stating)
        grid.projection = ProjectionCode(value);
    else
        std::fill(parameters.begin(), parameters.begin() + 13, -1.0);
    grid.zone = -1;
    const bool zoned = grid.projection == GCTP_UTM || grid.projection == GCTP_SPCS;
    if (zoned) {
        stating = MetadataValue(text, from, "ZoneCode", value);
        found = stating && found;
        if (stating)
            grid.zone = static_cast<std::int32_t>(std::atol(value.c_str()));
    }
    if (zoned || grid.projection == GCTP_GEO) {
        std::fill(parameters.begin(), parameters.begin() + 13, 0.0);
    } else {
        stating = MetadataValue(text, from, "ProjParams", value);
        found = stating && found;
        if (stating && !value.empty())
            (void)std::sscanf(value.c_str() + 1, "%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf", &parameters[0],
                              &parameters[1], &parameters[2], &parameters[3], &parameters[4], &parameters[5],
                              &parameters[6], &parameters[7], &parameters[8], &parameters[9], &parameters[10],
                              &parameters[11], &parameters[12]);
    }
    // GDprojinfo looks for the sphere and then asks whether its previous search succeeded.
    grid.sphere = 0;
    if (grid.projection != GCTP_GEO) {
        MetadataValue(text, from, "SphereCode", value);
        if (stating)
            grid.sphere = static_cast<std::int32_t>(std::atol(value.c_str()));
    }
    if (!found)
        grid.projection = -1;

    from = 0;
    grid.origin = MetadataValue(text, from, "GridOrigin", value)
                      ? NamedCode(value, {"HDFE_GD_UL", "HDFE_GD_UR", "HDFE_GD_LL", "HDFE_GD_LR"}, 0)
                      : 0;
    from = 0;
    grid.pixelRegistration =
        MetadataValue(text, from, "PixelRegistration", value) ? NamedCode(value, {"HDFE_CENTER", "HDFE_CORNER"}, 0) : 0;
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
