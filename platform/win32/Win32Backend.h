// The window back end on Windows itself: the dialogs are the system's, made from the
// templates the resource compiler put into the executable, with the system's controls,
// keyboard handling, system menu, message boxes and file chooser.
#pragma once

#include "PlatformBackend.h"

class Win32Backend final : public PlatformBackend {
public:
    int ShowMessageBox(const CString& caption, const CString& text, UINT type) override;
    std::unique_ptr<DialogPeer> CreateDialogPeer(CDialog& dialog, const DialogTemplate& dialogTemplate) override;
    bool RunFileChooser(const FileChooserRequest& request, std::vector<CString>& paths) override;
    // The chooser's own buffer: MAX_PATH characters, the terminating one included.
    std::size_t ChooserPathBuffer() const override { return 260; }
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    bool CloseRequestedWhileBusy() override;
};
