/*
 * Simulates dialogs, file choosers and popup menus in memory. A dialog keeps its controls in maps
 * by id, and simulated input to edit and list boxes changes the stored state before it sends the
 * notification, so that handlers read the new value. RunModal hands the dialog to a queued driver
 * and then cancels it if it is still open, so no real user is waited for. Answers leave the
 * desktop's queues in the order they were queued, so they must be there before the dialog, chooser
 * or menu asks. What was shown stays in records that can be read afterwards.
 */
#include "HeadlessDesktop.h"

#include "../DialogUnits.h"
#include "../DroppedText.h"
#include "../FileDialog.h"
#include "../MessageBox.h"
#include "../Resources.h"
#include "WindowStyles.h"

#include <algorithm>
#include <cstring>

class HeadlessDialog::RecordingSurface final : public PaintSurface {
public:
    void EraseBackground() override { ++record.erasures; }
    void DrawIcon(int x, int y, HICON icon) override { record.icons.push_back({x, y, icon}); }
    PaintRecord record;
};

// The strings and the selection, as the system's single-selection list box keeps them.
class HeadlessDialog::ListBox final : public ListBoxView {
public:
    explicit ListBox(bool notify) : notify(notify) {}
    int AddString(const CString& text) override
    {
        items.push_back(text);
        return static_cast<int>(items.size()) - 1;
    }
    int GetCount() const override { return static_cast<int>(items.size()); }
    int GetCurSel() const override { return selection; }
    int SetCurSel(int index) override
    {
        // A bad index leaves the selection as it was, whereas -1 clears it. Both return LB_ERR, so
        // the result alone does not tell them apart.
        if (index < -1 || index >= GetCount())
            return LB_ERR;
        selection = index < 0 ? LB_ERR : index;
        return index < 0 ? LB_ERR : index;
    }
    // The index is not checked: the caller must pass one from 0 to GetCount() - 1.
    CString GetText(int index) const override { return items[static_cast<std::size_t>(index)]; }
    void Enable(bool enable) override { enabled = enable; }
    bool IsEnabled() const override { return enabled; }

    std::vector<CString> items;
    bool enabled = true;
    int selection = LB_ERR;
    bool notify;
};

// The desktop, dialog and template are held by reference, so all three must outlive this object.
HeadlessDialog::HeadlessDialog(HeadlessDesktop& desktop, CDialog& dialog, const DialogTemplate& dialogTemplate)
    : m_desktop(desktop), m_dialog(dialog), m_template(dialogTemplate), m_surface(std::make_unique<RecordingSurface>())
{
    // The window class decides which map holds a control's state; a control of another class gets
    // no entry. Controls that share an id share one entry, and the last in the template sets it.
    for (std::size_t i = 0; i < m_template.controlCount; ++i) {
        const ControlTemplate& control = m_template.controls[i];
        if (std::strcmp(control.windowClass, kProgressClass) == 0)
            m_progress[control.id] = std::make_unique<RecordingProgressView>();
        else if (std::strcmp(control.windowClass, kListBoxClass) == 0)
            m_lists[control.id] = std::make_unique<ListBox>((control.style & LBS_NOTIFY) != 0);
        else if (std::strcmp(control.windowClass, kEditClass) == 0 ||
                 std::strcmp(control.windowClass, kStaticClass) == 0 ||
                 std::strcmp(control.windowClass, kButtonClass) == 0)
            m_texts[control.id] = control.text ? control.text : "";
    }
}

HeadlessDialog::~HeadlessDialog() = default;

int HeadlessDialog::TemplateId() const
{
    return m_template.id;
}

CString HeadlessDialog::Caption() const
{
    return m_template.caption ? m_template.caption : "";
}

// The first control with the id decides; an unknown id is not an edit box.
bool HeadlessDialog::IsEdit(int id) const
{
    for (std::size_t i = 0; i < m_template.controlCount; ++i)
        if (m_template.controls[i].id == id)
            return std::strcmp(m_template.controls[i].windowClass, kEditClass) == 0;
    return false;
}

void HeadlessDialog::NotifyChange(int id)
{
    m_dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), 0);
}

void HeadlessDialog::Click(int id)
{
    if (!IsOpen())
        return;
    // The focus moves before the command is sent, so a handler that asks for it finds the clicked
    // control.
    m_focus = id;
    m_dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

void HeadlessDialog::Type(int id, std::string_view text)
{
    if (!IsOpen() || !IsEdit(id))
        return;
    m_focus = id;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so they stay with the byte before
        // them. "é" is the two bytes C3 A9 and is added in one step, with one notification.
        while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80)
            ++length;
        m_texts[id] += CString(text.substr(i, length));
        i += length;
        NotifyChange(id);
    }
}

void HeadlessDialog::Backspace(int id, int count)
{
    if (!IsOpen() || !IsEdit(id))
        return;
    m_focus = id;
    // The text is read afresh on each pass, so whatever a change handler put in the box is what
    // the next deletion works on. The loop stops early once the box is empty.
    for (int n = 0; n < count && !m_texts[id].IsEmpty(); ++n) {
        std::string text = m_texts[id].Str();
        std::size_t end = text.size() - 1;
        // Steps back over continuation bytes to the character's first byte, so that no partial
        // UTF-8 character is left behind.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        text.erase(end);
        m_texts[id] = CString(text);
        NotifyChange(id);
    }
}

