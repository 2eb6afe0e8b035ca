#include "files/PendingOutput.h"

#include "files/FileAccess.h"

#include <mutex>
#include <set>
#include <string>

namespace {

// Every temporary file of the process not yet committed or removed, so that a process ending
// on a signal (or, on Windows, on the console's Ctrl+C, Ctrl+Break and close) can remove them.
// Never destroyed: the signal may come while the process exits.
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

} // namespace

PendingOutput::~PendingOutput()
{
    if (m_descriptor >= 0)
        CloseFile(m_descriptor);
    if (!m_temporaryPath.empty() && !m_committed) {
        std::lock_guard lock(Live().mutex);
        if (Live().paths.erase(m_temporaryPath))
            RemoveFile(m_temporaryPath);
    }
}

PendingOutput::Result PendingOutput::Create(const std::filesystem::path& outputPath,
                                            const std::vector<std::filesystem::path>& inputPaths)
{
    std::filesystem::path target;
    if (Result checked = CheckTarget(outputPath, inputPaths, target); checked != Result::Ok)
        return checked;
    std::lock_guard lock(Live().mutex);
    if (Live().abandoned)
        return Result::CannotCreate;
    bool created = CreateTemporary(target);
    if (!m_temporaryPath.empty())
        Live().paths.insert(m_temporaryPath);
    return created ? Result::Ok : Result::CannotCreate;
}

bool PendingOutput::Commit()
{
    std::lock_guard lock(Live().mutex);
    if (m_temporaryPath.empty() || Live().abandoned)
        return false;
    if (!MoveOver(m_temporaryPath, m_targetPath, m_systemError))
        return false;
    Live().paths.erase(m_temporaryPath);
    m_committed = true;
    return true;
}

void PendingOutput::AbandonAll()
{
    std::lock_guard lock(Live().mutex);
    for (const std::string& path : Live().paths)
        RemoveFile(path);
    Live().paths.clear();
    Live().abandoned = true;
}
