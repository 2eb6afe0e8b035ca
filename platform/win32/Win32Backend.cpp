/*
 * Connects the dialog layer to the system's windows through the native functions. Each Win32Dialog
 * owns one system window: calls from the CDialog go down to it, and the window's events come back
 * through DialogEvents as messages to the CDialog. A stack of the dialogs now running modally
 * supplies the owner for message boxes and file choosers, and the window to check for a waiting
 * close. Progress bars and list boxes get small views that pass each request to the system's
 * control.
 */
#include "Win32Backend.h"

#include "Dialog.h"
#include "FileDialog.h"
#include "ListBox.h"
#include "Menu.h"
#include "NativeWindows.h"
#include "ProgressCtrl.h"
#include "Resources.h"
#include "WindowBackend.h"
#include "WindowMessages.h"

#include <cstring>
#include <map>
#include <vector>

namespace {

// The characters a multiple selection may fill: the folder and every name, each with its NUL.
constexpr std::size_t kMultipleSelectionBuffer = 32768;

native::Icon NativeIcon(HICON icon)
{
    // Each of the program's icons becomes the system's once, for the program's life.
    static std::map<HICON, native::Icon> made;
    // A null icon stays null and takes no entry in the map.
    if (!icon)
        return nullptr;
    // The entry goes in as null and is filled only when new, so one search serves both lookup and
    // insertion. Should MakeIcon fail, the null stays and later calls return it.
    auto [entry, added] = made.emplace(icon, nullptr);
    if (added)
        entry->second = native::MakeIcon(icon->width, icon->height, icon->pixels);
    return entry->second;
}

class Win32Dialog;
// The dialogs inside RunModal, outermost first. A nested dialog returns before the one below it,
// so the last entry is the one on top.
std::vector<Win32Dialog*> g_shown;

// The system's progress bar receives every message the job sends the dialog's bar.
class NativeProgress final : public ProgressView {
public:
    NativeProgress(native::Window window, int id) : m_window(window), m_id(id) {}
    void OnProgressMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        native::SendToControl(m_window, m_id, message, wParam, lParam);
    }
    // Nothing to draw: the system's bar paints itself from the messages passed on above.
    void ShowProgress(int, int, int) override {}

private:
    native::Window m_window;
    int m_id;
};

// The system's list box holds the strings and the selection; the box only asks it.
class NativeListBox final : public ListBoxView {
public:
    NativeListBox(native::Window window, int id) : m_window(window), m_id(id) {}
    int AddString(const CString& text) override { return native::ListAddString(m_window, m_id, text.Str()); }
    int GetCount() const override { return native::ListCount(m_window, m_id); }
    int GetCurSel() const override { return native::ListSelection(m_window, m_id); }
    int SetCurSel(int index) override { return native::ListSelect(m_window, m_id, index); }
    CString GetText(int index) const override { return CString(native::ListText(m_window, m_id, index)); }
    void Enable(bool enable) override { native::EnableControl(m_window, m_id, enable); }
    bool IsEnabled() const override { return native::IsControlEnabled(m_window, m_id); }

private:
    native::Window m_window;
    int m_id;
};

class Win32Dialog final : public DialogPeer, public PaintSurface, private native::DialogEvents {
public:
    Win32Dialog(CDialog& dialog, const DialogTemplate& dialogTemplate) : m_dialog(dialog), m_template(dialogTemplate)
    {
        // Created in the body, when the members already have their values, because the window can
        // report events before this call returns. The owner is not known yet; CenterOver supplies
        // it.
        m_window = native::CreateDialogWindow(dialogTemplate.id, nullptr, this);
    }
    ~Win32Dialog() override
    {
        // The window is null when its creation failed.
        if (m_window)
            native::DestroyWindow(m_window);
    }
    // Creation can fail without an exception, so CreateDialogPeer asks this before it hands the
    // peer out.
    bool Exists() const { return m_window != nullptr; }
    native::Window Window() const { return m_window; }

