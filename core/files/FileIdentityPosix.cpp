/*
 * Answers which file a path names on POSIX. KeyOf follows the links first, then identifies an
 * existing file by device and inode, and one still to be created by its folder's canonical path
 * and its name.
 */
#include "files/FileIdentity.h"

#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

std::optional<fs::path> FinalTarget(const fs::path& path)
{
    fs::path current = path;
    // As many links as the system follows in one path.
    for (int depth = 0; depth < 40; ++depth) {
        std::error_code error;
        // A path that does not exist is no link either, so it is returned as the target.
        if (!fs::is_symlink(fs::symlink_status(current, error)))
            return current;
        fs::path next = fs::read_symlink(current, error);
        if (error || next.empty())
            return std::nullopt;
        // A relative link counts from the link's own folder: /a/b pointing to c leads to /a/c.
        current = next.is_relative() ? current.parent_path() / next : next;
    }
    return std::nullopt;
}

FileKey pardovex::KeyOf(const fs::path& path)
{
    FileKey key;
    const fs::path target = FinalTarget(path).value_or(path);
    struct stat info;
    if (stat(target.c_str(), &info) == 0) {
        key.exists = true;
        key.device = info.st_dev;
        key.inode = info.st_ino;
        return key;
    }
    std::error_code error;
    // Only the folder is resolved, since canonical fails on a file that does not exist.
    fs::path folder = fs::canonical(FolderOf(target), error);
    key.path = error ? target.native() : (folder / target.filename()).native();
    return key;
}

bool IsSameFile(const fs::path& a, const fs::path& b)
{
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}
