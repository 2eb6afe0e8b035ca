/*
 * Reads one 16-bit grid field of a granule through HDF-EOS, in the calling process. Open takes the
 * library lock and OpenHolding does the work under it: it lists the granule, picks the field,
 * derives the georeferencing, attaches the grid and has CheckDataSet compare the stored data with
 * the metadata. ReadRows needs that attached grid and takes the lock for each call.
 */
#include "LocalFieldReader.h"
#include "HdfEos.h"

#include "DataElementKind.h"

#include "HdfLock.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::uint32_t kBlockBytes = 256 * 1024;
// HDF4 counts a read's bytes in 32-bit integers: reads stay well below that.
constexpr std::uint64_t kLargestReadSamples = std::uint64_t{1} << 26;

struct FieldMatch {
    const EosGrid* grid = nullptr;
    const EosField* field = nullptr;
    bool ambiguous = false;
};

// An empty name picks the first convertible field. A plain name found in several grids keeps the
// first match and marks it ambiguous. The result points into granule, so it must not outlive it.
FieldMatch FindField(const EosGranule& granule, const std::string& name)
{
    FieldMatch match;
    for (const EosGrid& grid : granule.grids)
        for (const EosField& field : grid.fields) {
            bool chosen = name.empty() ? field.convertible && !match.field : field.name == name;
            if (!chosen)
                continue;
            if (match.field)
                match.ambiguous = true;
            else
                match = {&grid, &field, false};
        }
    // Qualified names are tried only when no field has the whole text as its name. "a:b:c" is
    // tried as grid "a" with field "b:c", then as grid "a:b" with field "c".
    if (match.field || name.empty())
        return match;
    // "GRID:FIELD": the grid's name may itself hold colons, so every colon is tried.
    for (std::size_t colon = name.find(':'); colon != std::string::npos; colon = name.find(':', colon + 1))
        for (const EosGrid& grid : granule.grids)
            if (grid.name == name.substr(0, colon))
                for (const EosField& field : grid.fields)
                    if (field.name == name.substr(colon + 1))
                        return {&grid, &field, false};
    return match;
}

} // namespace

LocalFieldReader::LocalFieldReader() = default;

LocalFieldReader::~LocalFieldReader()
{
    // The grid is detached here, under the lock and while m_file is still open. The lock ends with
    // this body, before the members are destroyed, because EosFile takes it itself on closing.
    auto lock = LockHdf();
    m_gridHandle.reset();
}

FieldOpenStatus LocalFieldReader::Open(const char* path, const std::string& fieldName)
{
    auto lock = LockHdf();
    return OpenHolding(path, fieldName);
}

// The caller must already hold the lock; the mutex is not recursive, so nothing called here may
// take it again.
FieldOpenStatus LocalFieldReader::OpenHolding(const char* path, const std::string& fieldName)
{
    if (!m_file.Open(path))
        return FieldOpenStatus::NotAGranule;
    EosGranule granule;
    if (ListOpenGranule(m_file, path, granule) != GranuleStatus::Ok)
        return FieldOpenStatus::NotAGranule;
    FieldMatch match = FindField(granule, fieldName);
    if (!match.field) {
        m_field.name = fieldName;
        return FieldOpenStatus::FieldNotFound;
    }
    // Copied because granule ends with this call, and before the checks below, so that the field
    // and grid are known even when one of them refuses the field.
    m_field = *match.field;
    m_grid = *match.grid;
    m_grid.fields.clear();
    if (match.ambiguous)
        return FieldOpenStatus::FieldAmbiguous;
    if (!m_field.convertible)
        return FieldOpenStatus::FieldNotConvertible;
    // Refusing a zero width here also protects the divisions by width in CheckDataSet and
    // ReadRows.
    if (m_grid.width == 0 || m_grid.height == 0 || m_field.width != m_grid.width || m_field.height != m_grid.height)
        return FieldOpenStatus::ReadFailed;
    std::optional<GridGeoreferencing> georeferencing = DescribeGridGeoreferencing(m_grid);
    if (!georeferencing)
        return FieldOpenStatus::ProjectionNotSupported;
    m_georeferencing = *georeferencing;

    m_gridHandle = std::make_unique<EosGridHandle>(m_file, m_grid.name.c_str());
    if (!*m_gridHandle)
        return FieldOpenStatus::ReadFailed;
    return CheckDataSet();
}

