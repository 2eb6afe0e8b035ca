/*
 * Replaces a leading "~" or "~user" with the matching home folder, and returns the text unchanged
 * when that folder is unknown.
 */
#include "TypedPath.h"

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <string>

namespace {

// Empty when the folder is unknown.
std::string HomeFolderOf(const std::string& user)
{
#ifdef _WIN32
    (void)user;
    return {};
#else
    if (user.empty()) {
        // HOME takes precedence over the password database, and an empty HOME counts as unset.
        if (const char* home = std::getenv("HOME"); home && *home)
            return home;
        const passwd* entry = getpwuid(getuid());
        return entry && entry->pw_dir ? entry->pw_dir : "";
    }
    const passwd* entry = getpwnam(user.c_str());
    return entry && entry->pw_dir ? entry->pw_dir : "";
#endif
}

} // namespace

CString ExpandHomeFolder(const CString& typed)
{
    const std::string& text = typed.Str();
    if (text.empty() || text[0] != '~')
        return typed;
    std::string::size_type slash = text.find('/');
    // In "~user/x" the slash is at 5, so the 4 letters after "~" are taken. "~/x" gives an empty
    // name, which stands for the current user.
    std::string user = text.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    std::string home = HomeFolderOf(user);
    if (home.empty())
        return typed;
    // "~/x" with HOME "/" is "/x", not "//x".
    if (slash != std::string::npos && home.back() == '/')
        home.pop_back();
    return CString(home + (slash == std::string::npos ? std::string() : text.substr(slash)));
}
