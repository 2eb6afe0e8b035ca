/*
 * Reads byte ranges of the input at explicit offsets, after Open has recorded the size and
 * obtained a reader. Piece looks up a strip's or tile's place and leaves the checks and the
 * reading to Read.
 */
#include "input/InputFile.h"

#include "files/FileAccess.h"

namespace pardovex {

bool InputFile::Open(int descriptor)
{
    if (descriptor < 0 || !SizeOfFile(descriptor, m_size) || m_size == 0)
        return false;
    m_descriptor = OpenParallelReader(descriptor);
    return m_descriptor >= 0;
}

// Closes only the reader that Open obtained; -1 means there is none.
InputFile::~InputFile()
{
    if (m_descriptor >= 0)
        CloseFile(m_descriptor);
}

bool InputFile::Piece(TIFF* input, std::uint32_t piece, std::vector<std::uint8_t>& buffer, std::uint64_t& size) const
{
    size = TIFFGetStrileByteCount(input, piece);
    return Read(TIFFGetStrileOffset(input, piece), size, buffer);
}

bool InputFile::Read(std::uint64_t offset, std::uint64_t size, std::vector<std::uint8_t>& buffer) const
{
    // Written without offset + size, which could wrap. With 100 bytes in the file, 30 bytes at
    // offset 80 fail because 80 > 70.
    if (size == 0 || size > m_size || offset > m_size - size)
        return false;
    // Bytes of an earlier piece need not survive: freed first, they never add to the new ones.
    if (buffer.size() < size)
        std::vector<std::uint8_t>().swap(buffer);
    if (!Reserve(buffer, static_cast<std::size_t>(size)))
        return false;
    std::uint64_t done = 0;
    while (done < size) {
        std::int64_t got =
            ReadFileAt(m_descriptor, buffer.data() + done, static_cast<std::size_t>(size - done), offset + done);
        // A short read just continues the loop; 0 means the file now ends early.
        if (got <= 0)
            return false;
        done += static_cast<std::uint64_t>(got);
    }
    return true;
}

} // namespace pardovex