// The metadata is only a description: the data set that holds the samples must have the
// same shape and type before a single row of it is trusted.
FieldOpenStatus LocalFieldReader::CheckDataSet()
{
    std::int32_t index = SDnametoindex(m_file.ScientificData(), m_field.name.c_str());
    if (index == FAIL)
        return FieldOpenStatus::ReadFailed; // merged fields, or a field without data
    std::int32_t dataSet = SDselect(m_file.ScientificData(), index);
    if (dataSet == FAIL)
        return FieldOpenStatus::ReadFailed;
    char name[H4_MAX_NC_NAME + 1] = {};
    std::int32_t rank = 0, numberType = 0, attributes = 0;
    std::int32_t dimensions[H4_MAX_VAR_DIMS] = {};
    bool matches = SDgetinfo(dataSet, name, &rank, dimensions, &numberType, &attributes) != FAIL && rank == 2 &&
                   numberType == m_field.numberType && dimensions[0] == static_cast<std::int32_t>(m_grid.height) &&
                   dimensions[1] == static_cast<std::int32_t>(m_grid.width);
    matches = matches && HasDataInsideGranule(dataSet);
    // Released before the result is tested, so a mismatch does not leave the data set open.
    SDendaccess(dataSet);
    if (!matches)
        return FieldOpenStatus::ReadFailed;

    // Untiled fields get about 256 KiB per block: a width of 2400 gives 262144 / 4800, or 54 rows.
    // Rows wider than 131072 samples would give 0, hence the minimum of 1.
    m_blockRows = std::max<std::uint32_t>(1, kBlockBytes / (2 * m_grid.width));
    std::int32_t tileCode = HDFE_NOTILE, tileRank = 0;
    std::int32_t tileDimensions[H4_MAX_VAR_DIMS] = {};
    if (GDtileinfo(m_gridHandle->Id(), const_cast<char*>(m_field.name.c_str()), &tileCode, &tileRank, tileDimensions) !=
            FAIL &&
        tileCode == HDFE_TILE && tileRank == 2 && tileDimensions[0] > 0)
        m_blockRows = static_cast<std::uint32_t>(tileDimensions[0]);
    // A tile may be taller than the grid, so the block is cut to the grid's height.
    m_blockRows = std::min(m_blockRows, std::max<std::uint32_t>(1, m_grid.height));
    return FieldOpenStatus::Ok;
}

bool LocalFieldReader::ReadRows(std::uint32_t firstRow, std::uint32_t count, std::int16_t* out)
{
    if (!m_gridHandle || !*m_gridHandle || firstRow > m_grid.height || count > m_grid.height - firstRow)
        return false;
    // For a width of 2400 this is 67108864 / 2400, or 27962 rows per read; longer requests are
    // split by the loop.
    const std::uint32_t rowsPerRead =
        static_cast<std::uint32_t>(std::max<std::uint64_t>(1, kLargestReadSamples / m_grid.width));
    auto lock = LockHdf();
    while (count > 0) {
        std::uint32_t rows = std::min(count, rowsPerRead);
        std::int32_t start[2] = {static_cast<std::int32_t>(firstRow), 0};
        std::int32_t edge[2] = {static_cast<std::int32_t>(rows), static_cast<std::int32_t>(m_grid.width)};
        if (GDreadfield(m_gridHandle->Id(), m_field.name.c_str(), start, nullptr, edge, out) == FAIL)
            return false;
        out += std::uint64_t{rows} * m_grid.width;
        firstRow += rows;
        count -= rows;
    }
    return true;
}
