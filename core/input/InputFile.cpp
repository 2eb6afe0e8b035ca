#include "input/InputFile.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

bool InputFile::Open(int descriptor)
{
    struct stat info;
    if (descriptor < 0 || fstat(descriptor, &info) != 0 || info.st_size <= 0)
        return false;
    m_descriptor = descriptor;
    m_size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

bool InputFile::Piece(TIFF* input, std::uint32_t piece, std::vector<std::uint8_t>& buffer, std::uint64_t& size) const
{
    size = TIFFGetStrileByteCount(input, piece);
    return Read(TIFFGetStrileOffset(input, piece), size, buffer);
}

bool InputFile::Read(std::uint64_t offset, std::uint64_t size, std::vector<std::uint8_t>& buffer) const
{
    if (size == 0 || size > m_size || offset > m_size - size)
        return false;
    // Bytes of an earlier piece need not survive: freed first, they never add to the new ones.
    if (buffer.size() < size)
        std::vector<std::uint8_t>().swap(buffer);
    if (!Reserve(buffer, static_cast<std::size_t>(size)))
        return false;
    std::uint64_t done = 0;
    while (done < size) {
        ssize_t got = pread(m_descriptor, buffer.data() + done, static_cast<std::size_t>(size - done),
                            static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<std::uint64_t>(got);
    }
    return true;
}
