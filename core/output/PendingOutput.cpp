/*
 * Creates an output under a temporary name in the target's own folder and moves it onto the target
 * with one rename, so a run that ends early leaves an existing target as it was. An object goes
 * through Create, then Commit; its destructor closes the descriptor and deletes a file that was
 * not committed. The list behind Live, guarded by its mutex, lets AbandonAll delete the pending
 * files of other objects from another thread.
 */
#include "output/PendingOutput.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "out.tif" gives ".", "/out.tif" gives "/" and "a/b/out.tif" gives "a/b", so the result can be
// joined to a name with a slash.
std::string FolderOf(const std::string& path)
{
    std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // path.
    return path.substr(path.find_last_of('/') + 1);
}

// Follows symbolic links at the end of path (dangling ones too) to the file a direct write
// would create or replace. False on a loop.
bool ResolveLinks(std::string& path)
{
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true;
        char target[PATH_MAX];
        ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
        if (length <= 0)
            return false;
        // readlink writes no terminating zero, so the length has to come from its result.
        std::string next(target, static_cast<size_t>(length));
        // A relative link counts from the folder that holds it: "out/latest.tif" pointing to
        // "run7.tif" becomes "out/run7.tif".
        if (next.front() != '/' && path.find('/') != std::string::npos)
            next = FolderOf(path) + "/" + next;
        path = next;
    }
    return false;
}

// Every temporary file of the process that is not yet committed or removed, so that a
// process ending on a signal can remove them. Never destroyed: a signal may come while the
// process exits.
struct LiveTemporaryFiles {
    std::mutex mutex;
    std::set<std::string> paths;
    // Stays true once set: from then on Create makes no file and Commit renames none.
    bool abandoned = false;
};

LiveTemporaryFiles& Live()
{
    static LiveTemporaryFiles* live = new LiveTemporaryFiles;
    return *live;
}

mode_t CurrentUmask()
{
    // The mask can be read only by setting it, hence the second call that puts it back.
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

} // namespace

PendingOutput::~PendingOutput()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
    if (!m_temporaryPath.empty() && !m_committed) {
        std::lock_guard lock(Live().mutex);
        // After AbandonAll the path is no longer listed, and the name is left alone because it may
        // belong to another file by then.
        if (Live().paths.erase(m_temporaryPath))
            unlink(m_temporaryPath.c_str());
    }
}

PendingOutput::Result PendingOutput::Create(const std::string& outputPath, const std::string& inputPath)
{
    m_targetPath = outputPath;
    if (m_targetPath.empty() || !ResolveLinks(m_targetPath))
        return Result::CannotCreate;

    mode_t mode = 0666 & ~CurrentUmask();
    struct stat target;
    if (stat(m_targetPath.c_str(), &target) == 0) {
        struct stat input;
        // Device and inode together identify the file, so a hard link or another spelling of the
        // input's path is recognised too.
        if (stat(inputPath.c_str(), &input) == 0 && input.st_dev == target.st_dev && input.st_ino == target.st_ino)
            return Result::IsInput;
        if (!S_ISREG(target.st_mode))
            return Result::CannotCreate;
        // rename asks for write permission on the folder, not on the file it replaces, so a
        // read-only target has to be refused here.
        if (access(m_targetPath.c_str(), W_OK) != 0) {
            m_systemError = errno;
            return Result::CannotCreate;
        }
        mode = target.st_mode & 07777;
    } else if (errno != ENOENT) {
        m_systemError = errno;
        return Result::CannotCreate;
    }

    // The target's name, shortened, keeps the temporary name within the system's limit.
    std::string pattern =
        FolderOf(m_targetPath) + "/" + kTemporaryMarker + NameOf(m_targetPath).substr(0, 200) + "-XXXXXX";
    // Held from mkstemp to the insert, so that AbandonAll cannot run between them and miss the new
    // file.
    std::lock_guard lock(Live().mutex);
    if (Live().abandoned)
        return Result::CannotCreate;
    m_descriptor = mkstemp(pattern.data());
    if (m_descriptor < 0) {
        m_systemError = errno;
        return Result::CannotCreate;
    }
    m_temporaryPath = pattern;
    Live().paths.insert(m_temporaryPath);
    // mkstemp creates the file for its owner alone; this gives it the replaced file's mode, or the
    // usual one for a new file. On failure the destructor removes the file.
    if (fchmod(m_descriptor, mode) != 0) {
        m_systemError = errno;
        return Result::CannotCreate;
    }
    return Result::Ok;
}

bool PendingOutput::Commit()
{
    std::lock_guard lock(Live().mutex);
    if (m_temporaryPath.empty() || Live().abandoned)
        return false;
    // The lock spans the rename and the erase, so AbandonAll comes either before both or after
    // both. If the rename fails, the path stays listed for the destructor to delete.
    if (rename(m_temporaryPath.c_str(), m_targetPath.c_str()) != 0) {
        m_systemError = errno;
        return false;
    }
    Live().paths.erase(m_temporaryPath);
    m_committed = true;
    return true;
}

// Takes a mutex, so it must not be called from inside an asynchronous signal handler, which may
// have interrupted the thread that holds it.
void PendingOutput::AbandonAll()
{
    std::lock_guard lock(Live().mutex);
    for (const std::string& path : Live().paths)
        unlink(path.c_str());
    Live().paths.clear();
    Live().abandoned = true;
}
