// The open-file and save-file choosers.
#pragma once

#include "CString.h"
#include "WinTypes.h"

#include <vector>

class CWnd;
struct FileFilter;

constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
// Several files may be chosen at once; with OFN_EXPLORER, the system's chooser returns them
// as the folder and the names, each ended by a NUL.
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_EXPLORER = 0x00080000;

// Where GetNextPathName is in the files chosen; nullptr past the last.
struct FileDialogPosition;
using POSITION = FileDialogPosition*;

// Room for a path in the system chooser's buffer, the terminating character included (see
// PlatformBackend::ChooserPathBuffer).
constexpr int kFileDialogPathBuffer = 260;

// The full path that a name typed into a chooser's name box stands for, while the chooser
// shows folder: a full path stays as it is, "~" and "~/..." are under the home folder,
// "~user/..." under that user's, anything else is inside folder. "." and ".." steps and
// doubled slashes are resolved in the text, as the system's chooser returns a clean path.
// Empty for an empty name.
CString ResolveTypedFileName(const CString& folder, const CString& typed);
// The same for a chooser that takes several files: names typed in quotes, as Windows' own
// chooser takes them ("a.tif" "b.tif"), are each resolved so; any other text is one name.
std::vector<CString> ResolveTypedFileNames(const CString& folder, const CString& typed);

class CFileDialog {
public:
    CFileDialog(BOOL bOpenFileDialog, LPCTSTR defExt = nullptr, LPCTSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
                CWnd* parentWnd = nullptr);
    virtual ~CFileDialog() = default;

    // IDOK with a path (several, with OFN_ALLOWMULTISELECT), or IDCANCEL.
    virtual INT_PTR DoModal();
    // The path chosen; of several, the first.
    CString GetPathName() const { return m_pathNames.empty() ? CString() : m_pathNames.front(); }
    // The paths chosen, in the chooser's order: pos = GetStartPosition(), then
    // GetNextPathName(pos) while pos is not nullptr.
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

    // "Name|*.A;*.B|Other|*.C|" as pairs of a name and its patterns.
    static std::vector<FileFilter> ParseFilter(LPCTSTR filter);
    // The chosen name completed by the default extension when its file name has none.
    static CString CompleteExtension(const CString& path, const CString& defaultExtension);
    // The folder the next chooser opens in: that of the last file chosen in this run, at
    // first the current folder. Choosing never moves the process's current folder.
    static CString InitialFolder();
    // Forgets the last file chosen, as at the start of a run.
    static void ForgetLastFolder();

private:
    BOOL m_openFileDialog;
    CString m_defaultExtension;
    CString m_initialName;
    DWORD m_flags;
    CString m_filter;
    bool m_hasFilter;
    CWnd* m_parent;
    std::vector<CString> m_pathNames;
};
