/*
 * Turns a dialog template into an FLTK window with widgets and carries events between them and the
 * CDialog behind them. The constructor scales the template's units, builds the widgets and records
 * each with its id in one table, which the lookups by id, widget and focus then search. CenterOver
 * settles whether there is an owner, and RunModal reads that to choose the window's role before it
 * loops until the dialog ends. Clicks, edits, dialog keys and close requests reach the CDialog
 * through RunHandler, so the back end can drop input that piled up during a job. Painting goes the
 * other way: the window draws its widgets, then WM_PAINT draws through a surface that works only
 * for that moment.
 */
#include "FltkDialog.h"

#include "DroppedText.h"
#include "FltkBackend.h"
#include "FltkControls.h"

#include "Dialog.h"
#include "Menu.h"
#include "MessageBox.h"
#include "Resources.h"
#include "WinApp.h"
#include "WindowMessages.h"
#include "WindowStyles.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace {

// Points to pixels at the 96 dots per inch the templates were laid out for.
int PixelSizeOfPoints(int points)
{
    // Adding 36, half of 72, rounds to the nearest pixel: 8 points give (768 + 36) / 72 = 11.
    return (points * 96 + 36) / 72;
}

int Scaled(int pixels, double scale)
{
    return static_cast<int>(std::lround(pixels * scale));
}

// Measured at 96 dots per inch and scaled: the layout grows by the screen's scale exactly,
// whatever the font's hinting makes of its larger size.
DialogBaseUnits MeasureBaseUnits(int fontSize, double scale)
{
    // fl_width and fl_height measure the current font, so it has to be set first.
    fl_font(FL_HELVETICA, fontSize);
    double width = fl_width("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    DialogBaseUnits units = DialogBaseUnits::FromFont(static_cast<int>(width + 0.5), fl_height());
    return {Scaled(units.x, scale), Scaled(units.y, scale)};
}

int TemplateFontPixels(const DialogTemplate& dialogTemplate)
{
    // A template without a font size gets 8 points, which is 11 pixels before scaling.
    return PixelSizeOfPoints(dialogTemplate.fontPointSize > 0 ? dialogTemplate.fontPointSize : 8);
}

bool IsClass(const ControlTemplate& control, const char* windowClass)
{
    // A control without a class matches none, and BuildControls then makes it a static text.
    return control.windowClass && std::strcmp(control.windowClass, windowClass) == 0;
}

// "Alt+F4" and the like, as FLTK names a shortcut.
int ParseShortcut(const std::string& text)
{
    int shortcut = 0;
    std::string rest = text;
    // Strips the modifiers in whatever order they come: "Ctrl+Shift+F4" gives FL_CTRL | FL_SHIFT |
    // (FL_F + 4).
    for (;;) {
        if (rest.rfind("Alt+", 0) == 0) {
            shortcut |= FL_ALT;
            rest.erase(0, 4);
        } else if (rest.rfind("Ctrl+", 0) == 0) {
            shortcut |= FL_CTRL;
            rest.erase(0, 5);
        } else if (rest.rfind("Shift+", 0) == 0) {
            shortcut |= FL_SHIFT;
            rest.erase(0, 6);
        } else {
            break;
        }
    }
    if (rest.size() >= 2 && rest[0] == 'F')
        return shortcut | (FL_F + std::atoi(rest.c_str() + 1));
    if (rest.size() == 1)
        return shortcut | static_cast<unsigned char>(rest[0]);
    // A key name that is neither F with a number nor a single character gives no shortcut, even if
    // modifiers came before it.
    return 0;
}

} // namespace

std::string LabelText(const char* text)
{
    // FLTK takes '@' in a label as the start of a symbol and shows a doubled one as a plain '@':
    // "a@b" becomes "a@@b". An '&' passes through, to mark the access key.
    std::string label;
    for (const char* p = text ? text : ""; *p; ++p) {
        label += *p;
        if (*p == '@')
            label += '@';
    }
    return label;
}

