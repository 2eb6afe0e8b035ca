// Preloaded by the cluster test into one array task: in the task whose number is in
// PARDOVEX_STOP_TASK, pardovex-batch stops itself (SIGSTOP) just before it puts its second
// output in place, after writing its process id to PARDOVEX_STOP_PIDFILE. The test then
// kills the task at a known point of its work: one output finished, the next one written
// but not yet in place, the rest not begun. Every other process runs untouched.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

bool Armed()
{
    static const bool armed = [] {
        const char* stopTask = std::getenv("PARDOVEX_STOP_TASK");
        const char* task = std::getenv("SLURM_ARRAY_TASK_ID");
        return stopTask && task && std::strcmp(stopTask, task) == 0 &&
               std::strcmp(program_invocation_short_name, "pardovex-batch") == 0;
    }();
    return armed;
}

void BeforeCommit()
{
    static std::atomic<int> commits{0};
    if (!Armed() || ++commits != 2)
        return;
    if (const char* pidFile = std::getenv("PARDOVEX_STOP_PIDFILE")) {
        // The line ends with a newline, so that the test knows it is whole.
        std::string line = std::to_string(getpid()) + "\n";
        int fd = open(pidFile, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ssize_t written = write(fd, line.data(), line.size());
            (void)written;
            close(fd);
        }
    }
    raise(SIGSTOP);
}

template <typename Function> Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

// Every call that can put a finished output in place.
extern "C" int rename(const char* from, const char* to)
{
    BeforeCommit();
    static auto next = Next<int (*)(const char*, const char*)>("rename");
    return next(from, to);
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    BeforeCommit();
    static auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
    return next(fromFolder, from, toFolder, to);
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    BeforeCommit();
    static auto next = Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return next(fromFolder, from, toFolder, to, flags);
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    BeforeCommit();
    static auto next = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
    return next(fromFolder, from, toFolder, to, flags);
}
