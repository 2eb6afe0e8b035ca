// The seam between the program and whatever shows it: a window toolkit, or the headless
// back end that the tests use (the batch converter installs none and keeps the default
// below). Nothing above the platform layer knows which one is installed.
#pragma once

#include "CString.h"
#include "WinTypes.h"

#include <cstddef>
#include <memory>
#include <vector>

class CDialog;
class DialogPeer;
struct DialogTemplate;
struct FileChooserRequest;

class PlatformBackend {
public:
    virtual ~PlatformBackend() = default;

    // Shows a modal message box (type: MB_OK | MB_ICONEXCLAMATION, the only kind the
    // program shows) and returns the id of the button that closed it.
    virtual int ShowMessageBox(const CString& caption, const CString& text, UINT type) = 0;

    // Makes what shows a dialog built from a template, hidden until it runs modally;
    // nullptr when this back end shows no windows (DoModal then fails with -1).
    virtual std::unique_ptr<DialogPeer> CreateDialogPeer(CDialog& dialog, const DialogTemplate& dialogTemplate);

    // Lets the user pick a file name, or several where the request allows it
    // (OFN_ALLOWMULTISELECT): their full paths; false when the chooser was cancelled.
    virtual bool RunFileChooser(const FileChooserRequest& request, std::vector<CString>& paths);
    // Room for a chosen path in the system's chooser, its terminating character included; a
    // longer path fails the chooser like a cancel. 0: any path the system takes.
    virtual std::size_t ChooserPathBuffer() const;

    // The wait cursor over the program's windows from the first Begin to the last End.
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}

    // Whether the user, while a command keeps the dialog busy, asked to close it (its close
    // box, Esc, Alt+F4). The request is not lost: it takes effect as usual once the command
    // returns. Asked often by a long job, on the dialog's thread.
    virtual bool CloseRequestedWhileBusy() { return false; }
};

// Installs the back end used from now on; nullptr restores the default, which writes
// message boxes to the standard error stream.
void SetPlatformBackend(PlatformBackend* backend);
PlatformBackend& GetPlatformBackend();