// Gives null for a missing or empty icon, so callers test the result before they use it.
std::unique_ptr<Fl_RGB_Image> MakeIconImage(HICON icon, int scale)
{
    if (!icon || icon->width <= 0 || icon->height <= 0)
        return nullptr;
    if (scale > 1) {
        // Each pixel as a square of scale × scale: the icon's own grid, as sharp as drawn.
        std::unique_ptr<Fl_RGB_Image> image = MakeIconImage(icon, 1);
        // copy() returns a new image that the caller owns; the unscaled one is freed on return.
        return std::unique_ptr<Fl_RGB_Image>(
            static_cast<Fl_RGB_Image*>(image->copy(icon->width * scale, icon->height * scale)));
    }
    // Four bytes a pixel. The loop runs over icon->pixels, so that list has to hold width × height
    // entries.
    auto* data = new uchar[static_cast<std::size_t>(icon->width) * icon->height * 4];
    for (std::size_t i = 0; i < icon->pixels.size(); ++i) {
        std::uint32_t argb = icon->pixels[i];
        // From ARGB in one integer to the byte order R, G, B, A that FLTK reads: 0x80FF4020
        // becomes FF 40 20 80.
        data[i * 4 + 0] = static_cast<uchar>(argb >> 16);
        data[i * 4 + 1] = static_cast<uchar>(argb >> 8);
        data[i * 4 + 2] = static_cast<uchar>(argb);
        data[i * 4 + 3] = static_cast<uchar>(argb >> 24);
    }
    auto image = std::make_unique<Fl_RGB_Image>(data, icon->width, icon->height, 4);
    // Hands the array over to the image, which deletes it with itself.
    image->alloc_array = 1;
    return image;
}

// The surface that the CDialog paints on. FLTK allows drawing only while a window draws, so calls
// made while the flag is off do nothing; Painted() turns it on around WM_PAINT.
class FltkDialog::PaintTarget final : public PaintSurface {
public:
    explicit PaintTarget(FltkDialog& dialog) : m_dialog(dialog) {}
    void EraseBackground() override
    {
        if (!drawing)
            return;
        fl_color(m_dialog.Window()->color());
        fl_rectf(0, 0, m_dialog.Window()->w(), m_dialog.Window()->h());
    }
    void DrawIcon(int x, int y, HICON icon) override
    {
        if (!drawing)
            return;
        if (std::unique_ptr<Fl_RGB_Image> image = MakeIconImage(icon, m_dialog.IconScale()))
            image->draw(x, y);
    }
    bool drawing = false;

private:
    FltkDialog& m_dialog;
};

// The dialog's top-level window. It looks at events before and after FLTK's group does, to pick
// out those that belong to the dialog's background or to a keyboard move.
class FltkDialog::DialogWindow final : public Fl_Double_Window {
public:
    DialogWindow(FltkDialog& dialog, int w, int h) : Fl_Double_Window(w, h), m_dialog(dialog) {}

    int handle(int event) override
    {
        // The click that ends a move is used up here, so it presses no control under the pointer.
        if (event == FL_PUSH && m_dialog.EndKeyboardMoveOnClick())
            return 1;
        // A drop on the dialog's background (an edit box takes its own): the group would
        // hand it to the focused control. The text that arrives next is the drop's.
        if (event == FL_DND_RELEASE && Fl::belowmouse() == this && m_dialog.DropTargetId() != 0) {
            m_dropArriving = true;
            return 1;
        }
        if (event == FL_PASTE && m_dropArriving) {
            m_dropArriving = false;
            // The id 0 stands for the background; DropText then picks the edit box itself.
            m_dialog.DropText(0, std::string_view(Fl::event_text(), Fl::event_length()));
            return 1;
        }
        // Any of these means the announced text is not coming, as in EditBox::handle.
        if (event == FL_DND_ENTER || event == FL_DND_LEAVE || event == FL_PUSH || event == FL_KEYBOARD)
            m_dropArriving = false;
        int handled = Fl_Double_Window::handle(event);
        // A dialog without an edit box (the About box) takes no drops.
        if ((event == FL_DND_ENTER || event == FL_DND_DRAG) && !handled)
            return m_dialog.DropTargetId() != 0 ? 1 : 0;
        // A right click that no control took is on the dialog's background.
        if (event == FL_PUSH && Fl::event_button() == FL_RIGHT_MOUSE && !handled) {
            m_dialog.BackgroundRightClick();
            return 1;
        }
        return handled;
    }

