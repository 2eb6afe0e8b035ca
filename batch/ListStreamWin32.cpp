#include "ListStream.h"

#include "pardovex/Utf8Paths.h"

#include <windows.h>

#include <cerrno>

std::FILE* OpenListFile(const std::string& path)
{
    const std::wstring wide = pardovex::PathFromUtf8(path).native();
    std::FILE* stream = _wfopen(wide.c_str(), L"rb");
    // Windows refuses to open a folder as a file, and says only that access is denied.
    if (!stream && errno == EACCES) {
        DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            errno = EISDIR;
    }
    return stream;
}
