#include "ReaderProcess.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace {

// Names and lists in a granule are far shorter: a longer one is a helper gone wrong.
constexpr std::uint32_t kLongestString = 1 << 24;

constexpr char kHelperName[] = "pardovex-hdf-reader";

// Often enough that a dialog asked to close while the helper is silent answers at once.
constexpr std::chrono::milliseconds kStopCheckPeriod{50};

// The helper beside the running program, as in the build's bin/ folder, or in
// ../libexec/pardovex/ from it, where it is installed.
std::string ReaderBesideProgram()
{
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return "";
    const std::string path(self, static_cast<std::size_t>(length));
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    for (const std::string& candidate : {folder + kHelperName, folder + "../libexec/pardovex/" + kHelperName})
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    return "";
}

std::string& ChosenReader()
{
    static std::string chosen;
    return chosen;
}

} // namespace

void SetReaderPath(std::string path)
{
    ChosenReader() = std::move(path);
}

bool ReaderPipe::Write(const void* bytes, std::size_t count)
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

bool ReaderPipe::WriteString(const std::string& text)
{
    std::uint32_t length = static_cast<std::uint32_t>(text.size());
    return WriteValue(length) && Write(text.data(), text.size());
}

bool ReaderProcess::Start(const std::vector<std::string>& arguments)
{
    static const std::string besideProgram = ReaderBesideProgram();
    const std::string& helper = ChosenReader().empty() ? besideProgram : ChosenReader();
    if (helper.empty())
        return false;
    int ends[2], requests[2];
    // Close-on-exec: no other job's helper inherits these pipes and keeps them open.
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    if (pipe2(requests, O_CLOEXEC) != 0) {
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, requests[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    // The job's own handling of signals (its temporary files) is not the helper's: a Ctrl+C,
    // or the job giving up reading, ends it as it stands.
    sigset_t none, ending;
    sigemptyset(&none);
    sigemptyset(&ending);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE})
        sigaddset(&ending, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &ending);
    // A group of its own: a Ctrl+C reaches the job, which ends it; and the helper ends with
    // the thread that started it (it asks for that itself, told who that is).
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    std::vector<std::string> words{kHelperName, std::to_string(getpid())};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    bool started = posix_spawn(&child, helper.c_str(), &actions, &attributes, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(ends[1]);
    close(requests[0]);
    if (!started) {
        close(ends[0]);
        close(requests[1]);
        return false;
    }
    m_child = child;
    m_descriptor = ends[0];
    m_requests = requests[1];
    return true;
}

bool ReaderProcess::SendRequest(const std::string& text)
{
    if (m_requests < 0 || text.size() > kLongestString)
        return false;
    // A helper gone ends the write with EPIPE, not this process with SIGPIPE: the signal is
    // held while writing, and one raised by the write taken back before it is let through.
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    const std::uint32_t length = static_cast<std::uint32_t>(text.size());
    std::string request(reinterpret_cast<const char*>(&length), sizeof length);
    request += text;
    bool written = true;
    for (std::size_t sent = 0; sent < request.size();) {
        const ssize_t count = write(m_requests, request.data() + sent, request.size() - sent);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            written = false;
            break;
        }
        sent += static_cast<std::size_t>(count);
    }
    if (!written && !alreadyPending) {
        const timespec now{0, 0};
        while (sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return written;
}

bool ReaderProcess::Read(void* bytes, std::size_t count)
{
    if (m_descriptor < 0)
        return false;
    char* next = static_cast<char*>(bytes);
    while (count > 0) {
        if (!WaitForBytes())
            return false;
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

// Until the pipe has bytes or an end to read, the helper has been silent too long, or a
// stop is asked for.
bool ReaderProcess::WaitForBytes()
{
    pollfd pipe{m_descriptor, POLLIN, 0};
    if (poll(&pipe, 1, 0) > 0)
        return true;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + m_silenceLimit;
    for (;;) {
        if (m_stopRequested && m_stopRequested()) {
            m_stopped = true;
            return false;
        }
        const Clock::duration left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            return false;
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
            m_stopRequested ? std::min<Clock::duration>(left, kStopCheckPeriod) : left);
        const int ready = poll(&pipe, 1, static_cast<int>(wait.count()));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

bool ReaderProcess::ReadString(std::string& text)
{
    std::uint32_t length = 0;
    if (!ReadValue(length) || length > kLongestString)
        return false;
    text.resize(length);
    return Read(text.data(), length);
}

ReaderProcess::~ReaderProcess()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
    if (m_requests >= 0)
        close(m_requests);
    if (m_child <= 0)
        return;
    // A child still reading (the job stopped early, or it went silent) is no longer wanted.
    kill(-m_child, SIGKILL);
    int status = 0;
    while (waitpid(m_child, &status, 0) < 0 && errno == EINTR) {
    }
}
