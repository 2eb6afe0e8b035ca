#include "HelperWork.h"

#include "EosFile.h"
#include "GranuleTransfer.h"
#include "HdfLock.h"
#include "LocalFieldReader.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

// The helper's blocks stay within this, whatever tile height a file claims.
constexpr std::uint64_t kLargestBlockBytes = std::uint64_t{16} << 20;

} // namespace

// The field's description, then its rows block after block, each block
// preceded by whether it could be read and its number of rows.
void SendField(HelperPipe& pipe, const std::string& path, const std::string& fieldName,
               const AfterOpening& afterOpening)
{
    LocalFieldReader reader;
    const FieldOpenStatus status = reader.Open(path.c_str(), fieldName);
    if (!afterOpening())
        return;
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

void SendListing(HelperPipe& pipe, const std::string& path, const AfterOpening& afterOpening)
{
    EosGranule listed;
    GranuleStatus status = GranuleStatus::NotAGranule;
    {
        EosFile file; // closed after the lock below is released: it takes the lock itself
        auto lock = LockHdf();
        const bool opened = file.Open(path.c_str());
        if (!afterOpening())
            return;
        if (opened)
            status = ListOpenGranule(file, listed);
    }
    WriteGranule(pipe, status, listed);
}
