#include "files/SignalCleanup.h"

#include "files/PendingOutput.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <unistd.h>
#include <vector>

namespace {

// The handler only writes the signal's number here; a thread of its own does the removal,
// outside any signal handler, since it needs locks and the heap.
int g_wake[2] = {-1, -1};

void ForwardSignal(int signal)
{
    int savedErrno = errno;
    unsigned char number = static_cast<unsigned char>(signal);
    ssize_t written = write(g_wake[1], &number, 1);
    (void)written; // full: a signal is already on its way
    errno = savedErrno;
}

void* RemoveThenEnd(void*)
{
    unsigned char number = 0;
    while (read(g_wake[0], &number, 1) != 1) {
        if (errno != EINTR)
            return nullptr;
    }
    PendingOutput::AbandonAll();
    int signal = number;
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal); // not reached: the default action ends the process
}

// The signals whose default action ends the process, less those that report a fault in the
// program itself (SEGV, BUS, ILL, FPE, ABRT, TRAP, SYS): a crash is not an interruption.
std::vector<int> InterruptingSignals()
{
    std::vector<int> signals = {SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,  SIGALRM,
                                SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGXCPU, SIGSTKFLT};
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        signals.push_back(signal);
    return signals;
}

void Install()
{
    // Writes to a closed pipe or past the file-size limit then fail with EPIPE or EFBIG.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);

    if (pipe2(g_wake, O_CLOEXEC) != 0)
        return;
    fcntl(g_wake[1], F_SETFL, fcntl(g_wake[1], F_GETFL) | O_NONBLOCK);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, RemoveThenEnd, nullptr) != 0)
        return;
    pthread_detach(thread);

    for (int signal : InterruptingSignals()) {
        struct sigaction current;
        if (sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
            current.sa_handler != SIG_DFL)
            continue;
        struct sigaction forward = {};
        forward.sa_handler = ForwardSignal;
        forward.sa_flags = SA_RESTART;
        sigfillset(&forward.sa_mask);
        sigaction(signal, &forward, nullptr);
    }
}

} // namespace

void RemoveTemporaryFilesOnSignals()
{
    static std::once_flag once;
    std::call_once(once, Install);
}
