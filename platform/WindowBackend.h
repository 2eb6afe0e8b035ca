// What a window back end provides for one dialog, and what the dialog layer asks of it.
// The dialog logic (routing, data exchange, keyboard rules) lives above this seam; the
// back end only shows controls and reports what the user did.
#pragma once

#include "CString.h"
#include "DialogPeer.h"
#include "Icon.h"
#include "PaintSurface.h"
#include "WinTypes.h"

#include <string>
#include <vector>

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
