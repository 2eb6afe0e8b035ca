/*
 * Gives libtiff a file to write through callbacks and joins its consecutive small writes in one
 * buffer. Write passes to WriteAt, which gathers bytes or, through Flush and WriteThrough, sends
 * them to the descriptor; Read and Close flush first. Once a write fails, m_failed stays set and
 * later writes are refused, with the errno kept for SystemError. Two separate checks stand around
 * the writing: StripsCanBeBuffered on a handle whose tags are set, and HoldsWholeImage on the
 * finished file.
 */
#include "output/OutputFile.h"

#include "files/FileAccess.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kBufferSize = 256 * 1024;
// A choice: large enough that starting the write-back costs little beside the writing.
constexpr std::uint64_t kWriteBackStep = 4 * 1024 * 1024;

// Returning 1 tells libtiff that the message was handled, so its global handler is not called as
// well.
int Quiet(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// 0, or the errno of the failed write (a write that makes no progress counts as a full disk).
int WriteAll(int descriptor, const std::uint8_t* data, std::size_t size, std::uint64_t position)
{
    return WriteFileAt(descriptor, data, size, position);
}

} // namespace

// The buffer may be null when memory is short; WriteAt then writes everything straight through.
OutputFile::OutputFile(int descriptor)
    : m_descriptor(descriptor), m_buffer(new (std::nothrow) std::uint8_t[kBufferSize])
{
    SizeOfFile(descriptor, m_end);
}

OutputFile::~OutputFile()
{
    // The descriptor is still open only if no TIFF handle was closed. Gathered bytes are not
    // written here; that is left to Flush and Close.
    if (m_descriptor >= 0)
        CloseFile(m_descriptor);
}

TIFF* OutputFile::Open(const char* name, const char* mode)
{
    // The handle keeps a pointer to this object, which must therefore outlive it. Map always
    // declines, so libtiff reads through Read.
    return TIFFClientOpen(name, mode, this, Read, Write, Seek, Close, Size, Map, Unmap);
}

bool OutputFile::Flush()
{
    if (m_buffered > 0 && !m_failed)
        WriteThrough(m_bufferStart, m_buffer.get(), m_buffered);
    // Emptied after a failure too: the bytes are given up and the file counts as failed.
    m_buffered = 0;
    return !m_failed;
}

bool OutputFile::WriteAt(std::uint64_t position, const std::uint8_t* data, std::size_t size)
{
    if (m_failed)
        return false;
    // Only a write that starts where the gathered bytes end can join them. With 200 bytes gathered
    // from 1,000, one at 1,200 joins; one at 8 first flushes them, which keeps the writes in the
    // order they were made.
    bool continues = m_buffered > 0 && position == m_bufferStart + m_buffered;
    if (m_buffer && continues && m_buffered + size <= kBufferSize) {
        std::memcpy(m_buffer.get() + m_buffered, data, size);
        m_buffered += size;
        return true;
    }
    if (!Flush())
        return false;
    // A write as large as the buffer gains nothing from being copied into it.
    if (!m_buffer || size >= kBufferSize)
        return WriteThrough(position, data, size);
    std::memcpy(m_buffer.get(), data, size);
    m_bufferStart = position;
    m_buffered = size;
    return true;
}

bool OutputFile::WriteThrough(std::uint64_t position, const std::uint8_t* data, std::size_t size)
{
    m_systemError = WriteAll(m_descriptor, data, size, position);
    m_failed = m_systemError != 0;
    // The image is written from the front: the write-back follows the end of what is written.
    const std::uint64_t end = position + size;
    // Starts at most once per step: first when the end reaches 4,194,304, then 4 MiB or more past
    // the last start. A write back near the front, such as a header, has a small end and starts
    // nothing.
    if (!m_failed && m_writeBack && end >= m_writtenBack + kWriteBackStep) {
        StartWriteBack(m_descriptor, m_writtenBack, end - m_writtenBack);
        m_writtenBack = end;
    }
    return !m_failed;
}

tmsize_t OutputFile::Read(thandle_t handle, void* data, tmsize_t size)
{
    auto* file = static_cast<OutputFile*>(handle);
    // Gathered bytes are not in the file yet, so without the flush a read could return old
    // contents.
    if (!file->Flush() || size < 0)
        return -1;
    std::int64_t got = ReadFileAt(file->m_descriptor, data, static_cast<std::size_t>(size), file->m_position);
    if (got > 0)
        file->m_position += static_cast<std::uint64_t>(got);
    return got;
}

