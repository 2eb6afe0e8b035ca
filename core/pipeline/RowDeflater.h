// libdeflate called as libtiff's Deflate codec calls it for a strip written whole
// (LibtiffDeflate.h), with one compressor kept for all of a thread's pieces.
#pragma once

#include "pipeline/PieceCoding.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct libdeflate_compressor;

namespace pardovex {

// One-row Deflate strips, compressed as libtiff compresses a strip written whole: with
// libdeflate at WholeStripDeflateLevel. One compressor serves a thread for the whole job,
// where EncodeStrips has the library set up both its engines again for every piece.
class RowDeflater {
public:
    explicit RowDeflater(int level) : m_level(level) {}

    // The rows of width bytes each, one strip each.
    bool Encode(std::uint32_t rows, std::size_t width, const std::uint8_t* mapped, Encoded& encoded);

private:
    struct Free {
        void operator()(libdeflate_compressor* compressor) const;
    };
    int m_level;
    std::unique_ptr<libdeflate_compressor, Free> m_compressor;
};

} // namespace pardovex