void HeadlessDialog::Key(DialogKey key)
{
    if (IsOpen())
        m_dialog.HandleDialogKey(key);
}

// The id must be that of an existing list box, as both callers check first: the map's [] would add
// a null pointer for an unknown one. Lists made without LBS_NOTIFY stay silent.
void HeadlessDialog::NotifyList(int id, UINT code)
{
    if (m_lists[id]->notify)
        m_dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), 0);
}

void HeadlessDialog::ArrowKey(int id, int direction)
{
    auto found = m_lists.find(id);
    if (!IsOpen() || found == m_lists.end() || !found->second->enabled)
        return;
    m_focus = id;
    ListBox& list = *found->second;
    if (list.items.empty())
        return;
    // From no selection, either arrow selects the first string.
    int next = list.selection == LB_ERR ? 0 : list.selection + direction;
    // At either end the clamp gives back the current index, so nothing is sent: up from 0 gives
    // -1, then 0 again.
    next = std::clamp(next, 0, list.GetCount() - 1);
    if (next == list.selection)
        return;
    list.selection = next;
    NotifyList(id, LBN_SELCHANGE);
}

void HeadlessDialog::DoubleClick(int id, int index)
{
    auto found = m_lists.find(id);
    if (!IsOpen() || found == m_lists.end() || !found->second->enabled || index < 0 ||
        index >= found->second->GetCount())
        return;
    m_focus = id;
    // A double click on an unselected string first reports the new selection, as its first click
    // would; on the selected one, only the double click is reported.
    if (found->second->selection != index) {
        found->second->selection = index;
        NotifyList(id, LBN_SELCHANGE);
    }
    // The handler of the selection change may have ended the dialog, and a closed one must get no
    // double click.
    if (IsOpen())
        NotifyList(id, LBN_DBLCLK);
}

void HeadlessDialog::Drop(int id, std::string_view text, std::string_view localHostName)
{
    if (!IsOpen())
        return;
    // The loop stops at the first edit box with a nonzero id. Without one, id stays 0 and the
    // check below decides.
    if (id == 0)
        for (std::size_t i = 0; i < m_template.controlCount && id == 0; ++i)
            if (std::strcmp(m_template.controls[i].windowClass, kEditClass) == 0)
                id = m_template.controls[i].id;
    if (!IsEdit(id))
        return;
    std::optional<std::string> boxText = DroppedBoxText(text, localHostName);
    // The dropped text replaces the whole content of the box and sends a single change
    // notification, unlike typing, which appends.
    if (boxText)
        SetControlText(id, CString(*boxText));
}

std::vector<CString> HeadlessDialog::ListItems(int id) const
{
    auto found = m_lists.find(id);
    return found == m_lists.end() ? std::vector<CString>() : found->second->items;
}

bool HeadlessDialog::ListEnabled(int id) const
{
    auto found = m_lists.find(id);
    return found != m_lists.end() && found->second->enabled;
}

int HeadlessDialog::ListSelection(int id) const
{
    auto found = m_lists.find(id);
    return found == m_lists.end() ? LB_ERR : found->second->selection;
}

void HeadlessDialog::RightClickBackground()
{
    if (IsOpen())
        m_dialog.ShowSystemMenu(true);
}

void HeadlessDialog::CloseBox()
{
    if (IsOpen())
        m_dialog.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
}

const RecordingProgressView& HeadlessDialog::Progress(int id) const
{
    // Static, because a reference is returned: an unknown id gets this shared record with no
    // messages, which outlives the call.
    static const RecordingProgressView none;
    auto found = m_progress.find(id);
    return found == m_progress.end() ? none : *found->second;
}

PaintRecord HeadlessDialog::Paint()
{
    // Starts from an empty record, so the result holds this paint alone and not earlier ones.
    m_surface->record = {};
    m_dialog.SendMessage(WM_PAINT);
    return m_surface->record;
}

// Runs the dialog to its end within this call. It counts as open from here until it is ended, and
// the simulated input methods do nothing outside that time.
void HeadlessDialog::RunModal()
{
    m_running = true;
    bool driven = false;
    if (!m_desktop.m_drivers.empty()) {
        // The driver leaves the queue before it runs, so a second dialog opened by its actions
        // takes the next driver and not this one again.
        DialogDriver driver = std::move(m_desktop.m_drivers.front());
        m_desktop.m_drivers.pop_front();
        driven = true;
        driver(*this);
    }
    // Noted before the cancel below, which may also set m_ended and would make a cancelled dialog
    // look ended by its driver.
    bool endedByDriver = driven && m_ended;
    if (!m_ended)
        m_dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    // Closes the dialog even if its cancel handler did not end it.
    m_ended = true;
    // Added on closing, so a dialog opened from within another is recorded before the outer one.
    m_desktop.m_dialogs.push_back({m_template.id, Caption(), m_centeredOver, endedByDriver});
    m_running = false;
}