    void draw() override
    {
        Fl_Double_Window::draw();
        // Comes after the widgets are drawn, so what WM_PAINT draws lands on top of them.
        m_dialog.Painted();
    }

private:
    FltkDialog& m_dialog;
    bool m_dropArriving = false;
};

// The layout units and the font are scaled separately, both from the size at 96 dots per inch: at
// a scale of 1.5, 8 points are 11 pixels and the widgets' font is 17.
FltkDialog::FltkDialog(FltkBackend& backend, CDialog& dialog, const DialogTemplate& dialogTemplate)
    : m_backend(backend), m_dialog(dialog), m_template(dialogTemplate),
      m_fontSize(Scaled(TemplateFontPixels(dialogTemplate), backend.Scale())),
      m_units(MeasureBaseUnits(TemplateFontPixels(dialogTemplate), backend.Scale())),
      m_surface(std::make_unique<PaintTarget>(*this))
{
    m_window =
        std::make_unique<DialogWindow>(*this, m_units.ToPixelsX(m_template.cx), m_units.ToPixelsY(m_template.cy));
    m_window->copy_label(m_template.caption ? m_template.caption : "");
    m_window->xclass(AfxGetApp() ? AfxGetApp()->m_pszExeName : "Pardovex");
    // FLTK's default callback would hide the window; with this one the close box only asks the
    // CDialog.
    m_window->callback([](Fl_Widget*, void* self) { static_cast<FltkDialog*>(self)->CloseBox(); }, this);
    BuildControls();
    m_window->end();
    // A modal frame: the size is the template's.
    m_window->size_range(m_window->w(), m_window->h(), m_window->w(), m_window->h());
}

FltkDialog::~FltkDialog()
{
    if (m_window->shown())
        m_window->hide();
    // The back end keeps plain pointers to its dialogs, so this one has to leave the list before
    // it is gone. After RunModal it has already left, and the call changes nothing.
    m_backend.DialogHidden(this);
}

Fl_Window* FltkDialog::Window() const
{
    return m_window.get();
}

int FltkDialog::IconScale() const
{
    // Whole steps only, going up a little before the next one: 1.5 gives 1, 1.75 gives 2, and a
    // scale below 1 still gives 1.
    return std::max(1, static_cast<int>(std::floor(m_backend.Scale() + 0.25)));
}

