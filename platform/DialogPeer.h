// What a window back end provides for one dialog.
#pragma once

#include "CString.h"
#include "Icon.h"
#include "WinTypes.h"

class CMenu;
class ListBoxView;
class PaintSurface;
class ProgressView;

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
