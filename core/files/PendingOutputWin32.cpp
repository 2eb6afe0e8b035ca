#include "files/PendingOutput.h"

#include "files/FileAccess.h"
#include "files/FileIdentity.h"
#include "output/PathText.h"
#include "files/WidePath.h"

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace {

// Every temporary file of the process not yet committed or removed, for the console's
// Ctrl+C, Ctrl+Break and close. Never destroyed: the event may come while the process exits.
struct LiveTemporaryFiles {
    std::mutex mutex;
    std::set<std::wstring> paths;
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
        std::wstring temporary = WideFromUtf8(m_temporaryPath);
        std::lock_guard lock(Live().mutex);
        if (Live().paths.erase(temporary))
            DeleteFileW(temporary.c_str());
    }
}

PendingOutput::Result PendingOutput::Create(const std::filesystem::path& outputPath,
                                            const std::filesystem::path& inputPath)
{
    std::optional<std::filesystem::path> target = outputPath.empty() ? std::nullopt : FinalTarget(outputPath);
    if (!target) {
        m_systemError = ENOENT;
        return Result::CannotCreate;
    }
    m_targetPath = Utf8Path(*target);

    DWORD attributes = GetFileAttributesW(target->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (IsSameFile(inputPath, *target))
            return Result::IsInput;
        if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
            m_systemError = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EISDIR : EACCES;
            return Result::CannotCreate;
        }
        m_replacesFile = true;
    } else if (DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND) {
        m_systemError = ErrnoFromSystemError(error);
        return Result::CannotCreate;
    }

    // Beside the target, so that the commit is a rename on one volume; the name shortened to
    // stay within the system's limit for one name.
    const std::wstring prefix =
        (FolderOf(*target) / (WideFromUtf8(kTemporaryMarker) + target->filename().native().substr(0, 200) + L"-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-"))
            .native();
    static std::atomic<unsigned> counter{0};
    std::lock_guard lock(Live().mutex);
    if (Live().abandoned)
        return Result::CannotCreate;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring temporary = prefix + std::to_wstring(counter.fetch_add(1));
        // Shared for deletion, so that Ctrl+C can remove it while a worker still writes.
        HANDLE handle =
            CreateFileW(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS)
                continue;
            m_systemError = ErrnoFromSystemError(GetLastError());
            return Result::CannotCreate;
        }
        m_descriptor = static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
        m_temporaryPath = Utf8FromWide(temporary);
        Live().paths.insert(temporary);
        return Result::Ok;
    }
    m_systemError = EEXIST;
    return Result::CannotCreate;
}

bool PendingOutput::Commit()
{
    std::wstring temporary = WideFromUtf8(m_temporaryPath);
    std::wstring target = WideFromUtf8(m_targetPath);
    std::lock_guard lock(Live().mutex);
    if (m_temporaryPath.empty() || Live().abandoned)
        return false;
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        m_systemError = ErrnoFromSystemError(GetLastError());
        return false;
    }
    Live().paths.erase(temporary);
    m_committed = true;
    return true;
}

void PendingOutput::AbandonAll()
{
    std::lock_guard lock(Live().mutex);
    for (const std::wstring& path : Live().paths)
        DeleteFileW(path.c_str());
    Live().paths.clear();
    Live().abandoned = true;
}
