#include "files/PendingOutput.h"

#include "files/FileIdentity.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every temporary file of the process that is not yet committed or removed, so that a
// process ending on a signal can remove them. Never destroyed: a signal may come while the
// process exits.
struct LiveTemporaryFiles {
    std::mutex mutex;
    std::set<std::string> paths;
    bool abandoned = false;
};

LiveTemporaryFiles& Live()
{
    static LiveTemporaryFiles* live = new LiveTemporaryFiles;
    return *live;
}

mode_t CurrentUmask()
{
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
        if (Live().paths.erase(m_temporaryPath))
            unlink(m_temporaryPath.c_str());
    }
}

PendingOutput::Result PendingOutput::Create(const std::filesystem::path& outputPath,
                                            const std::filesystem::path& inputPath)
{
    std::optional<std::filesystem::path> target = outputPath.empty() ? std::nullopt : FinalTarget(outputPath);
    if (!target) {
        m_systemError = outputPath.empty() ? ENOENT : ELOOP;
        return Result::CannotCreate;
    }
    m_targetPath = target->native();

    mode_t mode = 0666 & ~CurrentUmask();
    struct stat existing;
    if (stat(m_targetPath.c_str(), &existing) == 0) {
        if (IsSameFile(inputPath, m_targetPath))
            return Result::IsInput;
        if (!S_ISREG(existing.st_mode)) {
            m_systemError = S_ISDIR(existing.st_mode) ? EISDIR : 0;
            return Result::CannotCreate;
        }
        if (access(m_targetPath.c_str(), W_OK) != 0) {
            m_systemError = errno;
            return Result::CannotCreate;
        }
        mode = existing.st_mode & 07777;
        m_replacesFile = true;
    } else if (errno != ENOENT) {
        m_systemError = errno;
        return Result::CannotCreate;
    }

    // The target's name, shortened, keeps the temporary name within the system's limit.
    const std::filesystem::path& targetPath = *target;
    std::string pattern =
        (FolderOf(targetPath) / (kTemporaryMarker + targetPath.filename().native().substr(0, 200) + "-XXXXXX"))
            .native();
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
    if (rename(m_temporaryPath.c_str(), m_targetPath.c_str()) != 0) {
        m_systemError = errno;
        return false;
    }
    Live().paths.erase(m_temporaryPath);
    m_committed = true;
    return true;
}

void PendingOutput::AbandonAll()
{
    std::lock_guard lock(Live().mutex);
    for (const std::string& path : Live().paths)
        unlink(path.c_str());
    Live().paths.clear();
    Live().abandoned = true;
}
