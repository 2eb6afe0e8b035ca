#include "FieldReader.h"
#include "HdfEos.h"

#include "DataElementKind.h"
#include "FieldSelector.h"
#include "GridDataSets.h"
#include "HdfLock.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::uint32_t kBlockBytes = 256 * 1024;
// HDF4 counts a read's bytes in 32-bit integers: reads stay well below that.
constexpr std::uint64_t kLargestReadSamples = std::uint64_t{1} << 26;

} // namespace

GranuleStatus LocalGranule::Open(const char* path)
{
    auto lock = LockHdf();
    if (!m_file.Open(path))
        return GranuleStatus::NotAGranule;
    const GranuleStatus status = OutlineOpenGranule(m_file, m_outline, m_gridGroups);
    if (status == GranuleStatus::Ok)
        m_selectors = std::make_unique<FieldSelectors>(m_outline.grids);
    return status;
}

const DataSetIndices& LocalGranule::DataSets(std::size_t grid)
{
    auto found = m_dataSets.find(grid);
    if (found == m_dataSets.end())
        found = m_dataSets.emplace(grid, GridDataSets(m_file, m_gridGroups[grid])).first;
    return found->second;
}

FieldReader::~FieldReader()
{
    if (m_openDataSet == FAIL)
        return;
    auto lock = LockHdf();
    SDendaccess(m_openDataSet);
}

FieldOpenStatus FieldReader::Open(const std::string& fieldName, bool eightBitToo)
{
    auto lock = LockHdf();
    return OpenHolding(fieldName, eightBitToo);
}

FieldOpenStatus FieldReader::OpenHolding(const std::string& fieldName, bool eightBitToo)
{
    if (m_openDataSet != FAIL) { // opened once before
        SDendaccess(m_openDataSet);
        m_openDataSet = FAIL;
    }
    // Only the field chosen, and its grid, are read beyond the names and types.
    const FieldChoice choice = m_granule.Selectors().Find(fieldName);
    if (choice.kind == FieldChoice::Kind::NotFound) {
        m_field.name = fieldName;
        return FieldOpenStatus::FieldNotFound;
    }
    const EosGrid& outlined = m_granule.Outline().grids[choice.grid];
    m_grid.name = outlined.name;
    m_field = outlined.fields[choice.field];
    DescribeGrid(m_granule.File(), m_grid);
    const DataSetIndices& dataSets = m_granule.DataSets(choice.grid);
    auto dataSet = dataSets.find(m_field.name);
    m_dataSet = dataSet == dataSets.end() ? FAIL : dataSet->second;
    ReadFieldAttributes(m_granule.File(), m_dataSet, m_field);
    if (choice.kind == FieldChoice::Kind::Ambiguous) {
        m_field.name = fieldName;
        return FieldOpenStatus::FieldAmbiguous;
    }
    m_eightBit = eightBitToo && m_field.rank == 2 &&
                 (m_field.numberType == DFNT_INT8 || m_field.numberType == DFNT_UINT8);
    if (!m_field.convertible && !m_eightBit)
        return FieldOpenStatus::FieldNotConvertible;
    if (m_grid.width == 0 || m_grid.height == 0 || m_field.width != m_grid.width || m_field.height != m_grid.height)
        return FieldOpenStatus::ReadFailed;
    std::optional<GridGeoreferencing> georeferencing = DescribeGridGeoreferencing(m_grid);
    if (!georeferencing)
        return FieldOpenStatus::ProjectionNotSupported;
    m_georeferencing = *georeferencing;
    return CheckDataSet();
}

// The metadata is only a description: the data set that holds the samples must have the
// same shape and type before a single row of it is trusted. It stays open for the reads,
// which go on from where the last one ended in a compressed data set.
FieldOpenStatus FieldReader::CheckDataSet()
{
    if (m_dataSet == FAIL)
        return FieldOpenStatus::ReadFailed; // merged fields, or a field without data
    std::int32_t dataSet = SDselect(m_granule.File().ScientificData(), m_dataSet);
    if (dataSet == FAIL)
        return FieldOpenStatus::ReadFailed;
    char name[H4_MAX_NC_NAME + 1] = {};
    std::int32_t rank = 0, numberType = 0, attributes = 0;
    std::int32_t dimensions[H4_MAX_VAR_DIMS] = {};
    bool matches = SDgetinfo(dataSet, name, &rank, dimensions, &numberType, &attributes) != FAIL && rank == 2 &&
                   numberType == m_field.numberType && dimensions[0] == static_cast<std::int32_t>(m_grid.height) &&
                   dimensions[1] == static_cast<std::int32_t>(m_grid.width);
    matches = matches && HasDataInsideGranule(dataSet);
    if (!matches) {
        SDendaccess(dataSet);
        return FieldOpenStatus::ReadFailed;
    }
    m_openDataSet = dataSet;

    // A tile is a chunk of the data set, as HDF-EOS tiles a field: plain or compressed.
    m_blockRows = std::max<std::uint32_t>(1, kBlockBytes / (2 * m_grid.width));
    HDF_CHUNK_DEF chunk{};
    std::int32_t chunkFlags = HDF_NONE;
    if (SDgetchunkinfo(dataSet, &chunk, &chunkFlags) != FAIL &&
        (chunkFlags == HDF_CHUNK || chunkFlags == (HDF_CHUNK | HDF_COMP)) && chunk.chunk_lengths[0] > 0)
        m_blockRows = static_cast<std::uint32_t>(chunk.chunk_lengths[0]);
    m_blockRows = std::min(m_blockRows, std::max<std::uint32_t>(1, m_grid.height));
    return FieldOpenStatus::Ok;
}

bool FieldReader::ReadRows(std::uint32_t firstRow, std::uint32_t count, std::int16_t* out)
{
    if (m_openDataSet == FAIL || firstRow > m_grid.height || count > m_grid.height - firstRow)
        return false;
    const std::uint32_t rowsPerRead =
        static_cast<std::uint32_t>(std::max<std::uint64_t>(1, kLargestReadSamples / m_grid.width));
    auto lock = LockHdf();
    while (count > 0) {
        std::uint32_t rows = std::min(count, rowsPerRead);
        // Rows by YDim, samples by XDim, as the field's dimensions are listed and HDF-EOS reads it.
        std::int32_t start[2] = {static_cast<std::int32_t>(firstRow), 0};
        std::int32_t edge[2] = {static_cast<std::int32_t>(rows), static_cast<std::int32_t>(m_grid.width)};
        // An 8-bit field's bytes land in the upper half of the rows, and are widened forward,
        // each sample read before its place is written.
        const std::size_t samples = std::size_t{rows} * m_grid.width;
        void* into = m_eightBit ? static_cast<void*>(reinterpret_cast<std::uint8_t*>(out) + samples) : out;
        if (SDreaddata(m_openDataSet, start, nullptr, edge, into) == FAIL)
            return false;
        if (m_eightBit) {
            const std::uint8_t* bytes = static_cast<const std::uint8_t*>(into);
            const bool isSigned = m_field.numberType == DFNT_INT8;
            for (std::size_t i = 0; i < samples; ++i) {
                const std::uint8_t byte = bytes[i];
                out[i] = isSigned ? static_cast<std::int16_t>(static_cast<std::int8_t>(byte)) : std::int16_t{byte};
            }
        }
        out += std::uint64_t{rows} * m_grid.width;
        firstRow += rows;
        count -= rows;
    }
    return true;
}
