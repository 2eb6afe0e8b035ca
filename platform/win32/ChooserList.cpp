/*
 * Splits the chooser's NUL-separated buffer into entries, then joins the first, as the folder, to
 * each later one.
 */
#include "ChooserList.h"

std::vector<std::wstring> PathsFromChooserBuffer(const std::wstring& buffer)
{
    std::vector<std::wstring> entries;
    std::wstring::size_type start = 0;
    // The NULs that fill the rest of the buffer stop the scan here.
    while (start < buffer.size() && buffer[start] != L'\0') {
        std::wstring::size_type end = buffer.find(L'\0', start);
        if (end == std::wstring::npos)
            end = buffer.size();
        entries.push_back(buffer.substr(start, end - start));
        start = end + 1;
    }
    // A lone entry is already a full path; "C:\d", "a", "b" give "C:\d\a" and "C:\d\b".
    if (entries.size() < 2)
        return entries;
    // A drive's root ("C:\") already ends with its separator.
    const std::wstring& folder = entries.front();
    const bool separated = !folder.empty() && (folder.back() == L'\\' || folder.back() == L'/');
    std::vector<std::wstring> paths;
    for (std::size_t i = 1; i < entries.size(); ++i)
        paths.push_back(folder + (separated ? L"" : L"\\") + entries[i]);
    return paths;
}
