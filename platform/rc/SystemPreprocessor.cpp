/*
 * Runs an external C preprocessor on a script and collects its output. RunPreprocessor builds the
 * arguments and environment, starts the child with both output streams on pipes, reads them to the
 * end and then waits for it. The exit status decides the result; on failure ReportFirstError turns
 * the child's first error message into a diagnostic, with a general message as the fallback.
 */
#include "SystemPreprocessor.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

// The preprocessor's environment: English messages, which are read back, and none of the
// variables that add include folders or dependency output behind the command line.
std::vector<std::string> ChildEnvironment()
{
    // Names are compared whole, up to the '='. LC_ALL is dropped as well so that the entry added
    // at the end is the only one.
    static const char* const kDropped[] = {"LC_ALL",
                                           "LC_MESSAGES",
                                           "LANG",
                                           "LANGUAGE",
                                           "CPATH",
                                           "C_INCLUDE_PATH",
                                           "OBJC_INCLUDE_PATH",
                                           "CPLUS_INCLUDE_PATH",
                                           "DEPENDENCIES_OUTPUT",
                                           "SUNPRO_DEPENDENCIES"};
    std::vector<std::string> env;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        bool keep = true;
        for (const char* dropped : kDropped)
            keep = keep && name != dropped;
        if (keep)
            env.push_back(variable);
    }
    env.push_back("LC_ALL=C");
    return env;
}

// The pointers borrow the strings' buffers, so the strings must stay unchanged and alive until the
// child is started. The null pointer ends the list, as argv and envp require.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Reads the child's standard output and error together, so neither pipe fills up and
// stalls it.
void ReadBoth(int outFd, int errFd, std::string& out, std::string& err)
{
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* into[2] = {&out, &err};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, including a hang-up: data left in the pipe still arrives
            // first, and then read returns 0.
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // poll ignores entries with a negative descriptor, so the finished pipe no longer
                // wakes the loop.
                fds[i].fd = -1;
                --open;
            } else {
                into[i]->append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
}

// Takes a trailing ":123" off text into number.
bool TakeNumberSuffix(std::string& text, int& number)
{
    const std::size_t colon = text.rfind(':');
    // Allows one to nine digits, so the number is at most 999999999 and stoi cannot overflow an
    // int.
    if (colon == std::string::npos || colon + 1 == text.size() || colon + 10 < text.size())
        return false;
    for (std::size_t i = colon + 1; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    number = std::stoi(text.substr(colon + 1));
    text.erase(colon);
    return true;
}

// The first "file:line:column: error: message" the preprocessor wrote, as the compiler's
// own error. False when there is none.
bool ReportFirstError(const std::string& errors, Diagnostics& diag, const std::string& script)
{
    std::istringstream lines(errors);
    std::string text;
    while (std::getline(lines, text)) {
        std::size_t at = std::string::npos;
        std::size_t length = 0;
        // Both forms are needed, as ": error: " does not occur inside ": fatal error: ". The
        // earliest match wins; npos is the largest value, so the first find is always smaller.
        for (const char* kind : {": error: ", ": fatal error: "}) {
            const std::size_t found = text.find(kind);
            if (found < at) {
                at = found;
                length = std::strlen(kind);
            }
        }
        if (at == std::string::npos)
            continue;
        std::string file = text.substr(0, at);
        const std::string message = text.substr(at + length);
        int last = 0;
        int line = 0;
        // Numbers come off from the right: "a.rc:12:5" gives last = 5, then line = 12 and the file
        // "a.rc".
        if (!TakeNumberSuffix(file, last)) {
            diag.Error(script, message); // about no line ("cc1: fatal error: ...")
            return true;
        }
        if (!TakeNumberSuffix(file, line))
            line = last; // no column
        diag.Error(Location{diag.FileName(file), line}, message);
        return true;
    }
    return false;
}

} // namespace

bool RunPreprocessor(const PreprocessorRun& run, Diagnostics& diag, std::string& output)
{
    // -undef removes the predefined system macros, -nostdinc limits includes to the folders given
    // here, and -w drops warnings. Plain diagnostics keep the one-line form that ReportFirstError
    // reads.
    std::vector<std::string> args = {run.program,   "-undef", "-nostdinc", "-w", "-fdiagnostics-plain-output",
                                     "-DRC_INVOKED"};
    for (const std::string& definition : run.definitions)
        args.push_back("-D" + definition);
    for (const std::string& dir : run.includeDirs)
        args.insert(args.end(), {"-I", dir});
    if (!run.dependencyFile.empty())
        args.insert(args.end(), {"-MD", "-MF", run.dependencyFile, "-MQ", run.dependencyTarget});
    args.push_back(run.script);
    std::vector<std::string> env = ChildEnvironment();
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(env);

    int outPipe[2];
    int errPipe[2];
    // Close-on-exec keeps the original pipe ends out of the child; the copies made by dup2 below
    // lose the flag and stay open.
    if (pipe2(outPipe, O_CLOEXEC) != 0)
        return diag.Error(run.script, std::string("cannot start the C preprocessor: ") + std::strerror(errno));
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return diag.Error(run.script, std::string("cannot start the C preprocessor: ") + std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    pid_t pid = 0;
    // posix_spawn does not search PATH, and it returns the error number, which is why the message
    // below uses spawned and not errno.
    const int spawned = posix_spawn(&pid, run.program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write ends must be closed before reading: a pipe reports its end only once no
    // writer is left, so ReadBoth would otherwise wait forever.
    close(outPipe[1]);
    close(errPipe[1]);
    std::string errors;
    if (spawned == 0)
        ReadBoth(outPipe[0], errPipe[0], output, errors);
    close(outPipe[0]);
    close(errPipe[0]);
    if (spawned != 0)
        return diag.Error(run.script, "cannot run the C preprocessor '" + run.program + "': " + std::strerror(spawned));

    int status = 0;
    pid_t waited = 0;
    // Waits only after both pipes are drained, since a child blocked on a full pipe would never
    // exit. A signal may interrupt the wait, hence the retry.
    do
        waited = waitpid(pid, &status, 0);
    while (waited < 0 && errno == EINTR);
    if (waited < 0)
        return diag.Error(run.script, std::string("cannot wait for the C preprocessor: ") + std::strerror(errno));
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    if (ReportFirstError(errors, diag, run.script))
        return false;
    const std::string detail = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                                 : "signal " + std::to_string(WTERMSIG(status));
    // Without a newline find gives npos, and the whole text is used.
    const std::string said = errors.substr(0, errors.find('\n'));
    return diag.Error(run.script, "the C preprocessor '" + run.program + "' failed (" + detail + ")" +
                                      (said.empty() ? "" : ": " + said));
}