tmsize_t OutputFile::Write(thandle_t handle, void* data, tmsize_t size)
{
    auto* file = static_cast<OutputFile*>(handle);
    if (size < 0 ||
        !file->WriteAt(file->m_position, static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size)))
        return -1;
    file->m_position += static_cast<std::uint64_t>(size);
    // Counted as soon as the bytes are gathered, so that Size and SEEK_END are right before they
    // reach the file.
    if (file->m_position > file->m_end)
        file->m_end = file->m_position;
    return size;
}

// Only the position moves; WriteAt finds out later whether the next write continues the buffer.
// Offsets are unsigned, so a negative one arrives as a huge number and the addition wraps to the
// right place.
toff_t OutputFile::Seek(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<OutputFile*>(handle);
    switch (whence) {
    case SEEK_SET:
        file->m_position = offset;
        break;
    case SEEK_CUR:
        file->m_position += offset;
        break;
    case SEEK_END:
        file->m_position = file->m_end + offset;
        break;
    default:
        return static_cast<toff_t>(-1);
    }
    return file->m_position;
}

int OutputFile::Close(thandle_t handle)
{
    auto* file = static_cast<OutputFile*>(handle);
    // A failure here does not show in the result, which is only that of closing; Flush and
    // SystemError still report it afterwards.
    file->Flush();
    int result = CloseFile(file->m_descriptor);
    // Keeps the destructor from closing the descriptor a second time.
    file->m_descriptor = -1;
    return result;
}

toff_t OutputFile::Size(thandle_t handle)
{
    return static_cast<OutputFile*>(handle)->m_end;
}

bool StripsCanBeBuffered(TIFF* output)
{
    // Far beyond the strips of any real image, though a whole 65,536 x 70,000 image in one
    // strip still fits; the library asks the allocator for the strip and a tenth more.
    constexpr std::uint64_t kLargestStrip = std::uint64_t{16} << 30;
    // The size comes from the tags, so width, sample layout and rows per strip must be set before.
    // That image with 16-bit samples takes 9,175,040,000 bytes of the 17,179,869,184 allowed.
    return TIFFStripSize64(output) <= kLargestStrip;
}

bool HoldsWholeImage(const char* path, std::uint32_t width, std::uint32_t height)
{
    // The file is ours and known to be a TIFF; what the library says of it here would only
    // repeat the write error the caller reports.
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
    // The m has libtiff read the file without mapping it into memory.
    TIFF* tiff = OpenTiffByName(path, "rm", options);
    TIFFOpenOptionsFree(options);
    if (!tiff)
        return false;
    std::uint32_t fileWidth = 0, fileHeight = 0, rowsPerStrip = 0;
    std::uint64_t size = 0;
    bool ok = !TIFFIsTiled(tiff) && TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &fileWidth) && fileWidth == width &&
              TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &fileHeight) && fileHeight == height &&
              TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip) && rowsPerStrip > 0 &&
              SizeOfFile(TIFFFileno(tiff), size);
    if (ok) {
        // The default for rows per strip is far above any height, so it is limited first. Rounding
        // up, 100 rows in strips of 32 make (100 + 31) / 32 = 4 strips.
        const std::uint64_t rows = std::min(rowsPerStrip, height);
        const std::uint64_t strips = rows ? (std::uint64_t{height} + rows - 1) / rows : 0;
        ok = TIFFNumberOfStrips(tiff) == strips;
        for (std::uint32_t strip = 0; ok && strip < strips; ++strip) {
            std::uint64_t offset = TIFFGetStrileOffset(tiff, strip), bytes = TIFFGetStrileByteCount(tiff, strip);
            // A strip that was never written has a zero offset or size. bytes <= size is tested
            // first so that size - bytes cannot wrap: in a file of 1,000 bytes, a strip of 300 may
            // start at 700 but not at 701.
            ok = offset > 0 && bytes > 0 && bytes <= size && offset <= size - bytes;
        }
    }
    TIFFClose(tiff);
    return ok;
}
