/*
 * Gives the rest of the program UTF-8 text at the Windows boundary: wide arguments are converted
 * on the way in, and error lines go out as raw bytes through the system handle.
 */
#include "Console.h"

#include "WideText.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstring>

std::vector<std::string> Utf8Arguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(Utf8FromWide(wide[i]));
    // The pointer array and its strings are one allocation, so this single call releases both and
    // must follow the last conversion.
    LocalFree(wide);
    return arguments;
}

std::string SystemErrorText(int error)
{
    char buffer[256];
    return strerror_s(buffer, sizeof buffer, error) == 0 ? buffer : "erro " + std::to_string(error);
}

void WriteErrorLine(const std::string& text)
{
    // The C library's own writes to the stream go out before this line.
    std::fflush(stderr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void PrepareConsole()
{
    SetConsoleOutputCP(CP_UTF8);
}