    // Returns only after EndModal, which a message handled inside the loop brings about. The owner
    // disabled meanwhile is the one last given to CenterOver.
    void RunModal() override
    {
        AddSystemMenuEntries();
        // Cleared so that the same dialog can run again after an earlier EndModal.
        m_ended = false;
        g_shown.push_back(this);
        native::RunModalLoop(m_window, m_owner, m_ended);
        g_shown.pop_back();
    }
    void EndModal() override
    {
        // The flag must be set before the wake-up, so that the loop finds it true when it looks.
        m_ended = true;
        native::WakeModalLoop(m_window);
    }
    // Besides placing the window, this records the owner RunModal disables, so it has to come
    // before RunModal. A null owner centres the dialog on the screen and disables nothing.
    void CenterOver(DialogPeer* owner) override
    {
        m_owner = owner ? static_cast<Win32Dialog*>(owner)->m_window : nullptr;
        native::CenterOver(m_window, m_owner);
    }

    CString GetControlText(int id) const override { return CString(native::ControlText(m_window, id)); }
    void SetControlText(int id, const CString& text) override { native::SetControlText(m_window, id, text.Str()); }
    // Answers only for a control that the template lists with this id and the progress bar class;
    // for another id or class the result is null.
    ProgressView* GetProgressView(int id) override
    {
        for (std::size_t i = 0; i < m_template.controlCount; ++i) {
            const ControlTemplate& control = m_template.controls[i];
            if (control.id == id && std::strcmp(control.windowClass, kProgressClass) == 0) {
                // The view is made at the first request and reused after that. A std::map never
                // moves its elements, so the returned pointer stays good as long as this dialog.
                auto [entry, added] = m_progress.try_emplace(id, m_window, id);
                return &entry->second;
            }
        }
        return nullptr;
    }
    ListBoxView* GetListBoxView(int id) override
    {
        for (std::size_t i = 0; i < m_template.controlCount; ++i) {
            const ControlTemplate& control = m_template.controls[i];
            if (control.id == id && std::strcmp(control.windowClass, kListBoxClass) == 0) {
                // Kept like the progress views: one for each id, at a fixed address until the
                // dialog is destroyed.
                auto [entry, added] = m_lists.try_emplace(id, m_window, id);
                return &entry->second;
            }
        }
        return nullptr;
    }

    int GetFocusId() const override { return native::FocusId(m_window); }
    void SetFocusId(int id) override { native::SetFocusId(m_window, id); }

    void SetIcon(HICON icon, bool big) override { native::SetWindowIcon(m_window, NativeIcon(icon), big); }
    bool IsIconic() const override { return native::IsIconic(m_window); }
    void GetClientSize(int& width, int& height) const override { native::ClientSize(m_window, width, height); }
    PaintSurface& Surface() override { return *this; }
    // Empty because the system paints the dialog's background itself.
    void EraseBackground() override {}
    void DrawIcon(int x, int y, HICON icon) override { native::DrawIconAt(m_window, x, y, NativeIcon(icon)); }

    // The system shows its own menu and moves the window itself.
    UINT TrackMenu(const CMenu&, bool) override { return 0; }
    void BeginKeyboardMove() override {}

private:
    // The dialog layer's system menu begins with the entries the system's menu already has
    // (Move, a separator, Close); what the program appended to it goes to the system's.
    void AddSystemMenuEntries()
    {
        CMenu* menu = m_dialog.GetSystemMenu(FALSE);
        // The flag keeps a second RunModal from appending the same entries again.
        if (!menu || m_menuAdded)
            return;
        m_menuAdded = true;
        const std::vector<MenuItem>& items = menu->Items();
        // Items 0 to 2 are the system's own, so of five items only 3 and 4 are appended, in their
        // order.
        for (std::size_t i = 3; i < items.size(); ++i)
            native::AppendSystemMenu(m_window, items[i].flags, items[i].id, items[i].text.Str());
    }

