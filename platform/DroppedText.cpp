#include "DroppedText.h"

#include "FileNameList.h"

#include <cctype>
#include <charconv>

namespace {

// "scheme:" at the start, as RFC 3986 spells a scheme; a single letter is a drive, not one.
std::string_view::size_type SchemeLength(std::string_view text)
{
    std::string_view::size_type i = 0;
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0])))
        return 0;
    while (i < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' || text[i] == '-' || text[i] == '.'))
        ++i;
    return i >= 2 && i < text.size() && text[i] == ':' ? i : 0;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::string_view::size_type i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// "%41" as "A"; nothing for a broken escape or an escaped NUL, which no path holds.
std::optional<std::string> PercentDecoded(std::string_view text)
{
    std::string decoded;
    for (std::string_view::size_type i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        // Unsigned, so that from_chars takes no sign: "%-1" is broken.
        unsigned char byte = 0;
        const char* const digits = text.data() + i + 1;
        if (std::from_chars(digits, digits + 2, byte, 16).ptr != digits + 2 || byte == 0)
            return std::nullopt;
        decoded += static_cast<char>(byte);
        i += 2;
    }
    return decoded;
}

// The first line that is no comment, without its line end.
std::string_view FirstEntry(std::string_view text)
{
    while (!text.empty()) {
        std::string_view::size_type end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty() && line[0] != '#')
            return line;
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return {};
}

// The path of one entry that is a URI; nothing for anything but a local file.
std::optional<std::string> FileUriPath(std::string_view entry, std::string_view::size_type scheme,
                                       std::string_view localHostName)
{
    if (!EqualIgnoringCase(entry.substr(0, scheme), "file"))
        return std::nullopt;
    std::string_view rest = entry.substr(scheme + 1);
    // "file:///path", "file://host/path", and the short "file:/path".
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        std::string_view::size_type slash = rest.find('/');
        if (slash == std::string_view::npos)
            return std::nullopt;
        std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !EqualIgnoringCase(host, "localhost") && !EqualIgnoringCase(host, localHostName))
            return std::nullopt;
        rest.remove_prefix(slash);
    }
    // A '?' or '#' in a file's name comes escaped; unescaped they end the path.
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.empty() || rest[0] != '/')
        return std::nullopt;
    return PercentDecoded(rest);
}

} // namespace

std::optional<std::string> DroppedFilePath(std::string_view text, std::string_view localHostName)
{
    std::string_view entry = FirstEntry(text);
    if (entry.empty())
        return std::nullopt;
    std::string_view::size_type scheme = SchemeLength(entry);
    if (scheme == 0)
        return std::string(entry);
    return FileUriPath(entry, scheme, localHostName);
}

std::optional<std::vector<std::string>> DroppedFilePaths(std::string_view text, std::string_view localHostName)
{
    std::string_view entry = FirstEntry(text);
    if (entry.empty())
        return std::nullopt;
    if (SchemeLength(entry) == 0)
        return std::vector<std::string>{std::string(entry)};
    std::vector<std::string> paths;
    while (!(entry = FirstEntry(text)).empty()) {
        std::string_view::size_type scheme = SchemeLength(entry);
        std::optional<std::string> path = scheme == 0 ? std::nullopt : FileUriPath(entry, scheme, localHostName);
        if (!path)
            return std::nullopt;
        paths.push_back(std::move(*path));
        // FirstEntry's line is a view into text: what follows it is the rest.
        text.remove_prefix(static_cast<std::size_t>(entry.data() + entry.size() - text.data()));
    }
    return paths;
}

std::optional<std::string> DroppedBoxText(std::string_view text, std::string_view localHostName)
{
    std::optional<std::vector<std::string>> paths = DroppedFilePaths(text, localHostName);
    if (!paths)
        return std::nullopt;
    if (paths->size() == 1)
        return paths->front();
    std::vector<CString> names(paths->begin(), paths->end());
    CString listed;
    if (!QuotedFileNames(names, listed))
        return std::nullopt;
    return listed.Str();
}
