// A reader process, pardovex-hdf-reader beside the program, that runs HDF4 and HDF-EOS for
// the job and hands it the results through a pipe. Neither library was written for files it
// did not make: a crafted or damaged granule can overrun their buffers or follow a null
// pointer deep inside them. In a process of its own, such a file ends that process, which
// the job sees as a read failure, and never the program, its other jobs or its output. Each
// helper also has the libraries' global state to itself, so that jobs on several threads
// read granules at the same time. The helper is a program started afresh (posix_spawn), not
// a copy of this one (fork): a copy of a process with other threads may inherit a lock one
// of them held, and wait for it forever.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// What the child writes its results to.
class ReaderPipe {
public:
    explicit ReaderPipe(int descriptor) : m_descriptor(descriptor) {}
    bool Write(const void* bytes, std::size_t count);
    template <typename T> bool WriteValue(const T& value) { return Write(&value, sizeof value); }
    bool WriteString(const std::string& text);

private:
    int m_descriptor;
};

// A helper that sends nothing for this long is taken for stuck (a library waiting on
// something the granule named, or looping): the read fails as if it had ended.
inline constexpr std::chrono::milliseconds kReaderSilenceLimit{60'000};
// What a helper that has sent all it was asked for says next comes at once: one that has not
// said it within this is ended rather than kept.
inline constexpr std::chrono::milliseconds kReaderAnswerLimit{5'000};

// The reader program every later Start runs, in place of the one beside the program; empty for that
// one again. Set before any helper starts.
void SetReaderPath(std::string path);

class ReaderProcess {
public:
    ReaderProcess() = default;
    ~ReaderProcess(); // ends the child if it still runs, and waits for it
    ReaderProcess(const ReaderProcess&) = delete;
    ReaderProcess& operator=(const ReaderProcess&) = delete;

    // Starts the helper with arguments, in a process group of its own; it ends when the
    // thread that started it does. Its standard input is a pipe for the job's requests. False
    // when it cannot be started.
    bool Start(const std::vector<std::string>& arguments);

    // Writes a request to the helper's standard input, as ReaderPipe::WriteString writes a
    // string; false when the helper is gone.
    bool SendRequest(const std::string& text);

    // Asked while a read waits, every kStopCheckPeriod: true gives up the read, and Stopped()
    // tells so afterwards. Called on the thread that reads.
    void SetStopCheck(std::function<bool()> stopRequested)
    {
        m_stopRequested = std::move(stopRequested);
        m_stopped = false;
    }
    bool Stopped() const { return m_stopped; }
    // Tests shorten the wait for a helper that sends nothing.
    void SetSilenceLimit(std::chrono::milliseconds limit) { m_silenceLimit = limit; }
    // The child's process (and group) id, -1 before Start.
    pid_t Child() const { return m_child; }

    // Reads exactly count bytes the child wrote; false when it ended before writing them,
    // sent nothing for the silence limit, or a stop was asked for.
    bool Read(void* bytes, std::size_t count);
    template <typename T> bool ReadValue(T& value) { return Read(&value, sizeof value); }
    bool ReadString(std::string& text);

private:
    bool WaitForBytes();

    pid_t m_child = -1;
    int m_descriptor = -1;
    int m_requests = -1;
    std::function<bool()> m_stopRequested;
    std::chrono::milliseconds m_silenceLimit = kReaderSilenceLimit;
    bool m_stopped = false;
};
