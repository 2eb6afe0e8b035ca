#include "InputList.h"

#include "Conversion.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

bool ReadStandardInput(std::string& text)
{
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0)
        text.append(buffer, got);
    return !std::ferror(stdin);
}

// A named list, pipes and process substitutions included; the name is UTF-8 on every system.
bool ReadNamedList(const std::string& list, std::string& text)
{
    std::ifstream file(PathFromUtf8(list), std::ios::binary);
    if (!file)
        return false;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

} // namespace

bool ReadInputList(const std::string& list, bool nullSeparated, std::vector<std::string>& paths, std::string& error)
{
    const bool standardInput = list == "-";
    std::string text;
    errno = 0;
    bool read = standardInput ? ReadStandardInput(text) : ReadNamedList(list, text);
    int reason = errno ? errno : EIO;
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
