#include "InputList.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool ReadAll(int fd, std::string& text)
{
    char buffer[65536];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

} // namespace

bool ReadInputList(const std::string& list, bool nullSeparated, std::vector<std::string>& paths, std::string& error)
{
    const bool standardInput = list == "-";
    int fd = standardInput ? STDIN_FILENO : open(list.c_str(), O_RDONLY | O_CLOEXEC);
    std::string text;
    bool read = fd >= 0 && ReadAll(fd, text);
    int reason = errno;
    if (fd >= 0 && !standardInput)
        close(fd);
    if (!read) {
        error = "não foi possível ler a lista de entradas " +
                (standardInput ? std::string("da entrada padrão") : list) + ": " + std::strerror(reason);
        return false;
    }
    const char separator = nullSeparated ? '\0' : '\n';
    for (std::string::size_type start = 0; start < text.size();) {
        std::string::size_type end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            paths.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return true;
}
