// What a window back end provides for one dialog, and what the dialog layer asks of it.
// The dialog logic (routing, data exchange, keyboard rules) lives above this seam; the
// back end only shows controls and reports what the user did.
#pragma once

#include "CString.h"
#include "Icon.h"
#include "WinTypes.h"

#include <string>
#include <vector>

class CMenu;
class ListBoxView;
class ProgressView;

// Where WM_PAINT handling draws.
class PaintSurface {
public:
    virtual ~PaintSurface() = default;
    virtual void EraseBackground() = 0;
    virtual void DrawIcon(int x, int y, HICON icon) = 0;
};

class DialogPeer {
public:
    virtual ~DialogPeer() = default;

    // Shows the dialog and processes its input until EndModal.
    virtual void RunModal() = 0;
    virtual void EndModal() = 0;
    // Places the dialog centred over another dialog, or over the screen for nullptr.
    virtual void CenterOver(DialogPeer* owner) = 0;

    virtual CString GetControlText(int id) const = 0;
    // Changing an edit box's text reports EN_CHANGE to the dialog, as a user's edit does.
    virtual void SetControlText(int id, const CString& text) = 0;
    // What shows the progress bar with id; nullptr when id is no progress bar.
    virtual ProgressView* GetProgressView(int id) = 0;
    // What holds the list box with id; nullptr when id is no list box.
    virtual ListBoxView* GetListBoxView(int id) = 0;

    // The id of the control with the keyboard focus, 0 when none has it.
    virtual int GetFocusId() const = 0;
    virtual void SetFocusId(int id) = 0;

    virtual void SetIcon(HICON icon, bool big) = 0;
    virtual bool IsIconic() const = 0;
    virtual void GetClientSize(int& width, int& height) const = 0;
    virtual PaintSurface& Surface() = 0;

    // Pops the menu up (at the mouse pointer, or under the caption) and returns the
    // chosen command, 0 when dismissed.
    virtual UINT TrackMenu(const CMenu& menu, bool atPointer) = 0;
    // The system menu's Move: the window manager's own move (mouse and arrow keys) where it
    // offers one, else the arrow keys move the window until Enter or Esc.
    virtual void BeginKeyboardMove() = 0;
};

// Keys with a meaning for every dialog, whatever control has the focus.
enum class DialogKey {
    Tab,
    ShiftTab,
    Enter,
    Escape,
    Help,       // F1 without Shift, Ctrl or Alt
    SystemMenu, // Alt+Space, Shift+F10, the Menu key
    AltF4,
};

struct FileFilter {
    std::string name;
    std::vector<std::string> patterns; // "*.TIF"; matched without regard to case
};

struct FileChooserRequest {
    bool openFileDialog = true;
    CString title;
    std::vector<FileFilter> filters;
    CString defaultExtension;
    CString initialName;
    CString initialFolder; // a full path
    // The OFN_ flags, as the Windows chooser takes them. The FLTK chooser has nothing they
    // change: it shows no read-only box (OFN_HIDEREADONLY), and only a save chooser asks
    // before a file is replaced (OFN_OVERWRITEPROMPT), as on Windows.
    DWORD flags = 0;
    DialogPeer* owner = nullptr;
};
