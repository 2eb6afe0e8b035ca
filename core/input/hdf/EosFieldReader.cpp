/*
 * Takes one field of a granule from a helper process, so the HDF libraries run outside this
 * process. Open starts the helper and reads the field's description in the order it is sent.
 * ReadRows then consumes the stream of row blocks, keeping its place in m_nextRow and
 * m_rowsLeftInBlock. Rows can therefore be asked for in ascending order only.
 */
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

} // namespace

FieldOpenStatus EosFieldReader::Open(const char* path, const std::string& fieldName)
{
    const std::string file = path;
    if (!m_helper.Start({"field", file, fieldName}))
        return FieldOpenStatus::NotAGranule;
    FieldOpenStatus status = FieldOpenStatus::NotAGranule;
    if (!m_helper.ReadValue(status) || !ReadGrid(m_helper, m_grid) || !ReadField(m_helper, m_field) ||
        !ReadGeoreferencing(m_helper, m_georeferencing) || !m_helper.ReadValue(m_blockRows))
        return FieldOpenStatus::NotAGranule;
    // Only an Ok field must have sizes; other statuses may come with an empty description. A zero
    // m_blockRows would leave the skipping loop in ReadRows asking for zero rows forever.
    if (status == FieldOpenStatus::Ok && (m_grid.width == 0 || m_grid.height == 0 || m_blockRows == 0))
        return FieldOpenStatus::NotAGranule;
    return status;
}

bool EosFieldReader::ReadRows(std::uint32_t firstRow, std::uint32_t count, std::int16_t* out)
{
    // firstRow is compared with the height before the subtraction, which would otherwise wrap
    // around.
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

// Requests need not match the sender's blocks: with blocks of 64 rows, a request for 100 takes 64,
// then 36, and leaves 28 for the next call.
bool EosFieldReader::Receive(std::uint32_t count, std::int16_t* out)
{
    while (count > 0) {
        if (m_rowsLeftInBlock == 0) {
            bool read = false;
            std::uint32_t rows = 0;
            if (!m_helper.ReadValue(read) || !read || !m_helper.ReadValue(rows) || rows == 0 ||
                rows > m_grid.height - m_nextRow) {
                // Failure is permanent, because the position in the pipe is no longer known.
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
