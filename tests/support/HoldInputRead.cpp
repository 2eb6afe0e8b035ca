// Preloaded by the tests that interrupt a job in the middle. The process's first read from
// the second half of the file named in PARDOVEX_HOLD_INPUT, made while a temporary output
// (".pardovex-tmp-...") is open, waits until the test lets it go: the job is then surely
// under way and cannot finish, whatever the machine's speed. Before it waits, the process
// id goes to PARDOVEX_HOLD_FOLDER/held, as a whole line; the read goes on once the test
// has opened PARDOVEX_HOLD_FOLDER/release, a FIFO, for writing and closed it again.
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_held{false};

template <typename Function> Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool IsTemporaryOpen()
{
    DIR* folder = opendir("/proc/self/fd");
    if (!folder)
        return false;
    bool found = false;
    while (dirent* entry = readdir(folder)) {
        std::string link = std::string("/proc/self/fd/") + entry->d_name;
        char target[4096];
        ssize_t size = readlink(link.c_str(), target, sizeof target - 1);
        if (size <= 0)
            continue;
        target[size] = '\0';
        if (std::strstr(target, "/.pardovex-tmp-")) {
            found = true;
            break;
        }
    }
    closedir(folder);
    return found;
}

bool ShouldHold(int descriptor, off_t offset)
{
    if (g_held.load())
        return false;
    const char* input = std::getenv("PARDOVEX_HOLD_INPUT");
    struct stat wanted, file;
    if (!input || stat(input, &wanted) != 0 || fstat(descriptor, &file) != 0)
        return false;
    return file.st_dev == wanted.st_dev && file.st_ino == wanted.st_ino && offset >= file.st_size / 2 &&
           IsTemporaryOpen() && !g_held.exchange(true);
}

void Hold()
{
    const char* folder = std::getenv("PARDOVEX_HOLD_FOLDER");
    if (!folder)
        return;
    int savedErrno = errno;
    std::string line = std::to_string(getpid()) + "\n";
    int held = open((std::string(folder) + "/held").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (held >= 0) {
        ssize_t written = write(held, line.data(), line.size());
        (void)written;
        close(held);
    }
    // Opening a FIFO to read waits for its writer; the read ends when the writer closes it.
    int release;
    while ((release = open((std::string(folder) + "/release").c_str(), O_RDONLY | O_CLOEXEC)) < 0 && errno == EINTR) {
    }
    if (release >= 0) {
        static auto next = Next<ssize_t (*)(int, void*, size_t)>("read");
        char byte;
        for (;;) {
            ssize_t got = next(release, &byte, 1);
            if (got == 0 || (got < 0 && errno != EINTR))
                break;
        }
        close(release);
    }
    errno = savedErrno;
}

} // namespace

// The TIFF library reads with read() after a seek; the parallel engine with pread().
extern "C" ssize_t read(int descriptor, void* data, size_t size)
{
    if (!g_held.load()) {
        off_t offset = lseek(descriptor, 0, SEEK_CUR);
        if (offset >= 0 && ShouldHold(descriptor, offset))
            Hold();
    }
    static auto next = Next<ssize_t (*)(int, void*, size_t)>("read");
    return next(descriptor, data, size);
}

extern "C" ssize_t pread(int descriptor, void* data, size_t size, off_t offset)
{
    if (ShouldHold(descriptor, offset))
        Hold();
    static auto next = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    return next(descriptor, data, size, offset);
}

extern "C" ssize_t pread64(int descriptor, void* data, size_t size, off_t offset)
{
    if (ShouldHold(descriptor, offset))
        Hold();
    static auto next = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread64");
    return next(descriptor, data, size, offset);
}
