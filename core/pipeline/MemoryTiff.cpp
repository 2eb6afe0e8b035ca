/*
 * Lets libtiff read and write a byte vector as if it were a file. OpenMemory passes the MemoryFile
 * as the client handle, so the calls in MemoryCalls share its position and bytes, and passes
 * Reports to the handlers in ReportCalls, which keep messages away from the global handlers.
 * Neither object is owned by the TIFF handle.
 */
#include "pipeline/MemoryTiff.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace pardovex {

namespace {

struct MemoryCalls {
    static tmsize_t Read(thandle_t handle, void* data, tmsize_t size)
    {
        auto* file = static_cast<MemoryFile*>(handle);
        // A seek may have gone past the end; returning 0 here also keeps the subtraction below
        // from wrapping.
        if (size < 0 || file->position >= file->bytes.size())
            return 0;
        // A request that crosses the end is cut short: with 100 bytes held and the position at 90,
        // asking for 20 gives 10.
        std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(size), file->bytes.size() - file->position);
        std::memcpy(data, file->bytes.data() + file->position, count);
        file->position += count;
        return static_cast<tmsize_t>(count);
    }
    static tmsize_t Write(thandle_t handle, void* data, tmsize_t size)
    {
        auto* file = static_cast<MemoryFile*>(handle);
        // A failure sticks: later writes are refused until MemoryFile::Clear resets the flag.
        if (size < 0 || file->failed)
            return -1;
        std::uint64_t end = file->position + static_cast<std::uint64_t>(size);
        if (end > file->bytes.size()) {
            // resize() reports no memory by throwing; a write failure is what the library expects.
            if (end > file->bytes.max_size()) {
                file->failed = true;
                return -1;
            }
            file->bytes.resize(static_cast<std::size_t>(end));
        }
        std::memcpy(file->bytes.data() + file->position, data, static_cast<std::size_t>(size));
        file->position = end;
        return size;
    }
    // The position may land beyond the end, and the vector does not grow until something is
    // written. The offset is unsigned, so a negative step works by wrapping around.
    static toff_t Seek(thandle_t handle, toff_t offset, int whence)
    {
        auto* file = static_cast<MemoryFile*>(handle);
        if (whence == SEEK_SET)
            file->position = offset;
        else if (whence == SEEK_CUR)
            file->position += offset;
        else if (whence == SEEK_END)
            file->position = file->bytes.size() + offset;
        return file->position;
    }
    // Closing frees nothing, so the encoded bytes are still in the MemoryFile after TIFFClose.
    static int Close(thandle_t) { return 0; }
    static toff_t Size(thandle_t handle) { return static_cast<MemoryFile*>(handle)->bytes.size(); }
    // Returning 0 says that mapping is not available, and libtiff then uses Read and Seek.
    static int Map(thandle_t, void**, toff_t*) { return 0; }
    static void Unmap(thandle_t, void*, toff_t) {}
};

struct ReportCalls {
    // Returning 1 marks the report as handled, which stops libtiff from passing it to the global
    // handler.
    static int OnError(TIFF*, void*, const char*, const char*, va_list) { return 1; }
    static int OnWarning(TIFF*, void* data, const char* module, const char* format, va_list args)
    {
        auto* reports = static_cast<Reports*>(data);
        if (reports->warnings) {
            char text[512];
            std::vsnprintf(text, sizeof text, format, args);
            // Module and text are joined by a newline, at which Pipeline::Finish splits them
            // again; a null module becomes an empty first part. Text beyond 511 characters is cut.
            reports->warnings->push_back(std::string(module ? module : "") + '\n' + text);
        }
        return 1;
    }
};

} // namespace

// The handle keeps the addresses of file and reports, so both must outlive it. The caller closes
// it; nullptr means that it could not be opened.
TIFF* OpenMemory(const char* mode, MemoryFile& file, Reports& reports)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, ReportCalls::OnError, &reports);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ReportCalls::OnWarning, &reports);
    TIFF* tiff =
        TIFFClientOpenExt("pardovex-memory", mode, &file, MemoryCalls::Read, MemoryCalls::Write, MemoryCalls::Seek,
                          MemoryCalls::Close, MemoryCalls::Size, MemoryCalls::Map, MemoryCalls::Unmap, options);
    // The opened handle has its own copy of the handler settings, so the options can go whether or
    // not the open succeeded.
    TIFFOpenOptionsFree(options);
    return tiff;
}

} // namespace pardovex
