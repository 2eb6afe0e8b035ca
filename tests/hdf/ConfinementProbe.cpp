// pardovex-confinement-probe GRANULE OTHER FOLDER ATTEMPT: confines itself as the granule
// reader does, holding GRANULE open as the libraries would, then makes one attempt a taken
// over reader could make, and exits with 10 when it was allowed, 11 when it was refused (the
// filter may also end the process). Not a word printed: the reader may write to no file. Attempts named "opening-..."
// are made before the granule is open.
#include "ReaderConfinement.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

bool Attempt(const std::string& attempt, const char* granule, const char* other, const std::string& folder,
             int writable)
{
    const std::string created = folder + "/created";
    if (attempt == "opening-read-granule" || attempt == "read-granule")
        return open(granule, O_RDONLY | O_CLOEXEC) >= 0;
    if (attempt == "opening-read-other" || attempt == "read-other")
        return open(other, O_RDONLY | O_CLOEXEC) >= 0;
    if (attempt == "opening-write-granule")
        return open(granule, O_WRONLY | O_CLOEXEC) >= 0;
    if (attempt == "opening-create" || attempt == "create")
        return open(created.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600) >= 0;
    if (attempt == "write-open-file")
        return write(writable, "x", 1) == 1;
    if (attempt == "remove-other")
        return unlink(other) == 0;
    if (attempt == "rename-other")
        return rename(other, created.c_str()) == 0;
    if (attempt == "make-folder")
        return mkdir(created.c_str(), 0700) == 0;
    if (attempt == "socket")
        return socket(AF_INET, SOCK_STREAM, 0) >= 0;
    if (attempt == "signal-parent")
        return kill(getppid(), 0) == 0;
    if (attempt == "executable-memory")
        return mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) != MAP_FAILED;
    if (attempt == "huge-allocation")
        return mmap(nullptr, std::size_t{8} << 30, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) !=
               MAP_FAILED;
    if (attempt == "start-program") {
        char* const argv[] = {const_cast<char*>("true"), nullptr};
        execve("/bin/true", argv, environ);
        return false;
    }
    if (attempt == "fork") {
        pid_t child = fork();
        if (child == 0)
            _exit(0);
        if (child > 0)
            waitpid(child, nullptr, 0);
        return child > 0;
    }
    std::fprintf(stderr, "unknown attempt %s\n", attempt.c_str());
    std::exit(2);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    const char *granule = argv[1], *other = argv[2];
    const std::string folder = argv[3], attempt = argv[4];
    // A file open for writing before, as one the job could have let the reader inherit.
    const int writable = open((folder + "/inherited").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (writable < 0)
        return 2;
    LimitReaderResources();
    if (!ConfineBeforeOpening(granule))
        return 3;
    if (attempt.rfind("opening-", 0) != 0) {
        if (open(granule, O_RDONLY | O_CLOEXEC) < 0 || !ConfineAfterOpening())
            return 3;
    }
    return Attempt(attempt, granule, other, folder, writable) ? 10 : 11;
}
