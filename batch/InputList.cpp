/*
 * Loads the whole list into memory before splitting it, so a failed read leaves the caller's paths
 * as they were. The helpers pass the reason up in errno, and ReadInputList turns it into text.
 */
#include "InputList.h"

#include "Console.h"
#include "ListStream.h"

#include <cerrno>
#include <cstdio>

namespace {

// Everything the stream holds; false, with errno set, when a read fails.
bool ReadWhole(std::FILE* stream, std::string& text)
{
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
        text.append(buffer, got);
    return !std::ferror(stream);
}

bool ReadNamedList(const std::string& list, std::string& text)
{
    std::FILE* stream = OpenListFile(list);
    if (!stream)
        return false;
    bool read = ReadWhole(stream, text);
    // fclose may change errno, so the value left by the read is carried across it.
    int error = errno;
    std::fclose(stream);
    errno = error;
    return read;
}

} // namespace

bool ReadInputList(const std::string& list, bool nullSeparated, std::vector<std::string>& paths, std::string& error)
{
    const bool standardInput = list == "-";
    std::string text;
    errno = 0;
    bool read = standardInput ? ReadWhole(stdin, text) : ReadNamedList(list, text);
    // errno was cleared before the read, so zero here means no reason was given and EIO stands in.
    // It is copied before the message is built, since allocations could change it.
    int reason = errno ? errno : EIO;
    if (!read) {
        error = "não foi possível ler a lista de entradas " +
                (standardInput ? std::string("da entrada padrão") : list) + ": " + SystemErrorText(reason);
        return false;
    }
    const char separator = nullSeparated ? '\0' : '\n';
    for (std::string::size_type start = 0; start < text.size();) {
        std::string::size_type end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            paths.push_back(text.substr(start, end - start));
        // After a last entry with no separator, end is text.size(), so start passes it and the
        // loop stops.
        start = end + 1;
    }
    return true;
}
