#include "Console.h"

#include <clocale>
#include <cstring>
#include <unistd.h>

std::vector<std::string> Utf8Arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

std::string SystemErrorText(int error)
{
    char buffer[256];
    return strerror_r(error, buffer, sizeof buffer);
}

void WriteErrorLine(const std::string& text)
{
    ssize_t written = write(STDERR_FILENO, text.data(), text.size());
    (void)written; // nothing to do about a closed standard error stream
}

void PrepareConsole()
{
    // The character set, and the language of the system's reasons in failure lines
    // (strerror): nothing here formats numbers or dates by the locale, and loading every
    // category takes longer than converting a small file.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
}