void FltkDialog::BuildControls()
{
    // Widgets created between begin() and end() become children of the window, which deletes them;
    // the pointers kept elsewhere in the dialog own nothing.
    m_window->begin();
    for (std::size_t i = 0; i < m_template.controlCount; ++i) {
        const ControlTemplate& control = m_template.controls[i];
        int x = m_units.ToPixelsX(control.x);
        int y = m_units.ToPixelsY(control.y);
        int w = m_units.ToPixelsX(control.cx);
        int h = m_units.ToPixelsY(control.cy);
        std::string text = LabelText(control.text);
        Fl_Widget* widget = nullptr;
        bool edit = false;

        // Group boxes and push buttons share a window class, so the style has to be tested before
        // the plain button case.
        if (IsClass(control, kButtonClass) && (control.style & BS_TYPEMASK) == BS_GROUPBOX) {
            widget = new GroupBox(x, y, w, h, m_units.x);
        } else if (IsClass(control, kButtonClass)) {
            auto* button = new PushButton(*this, control.id, x, y, w, h);
            button->callback(
                [](Fl_Widget* source, void* self) {
                    auto* dialog = static_cast<FltkDialog*>(self);
                    dialog->Notify(dialog->IdOf(source), BN_CLICKED);
                },
                this);
            widget = button;
        } else if (IsClass(control, kEditClass)) {
            auto* input = new EditBox(*this, x, y, w, h);
            input->textfont(FL_HELVETICA);
            input->textsize(m_fontSize);
            input->when(FL_WHEN_CHANGED);
            // Takes the template's text as it is, since an input's value has no '@' symbols to
            // escape. Setting it runs no callback, so the first text sends no EN_CHANGE.
            input->value(control.text ? control.text : "");
            input->callback(
                [](Fl_Widget* source, void* self) {
                    auto* dialog = static_cast<FltkDialog*>(self);
                    dialog->Notify(dialog->IdOf(source), EN_CHANGE);
                },
                this);
            // A label left on an input would be drawn beside the box.
            text.clear();
            widget = input;
            edit = true;
        } else if (IsClass(control, kProgressClass)) {
            auto* bar = new ProgressBar(m_backend, x, y, w, h);
            bar->box((control.style & WS_BORDER) ? FL_THIN_DOWN_BOX : FL_FLAT_BOX);
            bar->color(FL_BACKGROUND_COLOR);
            bar->selection_color(fl_rgb_color(0, 0, 128));
            bar->minimum(0);
            bar->maximum(100);
            bar->value(0);
            // The control's text is no caption: the bar shows none.
            text.clear();
            m_progressViews[control.id] = bar;
            widget = bar;
        } else if (IsClass(control, kListBoxClass)) {
            auto* list = new ListBox(*this, x, y, w, h, (control.style & LBS_NOTIFY) != 0);
            list->box((control.style & WS_BORDER) ? FL_DOWN_BOX : FL_FLAT_BOX);
            list->textfont(FL_HELVETICA);
            list->textsize(m_fontSize);
            // The system's scroll bar is 17 pixels wide at 96 dots per inch.
            list->scrollbar_size(m_backend.Scaled(17));
            list->has_scrollbar((control.style & WS_VSCROLL) ? Fl_Browser_::VERTICAL : 0);
            text.clear();
            m_listViews[control.id] = list;
            widget = list;
        } else if (IsClass(control, kStaticClass) && (control.style & SS_TYPEMASK) == SS_ICON) {
            auto* box = new IconBox(x, y, w, h);
            if (std::unique_ptr<Fl_RGB_Image> image = MakeIconImage(AfxLoadIconResource(control.iconId), IconScale())) {
                box->image(image.get());
                // The widget keeps only a pointer to its image, so the dialog holds the image as
                // long as it may be drawn.
                m_images.push_back(std::move(image));
            }
            text.clear();
            widget = box;
        } else {
            // The last case also takes in control classes that no test above recognised.
            auto* box = new StaticText(x, y, w, h, !(control.style & SS_NOPREFIX));
            DWORD kind = control.style & SS_TYPEMASK;
            Fl_Align horizontal = kind == SS_CENTER  ? FL_ALIGN_CENTER
                                  : kind == SS_RIGHT ? FL_ALIGN_RIGHT
                                                     : FL_ALIGN_LEFT;
            // FL_ALIGN_CENTER is 0, so with FL_ALIGN_TOP it centres the text across the control
            // and leaves it at the top.
            box->align(horizontal | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP | FL_ALIGN_CLIP);
            widget = box;
        }

        widget->labelfont(FL_HELVETICA);
        widget->labelsize(m_fontSize);
        if (!text.empty())
            widget->copy_label(text.c_str());
        if (!(control.style & WS_VISIBLE))
            widget->hide();
        if (control.style & WS_DISABLED)
            widget->deactivate();
        // Only tab stops take the keyboard focus.
        if (!(control.style & WS_TABSTOP))
            widget->clear_visible_focus();
        // The table keeps the template's order. When controls share an id, FindControl returns the
        // first of them.
        m_controls.push_back({control.id, widget, edit});
    }
    m_window->end();
}

