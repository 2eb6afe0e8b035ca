/*
 * File access over Windows handles carried as ints. Reads and writes both go through Positioned,
 * which names the offset in each call and waits for the result, so handles opened with or without
 * overlapped mode serve alike. Large transfers are cut into pieces that fit a DWORD, and system
 * errors are turned into errno values for the callers.
 */
#include "files/FileAccess.h"

#include "WideText.h"
#include "files/SystemError.h"

#include <windows.h>

#include <cerrno>
#include <climits>

namespace {

HANDLE HandleOf(int file)
{
    // Windows handles have 32 significant bits and widen by sign extension, so going through
    // intptr_t restores the handle that FileOf narrowed.
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(file));
}

int FileOf(HANDLE handle)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
}

// A read or write at offset: on a handle opened for overlapped calls (the pipeline's readers)
// it waits for the result; on any other it is an ordinary call told where to start.
bool Positioned(bool write, HANDLE handle, void* data, DWORD size, std::uint64_t offset, DWORD& done)
{
    // An event of the call's own: several threads read one handle at once.
    OVERLAPPED where = {};
    where.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(offset >> 32);
    where.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!where.hEvent)
        return false;
    done = 0;
    BOOL ok = write ? WriteFile(handle, data, size, &done, &where) : ReadFile(handle, data, size, &done, &where);
    // On an overlapped handle a pending call is no failure: the wait here also keeps where, its
    // event and the caller's buffer alive until the system is done with them.
    if (!ok && GetLastError() == ERROR_IO_PENDING)
        ok = GetOverlappedResult(handle, &where, &done, TRUE);
    // CloseHandle may change the last error, which the callers read after a false return.
    DWORD error = GetLastError();
    CloseHandle(where.hEvent);
    SetLastError(error);
    return ok;
}

} // namespace

int OpenFileForReading(const char* path, bool& regular)
{
    regular = true;
    std::wstring wide = WideFromUtf8(path);
    // An empty result leaves no name to open, so it is reported as a missing file.
    if (wide.empty()) {
        errno = ENOENT;
        return -1;
    }
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        SetErrnoFromLastError();
        return -1;
    }
    // A folder does not open without FILE_FLAG_BACKUP_SEMANTICS; devices and pipes are refused.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        regular = false;
        return -1;
    }
    return FileOf(handle);
}

int OpenParallelReader(int file)
{
    // A new handle rather than a duplicate, because overlapped mode is fixed when a handle is
    // opened and a duplicate would keep the first one's mode.
    HANDLE handle = ReOpenFile(HandleOf(file), GENERIC_READ, FILE_SHARE_READ, FILE_FLAG_OVERLAPPED);
    if (handle == INVALID_HANDLE_VALUE) {
        SetErrnoFromLastError();
        return -1;
    }
    return FileOf(handle);
}

std::int64_t ReadFileAt(int file, void* data, std::size_t size, std::uint64_t offset)
{
    // At most 1 GiB per call, as a DWORD cannot hold every size_t: asked for 3 GiB, this returns 1
    // GiB at most and the caller must go on from there.
    DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD got = 0;
    if (!Positioned(false, HandleOf(file), data, chunk, offset, got)) {
        // An overlapped read starting at the end of the file fails with this error, where the
        // contract wants a count of 0.
        if (GetLastError() == ERROR_HANDLE_EOF)
            return 0;
        SetErrnoFromLastError();
        return -1;
    }
    return got;
}

int WriteFileAt(int file, const void* data, std::size_t size, std::uint64_t offset)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        // Here the loop takes the pieces itself: 2.5 GiB goes out as 1, 1 and 0.5 GiB if each
        // write is complete.
        DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        // Positioned shares one pointer type for both directions; WriteFile only reads from it, so
        // dropping const changes nothing.
        if (!Positioned(true, HandleOf(file), const_cast<std::uint8_t*>(bytes), chunk, offset, written))
            return ErrnoFromSystemError(GetLastError());
        if (written == 0)
            return ENOSPC;
        bytes += written;
        size -= written;
        offset += written;
    }
    return 0;
}

bool SizeOfFile(int file, std::uint64_t& size)
{
    LARGE_INTEGER length;
    if (!GetFileSizeEx(HandleOf(file), &length) || length.QuadPart < 0)
        return false;
    size = static_cast<std::uint64_t>(length.QuadPart);
    return true;
}

// Left to the system here.
void StartWriteBack(int, std::uint64_t, std::uint64_t) {}

int CloseFile(int file)
{
    if (CloseHandle(HandleOf(file)))
        return 0;
    SetErrnoFromLastError();
    return -1;
}

TIFF* OpenTiffByName(const char* path, const char* mode, TIFFOpenOptions* options)
{
    // The temporary wide string lives until the whole call returns, so its pointer is valid
    // throughout the open.
    return TIFFOpenWExt(WideFromUtf8(path).c_str(), mode, options);
}