void HeadlessDialog::CenterOver(DialogPeer* owner)
{
    // The cast gives null for no owner and for a peer of another kind; both are recorded as 0.
    auto* ownerDialog = dynamic_cast<HeadlessDialog*>(owner);
    m_centeredOver = ownerDialog ? ownerDialog->TemplateId() : 0;
}

std::vector<CString> HeadlessDialog::Texts() const
{
    std::vector<CString> texts;
    for (std::size_t i = 0; i < m_template.controlCount; ++i) {
        const ControlTemplate& control = m_template.controls[i];
        if (control.iconId != 0 || std::strcmp(control.windowClass, kProgressClass) == 0 ||
            std::strcmp(control.windowClass, kListBoxClass) == 0)
            continue;
        // Controls with id -1 share one entry in m_texts, so their own texts can only come from
        // the template.
        if (control.id == -1)
            texts.emplace_back(control.text ? control.text : "");
        else
            texts.push_back(GetControlText(control.id));
    }
    return texts;
}

CString HeadlessDialog::GetControlText(int id) const
{
    auto found = m_texts.find(id);
    return found == m_texts.end() ? CString() : found->second;
}

void HeadlessDialog::SetControlText(int id, const CString& text)
{
    auto found = m_texts.find(id);
    if (found == m_texts.end())
        return;
    // Stored before the notification, so the handler reads the new text. Edit boxes notify even
    // when the text is unchanged; labels and buttons never do, and an id without a text entry is
    // ignored.
    found->second = text;
    if (IsEdit(id))
        NotifyChange(id);
}

ProgressView* HeadlessDialog::GetProgressView(int id)
{
    auto found = m_progress.find(id);
    return found == m_progress.end() ? nullptr : found->second.get();
}

ListBoxView* HeadlessDialog::GetListBoxView(int id)
{
    auto found = m_lists.find(id);
    return found == m_lists.end() ? nullptr : found->second.get();
}

void HeadlessDialog::GetClientSize(int& width, int& height) const
{
    width = kStandardBaseUnits.ToPixelsX(m_template.cx);
    height = kStandardBaseUnits.ToPixelsY(m_template.cy);
}

PaintSurface& HeadlessDialog::Surface()
{
    return *m_surface;
}

UINT HeadlessDialog::TrackMenu(const CMenu& menu, bool atPointer)
{
    return m_desktop.NextMenuChoice(menu, atPointer);
}

void HeadlessDesktop::QueueDialogDriver(DialogDriver driver)
{
    m_drivers.push_back(std::move(driver));
}

void HeadlessDesktop::QueueFileChoice(std::optional<CString> path)
{
    // A cancelled choice is queued as an empty list of paths, which RunFileChooser reads as a
    // cancel. An empty list given to QueueFileChoices therefore cancels too.
    m_fileChoices.push_back({path ? std::vector<CString>{*path} : std::vector<CString>(), false});
}

void HeadlessDesktop::QueueFileChoices(std::vector<CString> paths)
{
    m_fileChoices.push_back({std::move(paths), false});
}

void HeadlessDesktop::QueueTypedFileName(const CString& name)
{
    m_fileChoices.push_back({{name}, true});
}

void HeadlessDesktop::QueueMenuChoice(UINT command)
{
    m_menuChoices.push_back(command);
}

std::unique_ptr<DialogPeer> HeadlessDesktop::CreateDialogPeer(CDialog& dialog, const DialogTemplate& dialogTemplate)
{
    return std::make_unique<HeadlessDialog>(*this, dialog, dialogTemplate);
}

bool HeadlessDesktop::RunFileChooser(const FileChooserRequest& request, std::vector<CString>& paths)
{
    // The request is recorded before any answer is looked for, so cancelled choosers show up in
    // the records as well.
    m_fileChoosers.push_back(request);
    if (m_fileChoices.empty())
        return false;
    FileChoice choice = std::move(m_fileChoices.front());
    m_fileChoices.pop_front();
    // The cancel has used up its place in the queue, but the caller's paths are left untouched.
    if (choice.paths.empty())
        return false;
    paths.clear();
    const bool multiple = (request.flags & OFN_ALLOWMULTISELECT) != 0;
    for (const CString& path : choice.paths) {
        // Queued paths are returned as they are. Typed names are first resolved against the folder
        // the chooser opens in, and one typed text can give several paths when the request allows
        // a multiple selection.
        if (!choice.typed)
            paths.push_back(path);
        else if (multiple)
            for (const CString& resolved : ResolveTypedFileNames(request.initialFolder, path))
                paths.push_back(resolved);
        else
            paths.push_back(ResolveTypedFileName(request.initialFolder, path));
    }
    return true;
}

UINT HeadlessDesktop::NextMenuChoice(const CMenu& menu, bool atPointer)
{
    // The items are recorded as they stand when the menu opens, even if it is then dismissed.
    m_menus.push_back({menu.Items(), atPointer});
    if (m_menuChoices.empty())
        return 0;
    UINT choice = m_menuChoices.front();
    m_menuChoices.pop_front();
    return choice;
}