template <typename Call> void FltkDialog::RunHandler(Call call)
{
    // Handlers nest, for instance when one opens another dialog whose buttons run their own; the
    // back end counts the depth and drops stale input only after the outermost.
    m_backend.BeginHandler();
    call();
    m_backend.EndHandler();
}

void FltkDialog::RunModal()
{
    // Read before DialogShown() puts this dialog on top, or it would find itself as its owner. The
    // owner's focus is noted now because showing the window moves it.
    FltkDialog* owner = m_backend.TopDialog();
    int ownerFocus = owner ? owner->GetFocusId() : 0;
    // FLTK needs to know that a window is modal before it is shown.
    if (m_hasOwner)
        m_window->set_modal();
    m_window->show();
    // The hints need the X window that show() creates. They withdraw and map it again, so the
    // keyboard focus is taken only afterwards.
    SetModalFrameHints(m_window.get(), m_hasOwner ? WindowRole::Dialog : WindowRole::Main);
    TakeKeyboardFocus(m_window.get());
    m_backend.DialogShown(this);
    // A focus chosen before the window was up is applied again now.
    if (m_pendingFocus)
        SetFocusId(m_pendingFocus);
    // Ends on EndModal() or when the window is hidden by other means. A minimised window still
    // counts as shown, so minimising does not end the dialog.
    while (!m_ended && m_window->shown())
        Fl::wait();
    m_window->hide();
    m_backend.DialogHidden(this);
    // Sends the hiding to the server at once, since the caller may start a long job before events
    // are read again.
    Fl::flush();
    if (owner)
        owner->RegainFocus(ownerFocus);
}

void FltkDialog::RegainFocus(int focusId)
{
    if (!m_window->shown())
        return;
    // A window manager hands the focus back to the owner itself; without one the server
    // leaves it where the closed window's focus reverts to, and keys reach no dialog.
    TakeKeyboardFocus(m_window.get());
    // With no control focused before, the id is normally 0 and finds none, and the focus stays
    // where it is.
    if (Control* control = FindControl(focusId))
        control->widget->take_focus();
    FocusChanged();
}

void FltkDialog::EndModal()
{
    // Only sets the flag: the handler that called this finishes first, then the loop in RunModal
    // hides the window.
    m_ended = true;
}

void FltkDialog::CenterOver(DialogPeer* owner)
{
    auto* ownerDialog = dynamic_cast<FltkDialog*>(owner);
    // RunModal uses this to make the window modal and give it the dialog role; without an owner it
    // is the main window, centred on the work area.
    m_hasOwner = ownerDialog != nullptr;
    int x = 0;
    int y = 0;
    CenterWindowPosition(m_window->w(), m_window->h(), ownerDialog ? ownerDialog->Window() : nullptr, x, y);
    m_window->position(x, y);
}

FltkDialog::Control* FltkDialog::FindControl(int id)
{
    for (Control& control : m_controls)
        if (control.id == id)
            return &control;
    return nullptr;
}

const FltkDialog::Control* FltkDialog::FindControl(int id) const
{
    for (const Control& control : m_controls)
        if (control.id == id)
            return &control;
    return nullptr;
}

CString FltkDialog::GetControlText(int id) const
{
    const Control* control = FindControl(id);
    if (!control)
        return CString();
    if (control->edit)
        return CString(static_cast<Fl_Input*>(control->widget)->value());
    return CString(control->widget->label());
}

void FltkDialog::SetControlText(int id, const CString& text)
{
    Control* control = FindControl(id);
    if (!control)
        return;
    if (control->edit) {
        auto* input = static_cast<Fl_Input*>(control->widget);
        input->value(text.GetString());
        // A new text shows from its start, with the cursor before its first letter: FLTK
        // would scroll to the end by pixels and cut the first letter shown.
        input->position(0);
        // Setting an input's value from code runs no callback, so the change is announced here,
        // even when the new text equals the old.
        Notify(id, EN_CHANGE);
    } else {
        control->widget->copy_label(LabelText(text.GetString()).c_str());
        // The static text has no background of its own; the window has to paint over the old
        // letters.
        m_window->redraw();
    }
}