    void Command(std::uintptr_t wParam, std::intptr_t lParam) override
    {
        m_dialog.SendMessage(WM_COMMAND, wParam, lParam);
    }
    // The dialog sees each system command first. True stops the system's handling, which for Close
    // would send WM_CLOSE and so ask the dialog a second time.
    bool SystemCommand(std::uintptr_t command, std::intptr_t lParam) override
    {
        m_dialog.SendMessage(WM_SYSCOMMAND, command, lParam);
        // Close went through the dialog's Cancel; the rest is also the system's to do.
        return (command & 0xFFF0) == SC_CLOSE;
    }
    void Close() override { m_dialog.SendMessage(WM_CLOSE); }
    // Help comes as its own message and not as a key press, so it is turned into the dialog
    // layer's key.
    void Help() override { m_dialog.HandleDialogKey(DialogKey::Help); }

    CDialog& m_dialog;
    // Held by reference and searched by the view lookups, so the template must outlive the peer.
    const DialogTemplate& m_template;
    native::Window m_window = nullptr;
    native::Window m_owner = nullptr;
    // RunModalLoop holds a reference to this flag while it runs, so the dialog may not be
    // destroyed before RunModal returns.
    bool m_ended = false;
    bool m_menuAdded = false;
    std::map<int, NativeProgress> m_progress;
    std::map<int, NativeListBox> m_lists;
};

// Null when no dialog is running; boxes and choosers then open without an owner.
native::Window TopWindow()
{
    return g_shown.empty() ? nullptr : g_shown.back()->Window();
}

} // namespace

int Win32Backend::ShowMessageBox(const CString& caption, const CString& text, UINT type)
{
    // The system disables the owner while the box is up, so the dialog on top takes no input until
    // it is answered.
    return native::ShowMessageBox(TopWindow(), caption.Str(), text.Str(), type);
}

std::unique_ptr<DialogPeer> Win32Backend::CreateDialogPeer(CDialog& dialog, const DialogTemplate& dialogTemplate)
{
    auto peer = std::make_unique<Win32Dialog>(dialog, dialogTemplate);
    // A peer without a window is dropped here, and the caller gets null in place of a dialog that
    // cannot be shown.
    if (!peer->Exists())
        return nullptr;
    return peer;
}

bool Win32Backend::RunFileChooser(const FileChooserRequest& request, std::vector<CString>& paths)
{
    native::OpenFileRequest open;
    // The cast relies on each owner being a peer made by this back end.
    open.owner = request.owner ? static_cast<Win32Dialog*>(request.owner)->Window() : TopWindow();
    for (const FileFilter& filter : request.filters) {
        // The patterns "*.A" and "*.B" become "*.A;*.B", the separator the system's filter
        // expects.
        std::string patterns;
        for (const std::string& pattern : filter.patterns)
            patterns += (patterns.empty() ? "" : ";") + pattern;
        open.filters.emplace_back(filter.name, patterns);
    }
    open.defaultExtension = request.defaultExtension.Str();
    open.initialName = request.initialName.Str();
    open.flags = request.flags;
    // Several names come in one buffer: room for many, each still held to the path buffer.
    open.buffer = (request.flags & OFN_ALLOWMULTISELECT) ? kMultipleSelectionBuffer : ChooserPathBuffer();
    std::vector<std::string> chosen;
    if (!native::ChooseFileToOpen(open, chosen))
        return false;
    // Reached only after a choice; on a cancel the caller's list is left as it was.
    paths.assign(chosen.begin(), chosen.end());
    return true;
}

void Win32Backend::BeginWaitCursor()
{
    native::BeginWaitCursor();
}

void Win32Backend::EndWaitCursor()
{
    native::EndWaitCursor();
}

bool Win32Backend::CloseRequestedWhileBusy()
{
    // The waiting message is only looked at, so the dialog still receives it when its loop runs
    // again. With no dialog shown the answer is false.
    native::Window top = TopWindow();
    return top && native::CloseWaiting(top);
}

PlatformBackend& AfxGetWindowBackend()
{
    // Built at the first call and shared by later ones.
    static Win32Backend backend;
    return backend;
}
