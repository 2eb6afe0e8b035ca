/*
 * Vets an output path, creates a temporary file beside it and renames that file into place,
 * through POSIX calls. CheckTarget must run first: it leaves in m_permissions the mode that
 * CreateTemporary gives the new file. Failed system calls in these two steps and in the rename are
 * kept as errno values, while a failed removal goes unreported.
 */
#include "files/PendingOutput.h"

#include "files/FileIdentity.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t CurrentUmask()
{
    // POSIX has no call that only reads the mask, so it is set to 0 and put back at once.
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

} // namespace

PendingOutput::Result PendingOutput::CheckTarget(const std::filesystem::path& outputPath,
                                                 const std::vector<std::filesystem::path>& inputPaths,
                                                 std::filesystem::path& target)
{
    std::optional<std::filesystem::path> resolved = outputPath.empty() ? std::nullopt : FinalTarget(outputPath);
    if (!resolved) {
        m_systemError = outputPath.empty() ? ENOENT : ELOOP;
        return Result::CannotCreate;
    }
    target = *resolved;
    m_targetPath = target.native();

    // A new output gets the mode a direct write would give it: with umask 022, 0666 becomes 0644.
    mode_t mode = 0666 & ~CurrentUmask();
    struct stat existing;
    if (stat(m_targetPath.c_str(), &existing) == 0) {
        for (const std::filesystem::path& inputPath : inputPaths)
            if (IsSameFile(inputPath, m_targetPath)) {
                m_matchedInput = inputPath;
                return Result::IsInput;
            }
        if (!S_ISREG(existing.st_mode)) {
            m_systemError = S_ISDIR(existing.st_mode) ? EISDIR : 0;
            return Result::CannotCreate;
        }
        // A rename asks for write permission on the folder, not on the file, so without this test
        // a read-only file would be replaced.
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
    m_permissions = mode;
    return Result::Ok;
}

bool PendingOutput::CreateTemporary(const std::filesystem::path& target)
{
    // The target's name, shortened, keeps the temporary name within the system's limit.
    std::string pattern =
        (FolderOf(target) / (kTemporaryMarker + target.filename().native().substr(0, 200) + "-XXXXXX")).native();
    // mkstemp overwrites the six X's in the buffer, so pattern holds the real name afterwards.
    m_descriptor = mkstemp(pattern.data());
    if (m_descriptor < 0) {
        m_systemError = errno;
        return false;
    }
    m_temporaryPath = pattern;
    // mkstemp creates the file with mode 0600, so the output's own mode has to be set explicitly.
    if (fchmod(m_descriptor, static_cast<mode_t>(m_permissions)) != 0) {
        m_systemError = errno;
        return false;
    }
    return true;
}

bool PendingOutput::MoveOver(const std::string& from, const std::string& to, int& error)
{
    if (rename(from.c_str(), to.c_str()) != 0) {
        error = errno;
        return false;
    }
    return true;
}

void PendingOutput::RemoveFile(const std::string& path)
{
    unlink(path.c_str());
}
