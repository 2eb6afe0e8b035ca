// The command line and the terminal as the batch converter sees them: arguments in UTF-8,
// and a console that shows UTF-8 text as it is written.
#pragma once

#include <string>
#include <vector>

// The program's arguments in UTF-8, the program's name first. On Windows they are taken from
// the system's UTF-16 command line, since argv holds them in the ANSI code page.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// The system's own words for an errno value, in the language the locale asks for.
std::string SystemErrorText(int error);

// Writes text to the standard error stream in one call to the system, so that lines written
// by other threads at the same time cannot break it.
void WriteErrorLine(const std::string& text);

// Prepares the terminal for UTF-8 output (the console's code page on Windows, the character
// set of the locale elsewhere).
void PrepareConsole();
