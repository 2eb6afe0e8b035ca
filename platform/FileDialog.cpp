/*
 * Turns a file chooser's request and answer into full, checked paths. DoModal gathers the filters,
 * the starting folder and an owner window, hands them to the platform back end, then completes and
 * checks what comes back before it stores the paths that GetStartPosition and GetNextPathName
 * walk. The folder of the last accepted choice is shared by all choosers of the process and
 * decides where the next one opens. The two free functions turn typed text into clean paths
 * without touching that state.
 */
#include "FileDialog.h"

#include "Application.h"
#include "Dialog.h"
#include "FileNameList.h"
#include "MessageBox.h"
#include "PathText.h"
#include "PlatformBackend.h"
#include "WindowBackend.h"

#include "TypedPath.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace {

// Empty until a chooser succeeds; a failed or cancelled one leaves it as it was.
CString g_lastFolder;

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "aç", three bytes long,
// counts as 2.
std::size_t CodePointCount(const std::string& text)
{
    std::size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

} // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR defExt, LPCTSTR fileName, DWORD flags, LPCTSTR filter,
                         CWnd* parentWnd)
    : m_openFileDialog(bOpenFileDialog), m_defaultExtension(defExt), m_initialName(fileName), m_flags(flags),
      m_filter(filter), m_hasFilter(filter != nullptr), m_parent(parentWnd)
{}

std::vector<FileFilter> CFileDialog::ParseFilter(LPCTSTR filter)
{
    std::vector<FileFilter> filters;
    if (!filter)
        return filters;
    std::vector<std::string> parts;
    std::string text = filter;
    std::string::size_type start = 0;
    // A bar at the very end adds no empty part: "A|*.a|" gives two parts, as start then equals the
    // size.
    while (start < text.size()) {
        std::string::size_type bar = text.find('|', start);
        if (bar == std::string::npos)
            bar = text.size();
        parts.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        FileFilter entry{parts[i], {}};
        std::string::size_type from = 0;
        const std::string& patterns = parts[i + 1];
        while (from <= patterns.size()) {
            std::string::size_type semicolon = patterns.find(';', from);
            if (semicolon == std::string::npos)
                semicolon = patterns.size();
            if (semicolon > from)
                entry.patterns.push_back(patterns.substr(from, semicolon - from));
            from = semicolon + 1;
        }
        if (!entry.name.empty() && !entry.patterns.empty())
            filters.push_back(std::move(entry));
    }
    return filters;
}

CString CFileDialog::CompleteExtension(const CString& path, const CString& defaultExtension)
{
    if (defaultExtension.IsEmpty())
        return path;
    // Only the last component is searched, so a dot in a folder does not count: with "tif",
    // "/a.b/c" becomes "/a.b/c.tif", while "c." and ".c" stay as they are.
    const std::string name = Utf8Path(PathFromUtf8(path.Str()).filename());
    if (name.empty() || name.find('.') != std::string::npos)
        return path;
    return path + "." + defaultExtension;
}

CString ResolveTypedFileName(const CString& folder, const CString& typed)
{
    if (typed.IsEmpty())
        return CString();
    // An unknown user's "~name" stays an ordinary name.
    std::filesystem::path full = PathFromUtf8(ExpandHomeFolder(typed).Str());
    if (full.is_relative())
        full = PathFromUtf8(folder.Str()) / full;
    // folder may itself be relative; the process's current folder then completes it. If that
    // cannot be read, the path stays relative.
    std::error_code error;
    if (full.is_relative())
        full = std::filesystem::current_path(error) / full;
    // "/a/./b//../c/" as "/a/c"; ".." above the root stays at the root.
    full = full.lexically_normal();
    // A trailing slash leaves an empty file name: "/a/c/" becomes "/a/c", but the root keeps its
    // slash.
    if (!full.has_filename() && full != full.root_path())
        full = full.parent_path();
    return CString(Utf8Path(full));
}

std::vector<CString> ResolveTypedFileNames(const CString& folder, const CString& typed)
{
    std::vector<CString> names;
    // A malformed list leaves names empty, so the whole text goes back in as one name.
    if (SplitFileNames(typed, names) != FileNameListStatus::Ok)
        names = {typed};
    std::vector<CString> resolved;
    for (const CString& name : names)
        resolved.push_back(ResolveTypedFileName(folder, name));
    return resolved;
}

CString CFileDialog::InitialFolder()
{
    std::error_code error;
    if (!g_lastFolder.IsEmpty() && std::filesystem::is_directory(PathFromUtf8(g_lastFolder.Str()), error))
        return g_lastFolder;
    std::filesystem::path current = std::filesystem::current_path(error);
    return CString(error ? std::string("/") : Utf8Path(current));
}

void CFileDialog::ForgetLastFolder()
{
    g_lastFolder = CString();
}

// A position is the index of the next path plus one, so that nullptr is the end.
POSITION CFileDialog::GetStartPosition() const
{
    return m_pathNames.empty() ? nullptr : reinterpret_cast<POSITION>(std::uintptr_t{1});
}

CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    // With two paths, positions 1 and 2 return the first and second, and after 2 comes nullptr; a
    // position out of range ends the walk with an empty string.
    const auto next = reinterpret_cast<std::uintptr_t>(pos);
    if (next == 0 || next > m_pathNames.size()) {
        pos = nullptr;
        return CString();
    }
    pos = next < m_pathNames.size() ? reinterpret_cast<POSITION>(next + 1) : nullptr;
    return m_pathNames[next - 1];
}

INT_PTR CFileDialog::DoModal()
{
    FileChooserRequest request;
    request.openFileDialog = m_openFileDialog != FALSE;
    request.title = m_openFileDialog ? "Abrir" : "Salvar como";
    request.filters = ParseFilter(m_hasFilter ? m_filter.GetString() : nullptr);
    request.defaultExtension = m_defaultExtension;
    request.initialName = m_initialName;
    request.flags = m_flags;
    request.initialFolder = InitialFolder();
    // Without a parent the chooser belongs to the application's main window.
    CWnd* owner = m_parent ? m_parent : AfxGetMainWnd();
    if (!owner || !owner->GetPeer())
        owner = AfxGetActiveDialog();
    request.owner = owner ? owner->GetPeer() : nullptr;

    std::vector<CString> chosen;
    if (!GetPlatformBackend().RunFileChooser(request, chosen) || chosen.empty())
        return IDCANCEL;
    if (chosen.size() > 1 && !(m_flags & OFN_ALLOWMULTISELECT))
        chosen.resize(1);
    // A path longer than the system chooser's buffer fails it like a cancel.
    const std::size_t buffer = GetPlatformBackend().ChooserPathBuffer();
    for (CString& path : chosen) {
        if (path.IsEmpty())
            return IDCANCEL;
        path = CompleteExtension(path, m_defaultExtension);
        // The buffer counts the terminating character: at 260, a path of 259 code points passes
        // and one of 260 fails, the added extension included. A size of 0 sets no limit.
        if (buffer > 0 && CodePointCount(path.Str()) >= buffer)
            return IDCANCEL;
    }
    // Reached only when every path has passed, so a cancel keeps the paths of an earlier run of
    // this dialog.
    m_pathNames = std::move(chosen);
    const std::filesystem::path folder = PathFromUtf8(m_pathNames.front().Str()).parent_path();
    if (!folder.empty())
        g_lastFolder = CString(Utf8Path(folder));
    return IDOK;
}
