#include "EosFieldReader.h"

#include "GranuleTransfer.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace {

bool Reserve(std::vector<std::int16_t>& buffer, std::size_t count)
{
    if (buffer.size() >= count)
        return true;
    try {
        buffer.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The helper's blocks stay within this, whatever tile height a file claims.
constexpr std::uint64_t kLargestBlockBytes = std::uint64_t{16} << 20;

// Runs in the helper: the field's description, then its rows block after block, each block
// preceded by whether it could be read and its number of rows.
void SendField(HelperPipe& pipe, const std::string& path, const std::string& fieldName)
{
    LocalFieldReader reader;
    const FieldOpenStatus status = reader.Open(path.c_str(), fieldName);
    const std::uint32_t width = reader.Width(), height = reader.Height();
    const std::uint32_t blockRows = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(
        reader.BlockRows(), 1, std::max<std::uint64_t>(1, kLargestBlockBytes / (2 * std::uint64_t{width} + 1))));
    if (!pipe.WriteValue(status) || !WriteGrid(pipe, reader.Grid()) || !WriteField(pipe, reader.Field()) ||
        !WriteGeoreferencing(pipe, reader.Georeferencing()) || !pipe.WriteValue(blockRows) ||
        status != FieldOpenStatus::Ok)
        return;
    std::unique_ptr<std::int16_t[]> block(new (std::nothrow) std::int16_t[std::size_t{blockRows} * width]);
    for (std::uint32_t row = 0; row < height; row += blockRows) {
        const std::uint32_t rows = std::min(blockRows, height - row);
        const bool read = block && reader.ReadRows(row, rows, block.get());
        if (!pipe.WriteValue(read) || !read || !pipe.WriteValue(rows) ||
            !pipe.Write(block.get(), std::size_t{rows} * width * sizeof(std::int16_t)))
            return;
    }
}

} // namespace

FieldOpenStatus EosFieldReader::Open(const char* path, const std::string& fieldName)
{
    const std::string file = path;
    if (!m_helper.Start([&file, &fieldName](HelperPipe& pipe) { SendField(pipe, file, fieldName); }))
        return FieldOpenStatus::NotAGranule;
    FieldOpenStatus status = FieldOpenStatus::NotAGranule;
    if (!m_helper.ReadValue(status) || !ReadGrid(m_helper, m_grid) || !ReadField(m_helper, m_field) ||
        !ReadGeoreferencing(m_helper, m_georeferencing) || !m_helper.ReadValue(m_blockRows))
        return FieldOpenStatus::NotAGranule;
    if (status == FieldOpenStatus::Ok && (m_grid.width == 0 || m_grid.height == 0 || m_blockRows == 0))
        return FieldOpenStatus::NotAGranule;
    return status;
}

bool EosFieldReader::ReadRows(std::uint32_t firstRow, std::uint32_t count, std::int16_t* out)
{
    if (m_failed || firstRow < m_nextRow || firstRow > m_grid.height || count > m_grid.height - firstRow)
        return false;
    // Rows skipped over are read and dropped: the helper sends every row in order.
    std::vector<std::int16_t> skipped;
    while (m_nextRow < firstRow) {
        std::uint32_t rows = std::min<std::uint32_t>(firstRow - m_nextRow, m_blockRows);
        if (!Reserve(skipped, std::size_t{rows} * m_grid.width) || !Receive(rows, skipped.data()))
            return false;
    }
    return Receive(count, out);
}

bool EosFieldReader::Receive(std::uint32_t count, std::int16_t* out)
{
    while (count > 0) {
        if (m_rowsLeftInBlock == 0) {
            bool read = false;
            std::uint32_t rows = 0;
            if (!m_helper.ReadValue(read) || !read || !m_helper.ReadValue(rows) || rows == 0 ||
                rows > m_grid.height - m_nextRow) {
                m_failed = true;
                return false;
            }
            m_rowsLeftInBlock = rows;
        }
        const std::uint32_t rows = std::min(count, m_rowsLeftInBlock);
        if (!m_helper.Read(out, std::size_t{rows} * m_grid.width * sizeof(std::int16_t))) {
            m_failed = true;
            return false;
        }
        out += std::size_t{rows} * m_grid.width;
        m_rowsLeftInBlock -= rows;
        m_nextRow += rows;
        count -= rows;
    }
    return true;
}
