// The input's pieces as the pipeline's workers read them, and the buffers they read into.
#pragma once

#include "Reserve.h"

#include <tiffio.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pardovex {

// The input file, read by the workers at explicit offsets into their own buffers. The file is not
// mapped: another program may shorten it while it is read, and a mapped read past the new
// end would end the process; a short read is a piece the plain path then fails on.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The job's descriptor of the input, which stays open while pieces are read. The pieces
    // are read through a reader of their own, which moves no position the library keeps.
    bool Open(int descriptor);

    // Reads the bytes of strip or tile number piece into buffer (resized to hold them, and
    // then size long); false when the library would refuse them (empty, or past the end of
    // the file) or the file ends before them.
    bool Piece(TIFF* input, std::uint32_t piece, std::vector<std::uint8_t>& buffer, std::uint64_t& size) const;
    // Reads size bytes at offset into buffer, under the same rules: several pieces that follow
    // each other in the file in one call.
    bool Read(std::uint64_t offset, std::uint64_t size, std::vector<std::uint8_t>& buffer) const;

private:
    int m_descriptor = -1;
    std::uint64_t m_size = 0; // when the job started: no piece is read past it
};

} // namespace pardovex
