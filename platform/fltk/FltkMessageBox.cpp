// Message boxes drawn by the layer: caption, icon, text and buttons, centred over the
// dialog that raised them.
#include "FltkBackend.h"
#include "FltkDialog.h"

#include "MessageBox.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kAbort = 3;
constexpr int kRetry = 4;
constexpr int kIgnore = 5;

struct ButtonChoice {
    const char* label;
    int result;
};

std::vector<ButtonChoice> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{"OK", IDOK}, {"Cancelar", IDCANCEL}};
    case 0x0002: // MB_ABORTRETRYIGNORE
        return {{"&Anular", kAbort}, {"&Repetir", kRetry}, {"&Ignorar", kIgnore}};
    case MB_YESNOCANCEL:
        return {{"&Sim", IDYES}, {"&Não", IDNO}, {"Cancelar", IDCANCEL}};
    case MB_YESNO:
        return {{"&Sim", IDYES}, {"&Não", IDNO}};
    case 0x0005: // MB_RETRYCANCEL
        return {{"&Repetir", kRetry}, {"Cancelar", IDCANCEL}};
    default:
        return {{"OK", IDOK}};
    }
}

// The standard icons, drawn rather than loaded.
class MessageIcon final : public Fl_Box {
public:
    MessageIcon(int x, int y, UINT icon) : Fl_Box(x, y, 32, 32), m_icon(icon) {}
    void draw() override
    {
        int cx = x() + 16;
        int cy = y() + 16;
        const char* mark = "!";
        switch (m_icon) {
        case MB_ICONHAND:
            fl_color(fl_rgb_color(200, 0, 0));
            fl_pie(x(), y(), 32, 32, 0, 360);
            mark = "×";
            break;
        case MB_ICONQUESTION:
        case MB_ICONASTERISK:
            fl_color(fl_rgb_color(255, 255, 255));
            fl_pie(x(), y(), 31, 31, 0, 360);
            fl_color(fl_rgb_color(0, 0, 160));
            fl_arc(x(), y(), 31, 31, 0, 360);
            mark = m_icon == MB_ICONQUESTION ? "?" : "i";
            break;
        default:
            fl_color(fl_rgb_color(250, 210, 0));
            fl_polygon(cx, y() + 1, x() + 31, y() + 30, x() + 1, y() + 30);
            fl_color(FL_BLACK);
            fl_loop(cx, y() + 1, x() + 31, y() + 30, x() + 1, y() + 30);
            break;
        }
        fl_color(m_icon == MB_ICONHAND ? FL_WHITE : m_icon == MB_ICONEXCLAMATION ? FL_BLACK : fl_rgb_color(0, 0, 160));
        fl_font(FL_HELVETICA_BOLD, 20);
        fl_draw(mark, x(), m_icon == MB_ICONEXCLAMATION ? cy - 12 : cy - 15, 32, 30, FL_ALIGN_CENTER, nullptr, 0);
    }

private:
    UINT m_icon;
};

class MessageWindow final : public Fl_Double_Window {
public:
    MessageWindow(int w, int h, int escapeResult) : Fl_Double_Window(w, h), m_escapeResult(escapeResult) {}

    int handle(int event) override
    {
        if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
            int key = Fl::event_key();
            if (key == FL_Escape) {
                Finish(m_escapeResult);
                return 1;
            }
            if (key == FL_Enter || key == FL_KP_Enter) {
                for (int i = 0; i < children(); ++i) {
                    if (child(i) == Fl::focus() && child(i)->argument() != 0) {
                        Finish(static_cast<int>(child(i)->argument()));
                        return 1;
                    }
                }
            }
        }
        return Fl_Double_Window::handle(event);
    }

    void Finish(int result)
    {
        this->result = result;
        hide();
    }

    int result = 0;

private:
    int m_escapeResult;
};

} // namespace

