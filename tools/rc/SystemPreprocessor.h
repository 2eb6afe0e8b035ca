// Runs the system's C preprocessor over a resource script: #include, #define, #if and the
// rest are its, with its messages. The output keeps line markers for the lexer.
#pragma once

#include "Diagnostics.h"

#include <string>
#include <vector>

struct PreprocessorRun {
    std::string program; // cpp, found when the build was configured
    std::vector<std::string> includeDirs;
    std::vector<std::string> definitions; // NAME or NAME=value
    std::string script;
    // When set, the headers read are written to dependencyFile as a make rule for target.
    std::string dependencyFile;
    std::string dependencyTarget;
};

// The preprocessed text, or false after the preprocessor's first error was reported as
// "file:line: error: ...".
bool RunPreprocessor(const PreprocessorRun& run, Diagnostics& diag, std::string& output);