ProgressView* FltkDialog::GetProgressView(int id)
{
    auto found = m_progressViews.find(id);
    return found == m_progressViews.end() ? nullptr : found->second;
}

ListBoxView* FltkDialog::GetListBoxView(int id)
{
    auto found = m_listViews.find(id);
    return found == m_listViews.end() ? nullptr : found->second;
}

int FltkDialog::IdOf(const Fl_Widget* widget) const
{
    for (const Control& control : m_controls)
        if (control.widget == widget)
            return control.id;
    // 0 means that the widget is none of the template's controls.
    return 0;
}

int FltkDialog::GetFocusId() const
{
    // The focus is global to the program: while it lies in another window, no control matches and
    // the result is 0.
    Fl_Widget* focus = Fl::focus();
    for (const Control& control : m_controls)
        if (control.widget == focus)
            return control.id;
    return 0;
}

void FltkDialog::SetFocusId(int id)
{
    // Kept even when the control cannot take the focus yet, for RunModal to apply once the window
    // is shown.
    m_pendingFocus = id;
    if (Control* control = FindControl(id)) {
        control->widget->take_focus();
        // An edit box reached from the keyboard shows its whole text selected.
        if (control->edit) {
            auto* input = static_cast<Fl_Input*>(control->widget);
            // Puts the cursor at the end and the other end of the selection at 0, so the first key
            // typed replaces the text.
            input->position(input->size(), 0);
        }
    }
    FocusChanged();
}

void FltkDialog::SetIcon(HICON icon, bool big)
{
    // X keeps one list of icons per window; the large one is the one panels scale.
    if (!big && m_window->shown())
        return;
    if (std::unique_ptr<Fl_RGB_Image> image = MakeIconImage(icon)) {
        // FLTK copies the image, so it may be freed at the end of this block.
        m_window->icon(image.get());
        if (big)
            Fl_Window::default_icon(image.get());
    }
}

bool FltkDialog::IsIconic() const
{
    // A minimised window keeps its X window, so shown() holds while visible() does not.
    return m_window->shown() && !m_window->visible();
}

void FltkDialog::GetClientSize(int& width, int& height) const
{
    width = m_window->w();
    height = m_window->h();
}

PaintSurface& FltkDialog::Surface()
{
    return *m_surface;
}

UINT FltkDialog::TrackMenu(const CMenu& menu, bool atPointer)
{
    std::vector<std::string> labels;
    // The menu entries point into these strings. Growing the vector would move them and leave the
    // pointers dangling, so room for all is made first.
    labels.reserve(menu.Items().size());
    std::vector<Fl_Menu_Item> items;
    for (const MenuItem& item : menu.Items()) {
        if (item.flags & MF_SEPARATOR) {
            // FLTK has no separator item but a line under an entry, so the flag goes to the entry
            // before; a separator at the very top is left out.
            if (!items.empty())
                items.back().flags |= FL_MENU_DIVIDER;
            continue;
        }
        std::string text = item.text.Str();
        int shortcut = 0;
        std::string::size_type tab = text.find('\t');
        // The part after the tab is the shortcut: "&Close\tAlt+F4" becomes the label "&Close" and
        // FL_ALT | (FL_F + 4).
        if (tab != std::string::npos) {
            shortcut = ParseShortcut(text.substr(tab + 1));
            text.erase(tab);
        }
        labels.push_back(LabelText(text.c_str()));
        Fl_Menu_Item entry{};
        entry.text = labels.back().c_str();
        entry.shortcut_ = shortcut;
        // The command id travels in the pointer itself and is cast back when the entry is chosen.
        entry.user_data_ = reinterpret_cast<void*>(item.id);
        entry.labelfont_ = FL_HELVETICA;
        entry.labelsize_ = static_cast<Fl_Fontsize>(m_fontSize);
        items.push_back(entry);
    }
    if (items.empty())
        return 0;
    // A zeroed item ends the array for FLTK.
    items.push_back(Fl_Menu_Item{});

    // popup() takes coordinates in the window of the last event.
    int originX = Fl::event_x_root() - Fl::event_x();
    int originY = Fl::event_y_root() - Fl::event_y();
    int x = atPointer ? Fl::event_x_root() : m_window->x_root();
    int y = atPointer ? Fl::event_y_root() : m_window->y_root();
    // If the last event's window lies at 500, 300 on the screen, a menu for a dialog at 520, 330
    // opens at 20, 30. The result is 0 when the user picks nothing.
    const Fl_Menu_Item* chosen = items.front().popup(x - originX, y - originY);
    return chosen ? static_cast<UINT>(reinterpret_cast<std::uintptr_t>(chosen->user_data_)) : 0;
}

