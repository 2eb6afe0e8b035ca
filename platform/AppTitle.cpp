/*
 * Finds the running executable through Linux's /proc and derives its path and the application
 * title from it.
 */
#include "AppTitle.h"

#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string ExecutablePath()
{
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length > 0)
        return std::string(buffer, static_cast<size_t>(length));
    return program_invocation_name ? program_invocation_name : "";
}

} // namespace

CString AfxGetExecutablePath()
{
    return CString(ExecutablePath());
}

CString AfxGetAppTitle()
{
    // For /opt/app/tool.bin the title is "tool".
    return CString(std::filesystem::path(ExecutablePath()).stem().native());
}
