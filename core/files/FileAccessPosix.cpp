/*
 * File access over POSIX descriptors. Reads and writes carry their own offset, so threads can
 * share a descriptor without a seek between them, and calls interrupted by a signal are repeated.
 * Failures come back through errno or as its value.
 */
#include "files/FileAccess.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenFileForReading(const char* path, bool& regular)
{
    // Set first, so that -1 with regular still true tells the caller to look at errno.
    regular = true;
    // Without O_NONBLOCK, opening a FIFO waits for a writer.
    int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return -1;
    struct stat info;
    int flags = fcntl(descriptor, F_GETFL);
    // O_NONBLOCK served only the open; it is cleared so that the descriptor goes on in ordinary
    // blocking mode.
    if (fstat(descriptor, &info) != 0 || flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        // close may change errno, so the first failure's value is kept across it.
        int error = errno;
        close(descriptor);
        errno = error;
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        regular = false;
        close(descriptor);
        return -1;
    }
    return descriptor;
}

int OpenParallelReader(int file)
{
    // The duplicate shares the original's file offset, which pread neither uses nor moves.
    return fcntl(file, F_DUPFD_CLOEXEC, 0);
}

std::int64_t ReadFileAt(int file, void* data, std::size_t size, std::uint64_t offset)
{
    for (;;) {
        ssize_t got = pread(file, data, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        // May be fewer bytes than asked for; a caller needing all of them must call again.
        return got;
    }
}

int WriteFileAt(int file, const void* data, std::size_t size, std::uint64_t offset)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        ssize_t written = pwrite(file, bytes, size, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes would otherwise repeat this loop forever.
        if (written <= 0)
            return written < 0 ? errno : ENOSPC;
        bytes += written;
        size -= static_cast<std::size_t>(written);
        offset += static_cast<std::uint64_t>(written);
    }
    return 0;
}

bool SizeOfFile(int file, std::uint64_t& size)
{
    struct stat info;
    if (fstat(file, &info) != 0 || info.st_size < 0)
        return false;
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

void StartWriteBack(int file, std::uint64_t offset, std::uint64_t size)
{
    sync_file_range(file, static_cast<off_t>(offset), static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
}

int CloseFile(int file)
{
    return close(file);
}

TIFF* OpenTiffByName(const char* path, const char* mode, TIFFOpenOptions* options)
{
    return TIFFOpenExt(path, mode, options);
}
