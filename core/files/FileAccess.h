// The file system's edge: the few calls whose form differs between POSIX and Windows, so that
// the rest of the job is written once. Paths are UTF-8 everywhere; a file is an int, a POSIX
// descriptor, or on Windows a HANDLE in the form libtiff's TIFFFdOpen takes there.
#pragma once

#include <tiffio.h>

#include <cstddef>
#include <cstdint>

// Opens an existing regular file for reading (on Windows sharing it for reading only, so that
// no one writes it while it is converted); -1 with errno set, or with regular false when the
// path names something else (a folder, a device, a pipe).
int OpenFileForReading(const char* path, bool& regular);
// Reads up to size bytes at offset without moving any shared position: the count read, 0 at
// the end of the file, -1 with errno set.
std::int64_t ReadFileAt(int file, void* data, std::size_t size, std::uint64_t offset);
// Writes all size bytes at offset: 0, or the errno of the failure (a write that makes no
// progress counts as a full disk).
int WriteFileAt(int file, const void* data, std::size_t size, std::uint64_t offset);
bool SizeOfFile(int file, std::uint64_t& size);
// Asks the system to start writing size bytes at offset to the disk, without waiting for it;
// advice only (a failed write still shows when the file is written or closed).
void StartWriteBack(int file, std::uint64_t offset, std::uint64_t size);
int CloseFile(int file);
// A second reader of an open file for reads at offsets from several threads at once, which
// leaves the first one's position alone; the caller closes it. -1 with errno set.
int OpenParallelReader(int file);

// The library's own open by name (its reads and writes then go through its own calls).
TIFF* OpenTiffByName(const char* path, const char* mode, TIFFOpenOptions* options);
