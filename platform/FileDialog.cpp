#include "FileDialog.h"

#include "Backend.h"
#include "Dialog.h"
#include "MessageBox.h"
#include "WinApp.h"
#include "WindowBackend.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

CString g_lastFolder;

std::string HomeFolder(const std::string& user)
{
    if (user.empty()) {
        if (const char* home = std::getenv("HOME"); home && *home)
            return home;
        const passwd* entry = getpwuid(getuid());
        return entry && entry->pw_dir ? entry->pw_dir : "";
    }
    const passwd* entry = getpwnam(user.c_str());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

// "/a/./b//../c" as "/a/c"; ".." above the root stays at the root.
std::string CleanAbsolutePath(const std::string& path)
{
    std::vector<std::string> steps;
    std::string::size_type start = 0;
    while (start <= path.size()) {
        std::string::size_type slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        std::string step = path.substr(start, slash - start);
        if (step == "..") {
            if (!steps.empty())
                steps.pop_back();
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        start = slash + 1;
    }
    std::string clean;
    for (const std::string& step : steps)
        clean += "/" + step;
    return clean.empty() ? "/" : clean;
}

bool IsFolder(const std::string& path)
{
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string CurrentFolder()
{
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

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
    const std::string& text = path.Str();
    std::string name = text.substr(text.find_last_of('/') + 1);
    if (name.empty() || name.find('.') != std::string::npos)
        return path;
    return path + "." + defaultExtension;
}

CString ResolveTypedFileName(const CString& folder, const CString& typed)
{
    const std::string& text = typed.Str();
    if (text.empty())
        return CString();
    std::string full;
    if (text[0] == '/') {
        full = text;
    } else if (text[0] == '~') {
        std::string::size_type slash = text.find('/');
        std::string home = HomeFolder(text.substr(1, slash == std::string::npos ? std::string::npos : slash - 1));
        // An unknown user's "~name" is an ordinary name.
        if (home.empty())
            full = folder.Str() + "/" + text;
        else
            full = home + (slash == std::string::npos ? std::string() : text.substr(slash));
    } else {
        full = folder.Str() + "/" + text;
    }
    if (full[0] != '/')
        full = CurrentFolder() + "/" + full;
    return CString(CleanAbsolutePath(full));
}

CString CFileDialog::InitialFolder()
{
    if (!g_lastFolder.IsEmpty() && IsFolder(g_lastFolder.Str()))
        return g_lastFolder;
    return CString(CurrentFolder());
}

void CFileDialog::ForgetLastFolder()
{
    g_lastFolder = CString();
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

    CString chosen;
    if (!GetPlatformBackend().RunFileChooser(request, chosen) || chosen.IsEmpty())
        return IDCANCEL;
    chosen = CompleteExtension(chosen, m_defaultExtension);
    // A path longer than the chooser's buffer fails the chooser like a cancel.
    if (CodePointCount(chosen.Str()) >= static_cast<std::size_t>(kFileDialogPathBuffer))
        return IDCANCEL;
    m_pathName = chosen;
    const std::string& text = chosen.Str();
    std::string::size_type slash = text.find_last_of('/');
    if (slash != std::string::npos)
        g_lastFolder = CString(slash == 0 ? std::string("/") : text.substr(0, slash));
    return IDOK;
}
