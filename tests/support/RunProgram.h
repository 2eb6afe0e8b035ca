// Runs a program of the project as a script would, and reads what it printed.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ProgramRun {
    int status = -1; // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

// Runs argv[0] (searched in PATH) with argv, in this process's environment with the
// "NAME=value" entries of environment put before it (so that they win), in workingFolder
// when one is given; stdout and stderr go through files in scratchFolder.
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& scratchFolder,
                      const std::vector<std::string>& environment = {}, const std::string& workingFolder = {});

// The lines of text, without their ends.
std::vector<std::string> LinesOf(const std::string& text);

// The batch converter's own error lines ("pardovex-batch: FILE: MESSAGE", perhaps followed by
// ": " and the system's reason) as the file and the message, line by line; the TIFF library's
// reports in between are skipped. A file named twice is kept twice.
std::vector<std::pair<std::string, std::string>> BatchErrors(const std::string& err);

// Every message the job may end with, and the batch converter's own refusal.
bool IsKnownMessage(const std::string& message);