int FltkBackend::ShowMessageBox(const CString& caption, const CString& text, UINT type)
{
    constexpr int fontSize = 11;
    constexpr int margin = 12;
    constexpr int iconSize = 32;
    constexpr int buttonW = 75;
    constexpr int buttonH = 23;
    constexpr int buttonGap = 6;

    std::vector<ButtonChoice> buttons = ButtonsOf(type);
    UINT icon = type & MB_ICONMASK;
    std::string label = LabelText(text.GetString());

    // The text wraps at about two thirds of a small screen.
    fl_font(FL_HELVETICA, fontSize);
    int textW = 360;
    int textH = 0;
    fl_measure(label.c_str(), textW, textH, 0);
    if (textW > 360) {
        textW = 360;
        fl_measure(label.c_str(), textW, textH, 0);
    }
    // Room for rounding, so that the box does not wrap what was measured on one line.
    textW += 10;
    int textX = margin + (icon ? iconSize + margin : 0);
    int contentH = std::max(textH, icon ? iconSize : 0);
    int buttonsW = static_cast<int>(buttons.size()) * buttonW + (static_cast<int>(buttons.size()) - 1) * buttonGap;
    int w = std::max(textX + textW + margin, buttonsW + 2 * margin);
    // Wide enough for the caption, as the window manager draws it.
    fl_font(FL_HELVETICA_BOLD, fontSize);
    w = std::max({w, 200, static_cast<int>(fl_width(caption.GetString())) + 120});
    int h = margin + contentH + margin + buttonH + margin;

    bool hasCancel =
        std::any_of(buttons.begin(), buttons.end(), [](const ButtonChoice& b) { return b.result == IDCANCEL; });
    int escapeResult = hasCancel ? IDCANCEL : (buttons.size() == 1 ? buttons.front().result : 0);
    MessageWindow window(w, h, escapeResult);
    window.copy_label(caption.GetString());
    window.begin();
    if (icon)
        new MessageIcon(margin, margin, icon);
    auto* message = new Fl_Box(textX - 3, margin + (contentH - textH) / 2, textW, textH);
    message->copy_label(label.c_str());
    message->labelfont(FL_HELVETICA);
    message->labelsize(fontSize);
    message->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    int buttonX = (w - buttonsW) / 2;
    Fl_Button* first = nullptr;
    for (const ButtonChoice& choice : buttons) {
        auto* button = new Fl_Button(buttonX, h - margin - buttonH, buttonW, buttonH);
        button->copy_label(choice.label);
        button->labelfont(FL_HELVETICA);
        button->labelsize(fontSize);
        button->argument(choice.result);
        button->callback([](Fl_Widget* source, void*) {
            static_cast<MessageWindow*>(source->window())->Finish(static_cast<int>(source->argument()));
        });
        if (!first)
            first = button;
        buttonX += buttonW + buttonGap;
    }
    window.end();
    window.callback(
        [](Fl_Widget* source, void* escape) {
            auto* self = static_cast<MessageWindow*>(source);
            int result = static_cast<int>(reinterpret_cast<std::intptr_t>(escape));
            if (result)
                self->Finish(result);
        },
        reinterpret_cast<void*>(static_cast<std::intptr_t>(escapeResult)));

    int x = 0;
    int y = 0;
    FltkDialog* owner = TopDialog();
    int ownerFocus = owner ? owner->GetFocusId() : 0;
    CenterWindowPosition(w, h, owner ? owner->Window() : nullptr, x, y);
    window.position(x, y);
    window.set_modal();
    window.size_range(w, h, w, h);
    window.show();
    SetModalFrameHints(&window);
    TakeKeyboardFocus(&window);
    if (first)
        first->take_focus();
    // A box raised during a job waits for the user: the dialogs show the arrow meanwhile.
    bool wait = WaitCursorShown();
    if (wait)
        ShowDialogCursors(false);
    while (window.shown())
        Fl::wait();
    Fl::flush();
    if (wait)
        ShowDialogCursors(true);
    if (owner)
        owner->RegainFocus(ownerFocus);
    return window.result ? window.result : escapeResult;
}
