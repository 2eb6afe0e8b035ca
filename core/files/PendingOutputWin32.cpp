/*
 * Vets an output path, creates a uniquely named temporary file beside it and moves that file into
 * place, through Win32 calls. Paths go to the system as UTF-16 and are kept in the members as
 * UTF-8. System error codes are turned into errno values, so callers see the same kind of error as
 * on POSIX.
 */
#include "files/PendingOutput.h"

#include "PathText.h"
#include "WideText.h"
#include "files/FileIdentity.h"
#include "files/SystemError.h"

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <string>

PendingOutput::Result PendingOutput::CheckTarget(const std::filesystem::path& outputPath,
                                                 const std::vector<std::filesystem::path>& inputPaths,
                                                 std::filesystem::path& target)
{
    std::optional<std::filesystem::path> resolved = outputPath.empty() ? std::nullopt : FinalTarget(outputPath);
    if (!resolved) {
        m_systemError = ENOENT;
        return Result::CannotCreate;
    }
    target = *resolved;
    m_targetPath = Utf8Path(target);

    DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        for (const std::filesystem::path& inputPath : inputPaths)
            if (IsSameFile(inputPath, target)) {
                m_matchedInput = inputPath;
                return Result::IsInput;
            }
        // An input file has been reported as IsInput by now, even if it is read-only. MoveFileExW
        // would not replace a directory or a read-only file, so both are refused before any data
        // is written.
        if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
            m_systemError = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EISDIR : EACCES;
            return Result::CannotCreate;
        }
        m_replacesFile = true;
    } else if (DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND) {
        // A missing folder gives ERROR_PATH_NOT_FOUND and ends here; a missing file in an existing
        // folder is simply a new output.
        m_systemError = ErrnoFromSystemError(error);
        return Result::CannotCreate;
    }
    return Result::Ok;
}

bool PendingOutput::CreateTemporary(const std::filesystem::path& target)
{
    // Beside the target, so that the commit is a rename on one volume; the name shortened to
    // stay within the system's limit for one name.
    const std::wstring prefix =
        (FolderOf(target) / (WideFromUtf8(kTemporaryMarker) + target.filename().native().substr(0, 200) + L"-" +
                             std::to_wstring(GetCurrentProcessId()) + L"-"))
            .native();
    // Shared by the whole process, while the process id in the prefix keeps other running
    // processes apart: process 4120 tries names ending in -4120-0, then -4120-1.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring temporary = prefix + std::to_wstring(counter.fetch_add(1));
        // Shared for deletion, so that Ctrl+C can remove it while a worker still writes.
        HANDLE handle =
            CreateFileW(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            // CREATE_NEW never opens an existing file, so a leftover with this name only costs one
            // attempt; the next one takes a new number.
            if (GetLastError() == ERROR_FILE_EXISTS)
                continue;
            m_systemError = ErrnoFromSystemError(GetLastError());
            return false;
        }
        // Holds the value of a Win32 handle, not a C runtime descriptor. Windows handles have 32
        // significant bits, so the int keeps them.
        m_descriptor = static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
        m_temporaryPath = Utf8FromWide(temporary);
        return true;
    }
    m_systemError = EEXIST;
    return false;
}

bool PendingOutput::MoveOver(const std::string& from, const std::string& to, int& error)
{
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of becoming a copy that
    // could stop halfway.
    if (!MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = ErrnoFromSystemError(GetLastError());
        return false;
    }
    return true;
}

void PendingOutput::RemoveFile(const std::string& path)
{
    DeleteFileW(WideFromUtf8(path).c_str());
}
