#include "ListStream.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::FILE* OpenListFile(const std::string& path)
{
    // A FIFO waits here for its writer, as a list written by another program should.
    int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return nullptr;
    struct stat info;
    // A folder opens for reading on Linux; its read would fail with EISDIR anyway, but not on
    // every system.
    int error = fstat(descriptor, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
    std::FILE* stream = error ? nullptr : fdopen(descriptor, "rb");
    if (!stream) {
        if (!error)
            error = errno;
        close(descriptor);
        errno = error;
    }
    return stream;
}
