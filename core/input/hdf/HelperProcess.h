// A helper process, pardovex-hdf-reader beside the program, that runs HDF4 and HDF-EOS for
// the job and hands it the results through a pipe. Neither library was written for files it
// did not make: a crafted or damaged granule can overrun their buffers or follow a null
// pointer deep inside them. In a process of its own, such a file ends that process, which
// the job sees as a read failure, and never the program, its other jobs or its output. Each
// helper also has the libraries' global state to itself, so that jobs on several threads
// read granules at the same time. The helper is a program started afresh (posix_spawn), not
// a copy of this one (fork): a copy of a process with other threads may inherit a lock one
// of them held, and wait for it forever.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// What the child writes its results to.
class HelperPipe {
public:
    explicit HelperPipe(int descriptor) : m_descriptor(descriptor) {}
    bool Write(const void* bytes, std::size_t count);
    template <typename T> bool WriteValue(const T& value) { return Write(&value, sizeof value); }
    bool WriteString(const std::string& text);

private:
    int m_descriptor;
};

class HelperProcess {
public:
    HelperProcess() = default;
    ~HelperProcess(); // ends the child if it still runs, and waits for it
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // Starts the helper with arguments. False when it cannot be started.
    bool Start(const std::vector<std::string>& arguments);

    // Reads exactly count bytes the child wrote; false when it ended before writing them.
    bool Read(void* bytes, std::size_t count);
    template <typename T> bool ReadValue(T& value) { return Read(&value, sizeof value); }
    bool ReadString(std::string& text);

private:
    pid_t m_child = -1;
    int m_descriptor = -1;
};
