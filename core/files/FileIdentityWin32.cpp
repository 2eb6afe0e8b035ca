#include "files/FileIdentity.h"

#include "PathText.h"

#include <windows.h>

#include <system_error>

namespace fs = std::filesystem;

std::optional<fs::path> FinalTarget(const fs::path& path)
{
    // A symbolic link (a reparse point) is opened through to its file, whose final path the
    // system gives; a file that is no link, or does not exist yet, is its own target.
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return path;
    HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::wstring final(32768, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), 0);
    CloseHandle(handle);
    if (length == 0 || length >= final.size())
        return std::nullopt;
    final.resize(length);
    return fs::path(final);
}

FileKey pardovex::KeyOf(const fs::path& path)
{
    FileKey key;
    // Opening follows links to the file itself; no access is asked, so files in use open too.
    HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION information;
        bool known = GetFileInformationByHandle(handle, &information);
        CloseHandle(handle);
        if (known) {
            key.exists = true;
            key.device = information.dwVolumeSerialNumber;
            key.inode = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
            return key;
        }
    }
    // Names that differ only in case name one file on Windows' file systems.
    std::error_code error;
    fs::path folder = fs::weakly_canonical(fs::absolute(FolderOf(path), error), error);
    std::wstring full = (error ? path : folder / path.filename()).native();
    CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
    key.path = Utf8Path(full);
    return key;
}

bool IsSameFile(const fs::path& a, const fs::path& b)
{
    FileKey first = KeyOf(a);
    return first.exists && first == KeyOf(b);
}
