/*
 * Starts a program with its output sent to files, waits for it and returns its status and text,
 * then helps tests pick that text apart. LinesOf cuts stderr into lines for BatchErrors, which
 * separates the file from the message. BatchErrors and IsKnownMessage both go by the list in
 * messages::kAll.
 */
#include "RunProgram.h"

#include "TestFiles.h"
#include "pardovex/Messages.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pardovex;

// POSIX leaves it to the program to declare this variable.
extern char** environ;

// Needs at least one entry in argv and blocks until the program ends. The status stays -1 when the
// program cannot be started. The two scratch files have fixed names and are deleted at the end, so
// runs that overlap in time need separate folders.
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& scratchFolder,
                      const std::vector<std::string>& environment, const std::string& workingFolder)
{
    ProgramRun run;
    const std::string outPath = scratchFolder + "/stdout.txt", errPath = scratchFolder + "/stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // After the opens, so that a relative scratch folder is the caller's.
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    // posix_spawnp takes pointers to non-const characters, so they point into copies. Neither
    // vector of strings may change once its pointers are taken.
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (std::string& arg : args)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    // The entries given come first: the first of a name is the one a program reads.
    std::vector<std::string> variables = environment;
    std::vector<char*> environmentPointers;
    for (std::string& variable : variables)
        environmentPointers.push_back(variable.data());
    // The inherited entries are borrowed from this process, not copied.
    for (char** variable = environ; *variable; ++variable)
        environmentPointers.push_back(*variable);
    environmentPointers.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environmentPointers.data()) == 0) {
        int wstatus = 0;
        waitpid(pid, &wstatus, 0);
        // As in a shell: a program ended by signal 9 gives 128 + 9 = 137.
        run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = ReadFileBytes(outPath);
    run.err = WithoutSanitizerNotes(ReadFileBytes(errPath));
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return run;
}

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    // "a\n\nb\n" gives "a", "" and "b": blank lines are kept, but the final line end adds no extra
    // line.
    while (start < text.size()) {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::pair<std::string, std::string>> BatchErrors(const std::string& err)
{
    const std::string prefix = "pardovex-batch: ";
    std::vector<std::pair<std::string, std::string>> errors;
    for (const std::string& line : LinesOf(err)) {
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string rest = line.substr(prefix.size());
        bool known = false;
        for (const std::string message : messages::kAll) {
            // The search runs from the right because a file name may itself contain ": ". The
            // message counts only when it ends the line or a ": " with the reason follows, so a
            // longer text that merely starts like it does not match.
            const std::string::size_type at = rest.rfind(": " + message);
            const std::string::size_type end = at + 2 + message.size();
            if (at != std::string::npos && (end == rest.size() || rest.compare(end, 2, ": ") == 0)) {
                errors.emplace_back(rest.substr(0, at), message);
                known = true;
                break;
            }
        }
        // For a message outside the list the last ": " is the border: "a: b: c" gives the file "a:
        // b" and the message "c". Without one, the whole rest is the file.
        std::string::size_type colon = rest.rfind(": ");
        if (known)
            continue;
        if (colon == std::string::npos)
            errors.emplace_back(rest, "");
        else
            errors.emplace_back(rest.substr(0, colon), rest.substr(colon + 2));
    }
    return errors;
}

bool IsKnownMessage(const std::string& message)
{
    // These must match in full, while the texts below need only the same start, since a field's
    // name follows the quote.
    for (const char* known : messages::kAll)
        if (message == known)
            return true;
    // A granule's field refused, named in the text.
    for (const char* start : {"Campo \"", "Há campos \"", "Projeção da grade \""})
        if (message.rfind(start, 0) == 0)
            return true;
    return false;
}