void FltkDialog::BeginKeyboardMove()
{
    // The window manager moves the frame as it does from its own menu: with the mouse,
    // a click ending the move, and with the arrow keys.
    if (fl_display && m_window->shown() && WindowManagerSupports("_NET_WM_MOVERESIZE")) {
        ::Window root = RootWindow(fl_display, fl_screen);
        ::Window rootReturn = 0;
        ::Window childReturn = 0;
        int rootX = 0;
        int rootY = 0;
        int winX = 0;
        int winY = 0;
        unsigned int mask = 0;
        // The request carries the pointer's place on the root window, which is where the move
        // starts.
        XQueryPointer(fl_display, root, &rootReturn, &childReturn, &rootX, &rootY, &winX, &winY, &mask);
        // The manager grabs the pointer and keyboard for the move: ours must be free.
        XUngrabPointer(fl_display, CurrentTime);
        XUngrabKeyboard(fl_display, CurrentTime);
        constexpr long kMoveKeyboard = 10;
        constexpr long kFromApplication = 1;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = fl_xid(m_window.get());
        event.xclient.message_type = XInternAtom(fl_display, "_NET_WM_MOVERESIZE", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = rootX;
        event.xclient.data.l[1] = rootY;
        event.xclient.data.l[2] = kMoveKeyboard;
        event.xclient.data.l[3] = 0;
        event.xclient.data.l[4] = kFromApplication;
        // Requests to the window manager are sent to the root window with these two masks, which
        // is how the manager receives them.
        XSendEvent(fl_display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(fl_display);
        return;
    }
    // Without a manager that can do it, the dialog moves itself: HandleKey shifts it by the arrow
    // keys, and Esc returns it to the place saved here.
    m_moving = true;
    m_moveStartX = m_window->x();
    m_moveStartY = m_window->y();
    m_window->cursor(FL_CURSOR_MOVE);
}

bool FltkDialog::EndKeyboardMoveOnClick()
{
    // The result tells the window whether the click belonged to a move or should go on to the
    // controls.
    if (!m_moving)
        return false;
    m_moving = false;
    m_window->cursor(FL_CURSOR_DEFAULT);
    return true;
}

void FltkDialog::Notify(int id, UINT code)
{
    // The id goes into the low word and the notification code into the high word, as WM_COMMAND
    // carries them.
    RunHandler([&] { m_dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), 0); });
}

// The first edit box in template order that is visible and enabled; 0 makes the window refuse
// drops on its background.
int FltkDialog::DropTargetId() const
{
    for (const Control& control : m_controls)
        if (control.edit && control.widget->visible() && control.widget->active())
            return control.id;
    return 0;
}

