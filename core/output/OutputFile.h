// The output's bytes on their way to the temporary file: libtiff writes a strip or a
// directory entry at a time, and this gathers those small writes into large ones.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <memory>

class OutputFile {
public:
    // Takes the descriptor; it is closed when the TIFF handle is.
    explicit OutputFile(int descriptor);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // A TIFF handle writing through this file, or nullptr; the GeoTIFF tags are registered
    // once for the process by the job before any handle is opened.
    TIFF* Open(const char* name, const char* mode);

    // Writes what is gathered; false if any write to the file has failed.
    bool Flush();
    // Has the system start writing the file to the disk every few megabytes as it is written,
    // for a file that will replace another: the file systems that write such a file whole
    // when it is renamed over the other then find most of it on its way already.
    void StartWriteBackAsWritten() { m_writeBack = true; }
    // The errno of the write that failed, else 0.
    int SystemError() const { return m_systemError; }

private:
    static tmsize_t Read(thandle_t handle, void* data, tmsize_t size);
    static tmsize_t Write(thandle_t handle, void* data, tmsize_t size);
    static toff_t Seek(thandle_t handle, toff_t offset, int whence);
    static int Close(thandle_t handle);
    static toff_t Size(thandle_t handle);
    static int Map(thandle_t, void**, toff_t*) { return 0; }
    static void Unmap(thandle_t, void*, toff_t) {}

    bool WriteAt(std::uint64_t position, const std::uint8_t* data, std::size_t size);
    bool WriteThrough(std::uint64_t position, const std::uint8_t* data, std::size_t size);

    int m_descriptor;
    std::uint64_t m_position = 0;
    std::uint64_t m_end = 0; // the file's size, gathered bytes included
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::uint64_t m_bufferStart = 0;
    std::size_t m_buffered = 0;
    bool m_writeBack = false;
    std::uint64_t m_writtenBack = 0; // the file's first bytes whose write-back has been started
    bool m_failed = false;
    int m_systemError = 0;
};

// False when one strip of output, whose tags are set, is larger than the library could
// gather in memory before writing it: a size only a damaged input asks for.
bool StripsCanBeBuffered(TIFF* output);

// True when the finished file at path opens as a TIFF of width x height whose strips all
// lie within the file: a check before it replaces anything, not a re-read of the image.
bool HoldsWholeImage(const char* path, std::uint32_t width, std::uint32_t height);
