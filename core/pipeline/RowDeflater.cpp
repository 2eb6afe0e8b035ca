/*
 * Compresses each row into a zlib stream of its own, packed end to end in one buffer, with offsets
 * and sizes telling where each lies. The compressor is made by the first Encode and then reused,
 * so one instance must not serve two threads at once.
 */
#include "pipeline/RowDeflater.h"

#include <libdeflate.h>

#include <new>
#include <vector>

namespace pardovex {

void RowDeflater::Free::operator()(libdeflate_compressor* compressor) const
{
    libdeflate_free_compressor(compressor);
}

bool RowDeflater::Encode(std::uint32_t rows, std::size_t width, const std::uint8_t* mapped, Encoded& encoded)
{
    if (!m_compressor) {
        m_compressor.reset(libdeflate_alloc_compressor(m_level));
        if (!m_compressor)
            return false;
    }
    encoded.offsets.clear();
    encoded.sizes.clear();
    const std::size_t bound = libdeflate_zlib_compress_bound(m_compressor.get(), width);
    std::vector<std::uint8_t>& bytes = encoded.file.bytes;
    // Room for the worst case of every row, so each call below has bound bytes left; the buffer's
    // size is therefore not the length of the data.
    if (bytes.size() < bound * rows) {
        // resize() reports no memory by throwing; this is an encoding failure here.
        try {
            bytes.resize(bound * rows);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    std::size_t end = 0;
    for (std::uint32_t row = 0; row < rows; ++row) {
        const std::size_t size =
            libdeflate_zlib_compress(m_compressor.get(), mapped + row * width, width, bytes.data() + end, bound);
        // libdeflate returns 0 when the result does not fit.
        if (size == 0)
            return false;
        encoded.offsets.push_back(end);
        encoded.sizes.push_back(size);
        end += size;
    }
    return true;
}

} // namespace pardovex
