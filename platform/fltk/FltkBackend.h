// The window back end on FLTK 1.3: dialogs from templates, the layer's own message boxes
// and system menu, FLTK's file chooser in Portuguese, and the progress bar's repaints
// while a job runs on the dialog's thread.
#pragma once

#include "PlatformBackend.h"

#include <chrono>
#include <memory>
#include <vector>

class FltkDialog;
class Fl_Window;
union _XEvent;

class FltkBackend final : public PlatformBackend {
public:
    FltkBackend();

    int ShowMessageBox(const CString& caption, const CString& text, UINT type) override;
    std::unique_ptr<DialogPeer> CreateDialogPeer(CDialog& dialog, const DialogTemplate& dialogTemplate) override;
    bool RunFileChooser(const FileChooserRequest& request, std::vector<CString>& paths) override;
    // FLTK's chooser has no buffer of its own: the system's limits apply when the file is
    // opened, with the conversion's message.
    std::size_t ChooserPathBuffer() const override { return 0; }
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    bool CloseRequestedWhileBusy() override;
    // The cursor the dialogs show now: the wait cursor while a job runs, except while a
    // box over them waits for the user.
    void ShowDialogCursors(bool wait);
    bool WaitCursorShown() const { return m_waitDepth > 0; }

    // A dialog's handler runs between these; input that arrived while a job kept the
    // dialog busy is dropped when the outermost handler returns.
    void BeginHandler() { ++m_handlerDepth; }
    void EndHandler();
    // Shows the damaged widgets now, at most once per frame, without handling any input.
    void RepaintDuringJob();

    void DialogShown(FltkDialog* dialog) { m_dialogs.push_back(dialog); }
    void DialogHidden(FltkDialog* dialog);
    // The dialog on top, over which message boxes and choosers are centred.
    FltkDialog* TopDialog() const { return m_dialogs.empty() ? nullptr : m_dialogs.back(); }
    FltkDialog* DialogOf(Fl_Window* window) const;

    static FltkBackend& Instance();

    // How much larger than at 96 dots per inch windows are drawn; read once, at start.
    double Scale() const { return m_scale; }
    int Scaled(int pixels) const;

private:
    // A frame at 60 Hz: more repaints would only slow the job.
    static constexpr std::chrono::microseconds kRepaintInterval{16000};

    // The queue is looked at no more often: a job asks far more often than that.
    static constexpr std::chrono::microseconds kCloseCheckInterval{5000};

    static int DispatchEvent(int event, Fl_Window* window);
    void DiscardPendingInput();

    std::vector<FltkDialog*> m_dialogs;
    int m_handlerDepth = 0;
    bool m_repaintedDuringHandler = false;
    std::chrono::steady_clock::time_point m_lastRepaint{};
    int m_waitDepth = 0;
    double m_scale = 1;
    std::chrono::steady_clock::time_point m_lastCloseCheck{};
    // The close box's message, or the key (Esc, Alt+F4), that asked to close during a job;
    // kept as the X event, which the dialog handles once the job returns.
    std::unique_ptr<_XEvent> m_closeRequest;
};

// Whether a window manager that names the atom in _NET_SUPPORTED runs.
bool WindowManagerSupports(const char* atomName);
// Whether any window manager runs: it then moves the keyboard focus between windows.
bool WindowManagerRunning();
// Gives a shown window the keyboard where no window manager does it; with none, the
// server's focus follows the pointer and a box that opens elsewhere would get no keys.
void TakeKeyboardFocus(Fl_Window* window);
// How the window manager is to treat a window: the program's main window, or a box over it.
enum class WindowRole { Main, Dialog };
// Asks the window manager for a frame without minimise, maximise or sizing, and tells it
// the window's role.
void SetModalFrameHints(Fl_Window* window, WindowRole role);
// Centres a window of size w × h over another window, or over the screen's work area.
void CenterWindowPosition(int w, int h, Fl_Window* over, int& x, int& y);
