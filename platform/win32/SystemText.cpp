/*
 * Finds the running executable's full path, growing the buffer until the path fits.
 */
#include "SystemText.h"

#include "WideText.h"

#include <windows.h>

std::string ExecutablePathUtf8()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        // A cut-off path reports the buffer's full size, so only a smaller length is complete;
        // otherwise 260 becomes 520, then 1040.
        if (length < path.size()) {
            path.resize(length);
            return Utf8FromWide(path);
        }
        path.resize(path.size() * 2);
    }
}