void FltkDialog::DropText(int id, std::string_view text)
{
    Control* target = FindControl(id == 0 ? DropTargetId() : id);
    if (!target || !target->edit)
        return;
    char host[256] = "";
    // The last byte stays zero, because a host name cut to fit may come without its terminator. If
    // the call fails, the name is empty.
    if (gethostname(host, sizeof host - 1) != 0)
        host[0] = '\0';
    std::optional<std::string> boxText = DroppedBoxText(text, host);
    // Text that yields nothing for the box leaves its contents alone and sends no notification.
    if (!boxText)
        return;
    // As if typed: the box's text and its change notification.
    SetControlText(target->id, CString(*boxText));
}

// Called for each key press before the controls see it, unless a menu or other grab is active.
// Returning true uses the key up; false lets FLTK pass it on to the focused control.
bool FltkDialog::HandleKey(int key, int state)
{
    bool shift = state & FL_SHIFT;
    bool ctrl = state & FL_CTRL;
    bool alt = state & FL_ALT;
    // During a move every key is used up, so nothing is typed into a control meanwhile.
    if (m_moving) {
        constexpr int step = 8;
        switch (key) {
        case FL_Left:
            m_window->position(m_window->x() - step, m_window->y());
            break;
        case FL_Right:
            m_window->position(m_window->x() + step, m_window->y());
            break;
        case FL_Up:
            m_window->position(m_window->x(), m_window->y() - step);
            break;
        case FL_Down:
            m_window->position(m_window->x(), m_window->y() + step);
            break;
        case FL_Escape:
            // Goes back to the starting place before the move ends.
            m_window->position(m_moveStartX, m_moveStartY);
            EndKeyboardMoveOnClick();
            break;
        case FL_Enter:
        case FL_KP_Enter:
            EndKeyboardMoveOnClick();
            break;
        default:
            break;
        }
        return true;
    }

    DialogKey dialogKey;
    switch (key) {
    case FL_Tab:
    case 0xfe20: // ISO_Left_Tab, what X makes of Shift+Tab
        if (ctrl || alt)
            return false;
        // The key code alone is enough for going backwards, whatever the shift state says.
        dialogKey = shift || key == 0xfe20 ? DialogKey::ShiftTab : DialogKey::Tab;
        break;
    case FL_Enter:
    case FL_KP_Enter:
        if (alt)
            return false;
        dialogKey = DialogKey::Enter;
        break;
    case FL_Escape:
        dialogKey = DialogKey::Escape;
        break;
    case FL_F + 1:
        if (shift || ctrl || alt)
            return false;
        dialogKey = DialogKey::Help;
        break;
    case FL_F + 10:
        if (!shift || ctrl || alt)
            return false;
        dialogKey = DialogKey::SystemMenu;
        break;
    case FL_Menu:
        dialogKey = DialogKey::SystemMenu;
        break;
    case ' ':
        // A plain space has to reach the controls, to press a button or be typed; only Alt+Space
        // opens the system menu.
        if (!alt)
            return false;
        dialogKey = DialogKey::SystemMenu;
        break;
    case FL_F + 4:
        if (!alt)
            return false;
        dialogKey = DialogKey::AltF4;
        break;
    default:
        return false;
    }
    // The key counts as handled whatever the dialog does with it.
    RunHandler([&] { m_dialog.HandleDialogKey(dialogKey); });
    return true;
}

void FltkDialog::CloseBox()
{
    // Takes the route of a system command, so closing is up to the CDialog and the window stays
    // until EndModal().
    RunHandler([&] { m_dialog.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); });
}

void FltkDialog::BackgroundRightClick()
{
    RunHandler([&] { m_dialog.ShowSystemMenu(true); });
}

void FltkDialog::Painted()
{
    m_surface->drawing = true;
    m_dialog.SendMessage(WM_PAINT);
    m_surface->drawing = false;
}

// Redraws the push buttons only; each asks for the default button's id again as it draws, so no
// old state needs clearing.
void FltkDialog::FocusChanged()
{
    // The dark frame follows the button that Enter would press.
    for (Control& control : m_controls)
        if (dynamic_cast<PushButton*>(control.widget))
            control.widget->redraw();
}

int FltkDialog::DefaultButtonId() const
{
    return m_dialog.GetDefaultButtonId();
}
