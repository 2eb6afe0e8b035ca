// The dialogs without a display: each dialog that opens is handed to the next driver a
// test queued, which presses buttons, types and reads the controls as a user would.
// File choosers, menus and message boxes are answered from queues.
#pragma once

#include "HeadlessBackend.h"

#include "../Dialog.h"
#include "../ListBox.h"
#include "../Menu.h"
#include "../WindowBackend.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

struct DialogTemplate;
class HeadlessDesktop;

struct PaintRecord {
    int erasures = 0;
    struct Icon {
        int x;
        int y;
        HICON icon;
    };
    std::vector<Icon> icons;
};

class HeadlessDialog final : public DialogPeer {
public:
    HeadlessDialog(HeadlessDesktop& desktop, CDialog& dialog, const DialogTemplate& dialogTemplate);
    ~HeadlessDialog() override;

    // What the user does.
    void Click(int id);
    // Types text at the end of an edit box, one change notification per character.
    void Type(int id, std::string_view text);
    // Deletes the last count characters, one change notification each.
    void Backspace(int id, int count = 1);
    void Key(DialogKey key);
    // The down (+1) or up (-1) arrow in list box id: the focus goes to it and the selection
    // moves to the next or previous string, notified when it changed.
    void ArrowKey(int id, int direction);
    // A double click on the string at index of list box id: selected, then notified.
    void DoubleClick(int id, int index);
    // Text dropped from another program on edit box id, or for 0 on the dialog's background
    // (its first edit box takes it), as a file manager (a list of URIs) or an editor sends it.
    void Drop(int id, std::string_view text, std::string_view localHostName = "estacao");
    void RightClickBackground();
    void CloseBox();
    void SetIconic(bool iconic) { m_iconic = iconic; }

    // What the user sees.
    CString Text(int id) const { return GetControlText(id); }
    // The texts of every control but icons, bars and lists, in template order; controls without
    // an id show their template's text.
    std::vector<CString> Texts() const;
    int Focus() const { return m_focus; }
    bool IsOpen() const { return m_running && !m_ended; }
    int TemplateId() const;
    CString Caption() const;
    const RecordingProgressView& Progress(int id) const;
    // The strings of list box id, in order, and the index of the one selected (LB_ERR: none).
    std::vector<CString> ListItems(int id) const;
    int ListSelection(int id) const;
    // Whether list box id takes the user's clicks and keys.
    bool ListEnabled(int id) const;
    HICON Icon(bool big) const { return big ? m_bigIcon : m_smallIcon; }
    CDialog& Dialog() { return m_dialog; }
    // Sends WM_PAINT and returns what the dialog drew.
    PaintRecord Paint();
    bool MovingByKeyboard() const { return m_moving; }

    // DialogPeer
    void RunModal() override;
    void EndModal() override { m_ended = true; }
    void CenterOver(DialogPeer* owner) override;
    CString GetControlText(int id) const override;
    void SetControlText(int id, const CString& text) override;
    ProgressView* GetProgressView(int id) override;
    ListBoxView* GetListBoxView(int id) override;
    int GetFocusId() const override { return m_focus; }
    void SetFocusId(int id) override { m_focus = id; }
    void SetIcon(HICON icon, bool big) override { (big ? m_bigIcon : m_smallIcon) = icon; }
    bool IsIconic() const override { return m_iconic; }
    void GetClientSize(int& width, int& height) const override;
    PaintSurface& Surface() override;
    UINT TrackMenu(const CMenu& menu, bool atPointer) override;
    void BeginKeyboardMove() override { m_moving = true; }

private:
    class RecordingSurface;
    class ListBox;
    bool IsEdit(int id) const;
    void NotifyChange(int id);
    void NotifyList(int id, UINT code);

    HeadlessDesktop& m_desktop;
    CDialog& m_dialog;
    const DialogTemplate& m_template;
    std::map<int, CString> m_texts;
    std::map<int, std::unique_ptr<RecordingProgressView>> m_progress;
    std::map<int, std::unique_ptr<ListBox>> m_lists;
    std::unique_ptr<RecordingSurface> m_surface;
    int m_focus = 0;
    bool m_running = false;
    bool m_ended = false;
    bool m_iconic = false;
    bool m_moving = false;
    int m_centeredOver = 0;
    HICON m_bigIcon = nullptr;
    HICON m_smallIcon = nullptr;
};

using DialogDriver = std::function<void(HeadlessDialog&)>;

struct DialogRecord {
    int templateId;
    CString caption;
    int centeredOverTemplate; // 0: over the screen
    bool endedByDriver;       // false: the driver left it open and the desktop cancelled it
};

struct MenuRecord {
    std::vector<MenuItem> items;
    bool atPointer;
};

class HeadlessDesktop : public HeadlessBackend {
public:
    // The next dialog to open runs driver; a dialog with no driver, or left open by its
    // driver, is cancelled.
    void QueueDialogDriver(DialogDriver driver);
    // The next file chooser returns path; nullopt cancels it.
    void QueueFileChoice(std::optional<CString> path);
    // The next file chooser returns these paths, as a multiple selection does.
    void QueueFileChoices(std::vector<CString> paths);
    // The user types name into the next chooser's name box, over the folder it opens in,
    // and presses Enter (several names in quotes, where the chooser takes several).
    void QueueTypedFileName(const CString& name);
    // The next popup menu returns command; 0 dismisses it. Unanswered menus are dismissed.
    void QueueMenuChoice(UINT command);

    std::vector<DialogRecord> Dialogs() const { return m_dialogs; }
    std::vector<FileChooserRequest> FileChoosers() const { return m_fileChoosers; }
    std::vector<MenuRecord> MenusShown() const { return m_menus; }

    // PlatformBackend
    std::unique_ptr<DialogPeer> CreateDialogPeer(CDialog& dialog, const DialogTemplate& dialogTemplate) override;
    bool RunFileChooser(const FileChooserRequest& request, std::vector<CString>& paths) override;

private:
    friend class HeadlessDialog;
    UINT NextMenuChoice(const CMenu& menu, bool atPointer);

    std::deque<DialogDriver> m_drivers;
    struct FileChoice {
        std::vector<CString> paths; // none: cancelled
        bool typed;
    };
    std::deque<FileChoice> m_fileChoices;
    std::deque<UINT> m_menuChoices;
    std::vector<DialogRecord> m_dialogs;
    std::vector<FileChooserRequest> m_fileChoosers;
    std::vector<MenuRecord> m_menus;
};
