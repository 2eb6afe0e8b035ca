#include "FieldReaderProxy.h"

#include "ReaderPipeFormat.h"
#include "Reserve.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

// The helper kept for the granule, asked for the field, or a new one started for it.
bool FieldReaderProxy::Ask(const char* path, const std::string& fieldName)
{
    m_path = path;
    m_granule = IdentityOf(path);
    if (m_granule)
        m_helper = TakeIdleReader(*m_granule);
    bool asked = m_helper && m_helper->SendRequest(fieldName);
    if (!asked) {
        m_helper = std::make_unique<ReaderProcess>();
        asked = m_helper->Start({"field", path, fieldName});
    }
    m_helper->SetStopCheck(m_stopRequested);
    m_helper->SetSilenceLimit(m_silenceLimit);
    return asked;
}

FieldOpenStatus FieldReaderProxy::Open(const char* path, const std::string& fieldName)
{
    if (!Ask(path, fieldName))
        return FieldOpenStatus::NotAGranule;
    ReaderProcess& helper = *m_helper;
    FieldOpenStatus status = FieldOpenStatus::NotAGranule;
    if (!helper.ReadValue(status) || !ReadGrid(helper, m_grid) || !ReadField(helper, m_field) ||
        !ReadGeoreferencing(helper, m_georeferencing) || !helper.ReadValue(m_blockRows))
        return FieldOpenStatus::NotAGranule;
    if (status == FieldOpenStatus::Ok && (m_grid.width == 0 || m_grid.height == 0 || m_blockRows == 0)) {
        m_failed = true;
        return FieldOpenStatus::NotAGranule;
    }
    m_refused = status != FieldOpenStatus::Ok && status != FieldOpenStatus::NotAGranule;
    if (status != FieldOpenStatus::Ok)
        m_failed = true;
    return status;
}

FieldReaderProxy::~FieldReaderProxy()
{
    // Kept only where it has sent all it had to and says it serves another field, and the
    // granule is still the file it opened; ended otherwise, by ReaderProcess's destructor.
    const bool whole = !m_failed && m_grid.height > 0 && m_nextRow == m_grid.height && m_rowsLeftInBlock == 0;
    if (!m_helper || m_helper->Stopped() || !m_granule || !(whole || m_refused))
        return;
    // The answer follows the last rows at once: no job waits on it.
    m_helper->SetStopCheck(nullptr);
    m_helper->SetSilenceLimit(kReaderAnswerLimit);
    bool serves = false;
    if (!m_helper->ReadValue(serves) || !serves || !(IdentityOf(m_path.c_str()) == m_granule))
        return;
    KeepIdleReader(std::move(m_helper), *m_granule);
}

bool FieldReaderProxy::ReadRows(std::uint32_t firstRow, std::uint32_t count, std::int16_t* out)
{
    if (!m_helper || m_failed || firstRow < m_nextRow || firstRow > m_grid.height || count > m_grid.height - firstRow)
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

bool FieldReaderProxy::Receive(std::uint32_t count, std::int16_t* out)
{
    while (count > 0) {
        if (m_rowsLeftInBlock == 0) {
            bool read = false;
            std::uint32_t rows = 0;
            if (!m_helper->ReadValue(read) || !read || !m_helper->ReadValue(rows) || rows == 0 ||
                rows > m_grid.height - m_nextRow) {
                m_failed = true;
                return false;
            }
            m_rowsLeftInBlock = rows;
        }
        const std::uint32_t rows = std::min(count, m_rowsLeftInBlock);
        if (!m_helper->Read(out, std::size_t{rows} * m_grid.width * sizeof(std::int16_t))) {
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
