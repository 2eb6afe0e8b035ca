#include "AppTitle.h"

#include <cerrno>
#include <climits>
#include <string>
#include <unistd.h>

namespace {

std::string ExecutablePath()
{
    char buffer[PATH_MAX];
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
    std::string path = ExecutablePath();
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::string::size_type dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return CString(name);
}
