#include "HelperProcess.h"

#include "HdfLock.h"

#if defined(__SANITIZE_ADDRESS__)
#define PARDOVEX_HAS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PARDOVEX_HAS_SANITIZER 1
#endif
#endif
#ifndef PARDOVEX_HAS_SANITIZER
#define PARDOVEX_HAS_SANITIZER 0
#endif
#if PARDOVEX_HAS_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Names and lists in a granule are far shorter: a longer one is a child gone wrong.
constexpr std::uint32_t kLongestString = 1 << 24;

// A crash in the libraries ends the child there and then: the handlers this process set for
// itself (a sanitizer's reports, a fuzzer's record of the input) are about this program's
// code, and would take a damaged file's crash inside HDF4 for one of its own.
void EndOnCrash()
{
    for (int crash : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        signal(crash, SIG_DFL);
    // The job's own handling of the ending signals (its temporary files) is not the child's:
    // a Ctrl+C, or the job's end, ends the child as it stands.
    for (int ending : {SIGTERM, SIGINT, SIGHUP})
        signal(ending, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
#if !PARDOVEX_HAS_SANITIZER
    // What the C library says as a damaged file's crash ends the child ("double free or
    // corruption") would reach the user beside the job's own message, which says it all.
    // Sanitizer builds keep it: their reports of this program's code go there too.
    int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nothing >= 0) {
        dup2(nothing, STDERR_FILENO);
        close(nothing);
    }
#endif
#if PARDOVEX_HAS_SANITIZER
    __sanitizer_set_death_callback(nullptr);
#endif
}

} // namespace

bool HelperPipe::Write(const void* bytes, std::size_t count)
{
    const char* next = static_cast<const char*>(bytes);
    while (count > 0) {
        ssize_t written = write(m_descriptor, next, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        next += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

bool HelperPipe::WriteString(const std::string& text)
{
    std::uint32_t length = static_cast<std::uint32_t>(text.size());
    return WriteValue(length) && Write(text.data(), text.size());
}

bool HelperProcess::Start(const std::function<void(HelperPipe&)>& work)
{
    // Forked holding the lock, so that no other thread of this process is inside the
    // libraries, half-way through changing their state, in the copy the child gets. The
    // child, this thread's copy, holds the lock and is alone: it calls them freely. The pipe
    // is made and its writing end closed under the lock too, so that no other job's child
    // inherits that end and keeps it open after this child has ended.
    auto lock = LockHdf();
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    pid_t child = fork();
    if (child == 0) {
        LockHdfNoMore();
        // Nothing of the job's open files is the child's business.
        close_range(3, static_cast<unsigned>(ends[1]) - 1, 0);
        close_range(static_cast<unsigned>(ends[1]) + 1, ~0u, 0);
        signal(SIGPIPE, SIG_DFL); // the job gave up reading: nothing more to do
        EndOnCrash();
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore); // a crash on a damaged file leaves no core file
        HelperPipe pipe(ends[1]);
        work(pipe);
        _exit(0);
    }
    close(ends[1]);
    lock.unlock();
    if (child < 0) {
        close(ends[0]);
        return false;
    }
    m_child = child;
    m_descriptor = ends[0];
    return true;
}

bool HelperProcess::Read(void* bytes, std::size_t count)
{
    if (m_descriptor < 0)
        return false;
    char* next = static_cast<char*>(bytes);
    while (count > 0) {
        ssize_t got = read(m_descriptor, next, count);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        next += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

bool HelperProcess::ReadString(std::string& text)
{
    std::uint32_t length = 0;
    if (!ReadValue(length) || length > kLongestString)
        return false;
    text.resize(length);
    return Read(text.data(), length);
}

HelperProcess::~HelperProcess()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
    if (m_child <= 0)
        return;
    // A child still reading (the job stopped early) is no longer wanted.
    kill(m_child, SIGKILL);
    int status = 0;
    while (waitpid(m_child, &status, 0) < 0 && errno == EINTR) {
    }
}
