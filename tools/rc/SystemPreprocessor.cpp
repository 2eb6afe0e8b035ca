/*
 * Runs the preprocessor as a child process and turns the outcome into text or one reported error.
 * RunPreprocessor builds the arguments and a filtered environment, starts the child with its
 * output and errors going to two memory files, waits for it to end, and only then reads both back.
 * On any outcome but exit status 0, the first line in the compiler's error form is reported, or
 * failing that the exit status or signal.
 */
#include "SystemPreprocessor.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string_view>

extern char** environ;

namespace {

// The preprocessor's environment: English messages, which are read back, and none of the
// variables that add include folders or dependency output behind the command line.
std::vector<std::string> ChildEnvironment()
{
    static const std::string_view kDropped[] = {"LC_ALL",
                                                "LC_MESSAGES",
                                                "LANG",
                                                "LANGUAGE",
                                                "CPATH",
                                                "C_INCLUDE_PATH",
                                                "CPLUS_INCLUDE_PATH",
                                                "OBJC_INCLUDE_PATH",
                                                "DEPENDENCIES_OUTPUT",
                                                "SUNPRO_DEPENDENCIES"};
    std::vector<std::string> env;
    for (char** entry = environ; entry && *entry; ++entry) {
        // The name is what stands before '=', or the entire entry if there is none, and it must
        // match in full: CPATH is dropped, CPATH_X is kept.
        const std::string_view name(*entry, std::strcspn(*entry, "="));
        if (std::find(std::begin(kDropped), std::end(kDropped), name) == std::end(kDropped))
            env.emplace_back(*entry);
    }
    // LC_ALL outranks the other LC_ variables, so those still in the list, such as LC_CTYPE,
    // cannot translate the ": error: " that ReportFirstError looks for.
    env.push_back("LC_ALL=C");
    return env;
}

// The pointers lead into the strings themselves, so the vector must outlive them and must not grow
// or be edited afterwards. The closing null marks the end of the list for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The whole of what the child wrote into a memory file.
std::string ReadBack(int fd)
{
    std::string text;
    char buffer[65536];
    // The child's descriptor shares its file position with fd, so after the child has written, a
    // plain read would start at the end. pread uses its own offset, from 0.
    for (off_t at = 0;;) {
        const ssize_t n = pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

// Takes a trailing ":123" off text into number.
bool TakeNumberSuffix(std::string& text, int& number)
{
    const std::size_t colon = text.rfind(':');
    // Accepts one to nine digits; 999999999 fits an int, so stoi cannot overflow. On false, text
    // and number stay unchanged.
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
        for (const char* kind : {": error: ", ": fatal error: "}) {
            const std::size_t found = text.find(kind);
            // npos is the largest size_t, so a miss never wins and the earliest match does.
            if (found < at) {
                at = found;
                length = std::strlen(kind);
            }
        }
        if (at == std::string::npos)
            continue;
        // From "a.rc:12:5: error: bad" this leaves "a.rc:12:5"; the first suffix taken is 5, the
        // second 12, and the file is "a.rc".
        std::string file = text.substr(0, at);
        const std::string message = text.substr(at + length);
        int last = 0;
        int line = 0;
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
    // The first entry becomes the child's argv[0]. RC_INVOKED switches on the script-only part of
    // StandardIds.h, such as IDOK.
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

    // Memory files rather than pipes: the child never waits for a reader.
    const int out = memfd_create("cpp-output", MFD_CLOEXEC);
    // Close-on-exec applies to these two descriptors; the copies made by dup2 as 1 and 2 lack the
    // flag and stay open in the child.
    const int err = memfd_create("cpp-errors", MFD_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno, and it does not search PATH
    // for the program.
    const int spawned = out < 0 || err < 0
                            ? errno
                            : posix_spawn(&pid, run.program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    pid_t waited = 0;
    if (spawned == 0) {
        do
            waited = waitpid(pid, &status, 0);
        while (waited < 0 && errno == EINTR);
    }
    // Saved here because reading and closing below may change errno before the message is built.
    const int waitError = errno;
    output = spawned == 0 ? ReadBack(out) : std::string();
    const std::string errors = spawned == 0 ? ReadBack(err) : std::string();
    for (const int fd : {out, err})
        if (fd >= 0)
            close(fd);
    if (spawned != 0)
        return diag.Error(run.script, "cannot run the C preprocessor '" + run.program + "': " + std::strerror(spawned));
    if (waited < 0)
        return diag.Error(run.script, std::string("cannot wait for the C preprocessor: ") + std::strerror(waitError));
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    if (ReportFirstError(errors, diag, run.script))
        return false;
    const std::string detail = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                                 : "signal " + std::to_string(WTERMSIG(status));
    // Without a newline, find gives npos and the whole text is kept; with no text the colon is
    // left out too.
    const std::string said = errors.substr(0, errors.find('\n'));
    return diag.Error(run.script, "the C preprocessor '" + run.program + "' failed (" + detail + ")" +
                                      (said.empty() ? "" : ": " + said));
}
