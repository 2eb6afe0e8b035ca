// Message boxes drawn by the layer: caption, exclamation icon, text and an OK button,
// centred over the dialog that raised them.
#include "FltkBackend.h"
#include "FltkDialog.h"

#include "MessageBox.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <string>
#include <utility>

namespace {

// The exclamation icon, drawn rather than loaded: the only icon the program's boxes show.
class ExclamationIcon final : public Fl_Box {
public:
    ExclamationIcon(int x, int y, int size) : Fl_Box(x, y, size, size) {}
    void draw() override
    {
        // Drawn on a 32-pixel design, at the box's size.
        auto at = [this](int units) { return units * w() / 32; };
        int cx = x() + at(16);
        int cy = y() + at(16);
        fl_color(fl_rgb_color(250, 210, 0));
        fl_polygon(cx, y() + at(1), x() + at(31), y() + at(30), x() + at(1), y() + at(30));
        fl_color(FL_BLACK);
        fl_line_style(FL_SOLID, std::max(1, at(1)));
        fl_loop(cx, y() + at(1), x() + at(31), y() + at(30), x() + at(1), y() + at(30));
        fl_line_style(0);
        fl_font(FL_HELVETICA_BOLD, at(20));
        fl_draw("!", x(), cy - at(12), w(), at(30), FL_ALIGN_CENTER, nullptr, 0);
    }
};

// Closed by its OK button, Enter, Esc or the close box. Ctrl+C puts the box on the clipboard
// as Windows' message boxes do, so that a user can paste the message into a report.
class MessageWindow final : public Fl_Double_Window {
public:
    MessageWindow(int w, int h, std::string copyText) : Fl_Double_Window(w, h), copyText_(std::move(copyText)) {}

    int handle(int event) override
    {
        if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
            int key = Fl::event_key();
            if (key == FL_Escape || key == FL_Enter || key == FL_KP_Enter) {
                hide();
                return 1;
            }
            if ((key == 'c' || key == FL_Insert) && (Fl::event_state() & FL_CTRL)) {
                Fl::copy(copyText_.c_str(), static_cast<int>(copyText_.size()), 1);
                return 1;
            }
        }
        return Fl_Double_Window::handle(event);
    }

private:
    std::string copyText_;
};

// The box as Windows copies it: caption, text and buttons between dashed lines.
std::string CopiedBoxText(const char* caption, const char* text)
{
    const std::string rule = "---------------------------\n";
    return rule + caption + "\n" + rule + text + "\n" + rule + "OK\n" + rule;
}

} // namespace

int FltkBackend::ShowMessageBox(const CString& caption, const CString& text, UINT /*type*/)
{
    // Sizes at 96 dots per inch, grown by the screen's scale.
    const int fontSize = Scaled(11);
    const int margin = Scaled(12);
    const int iconSize = Scaled(32);
    const int buttonW = Scaled(75);
    const int buttonH = Scaled(23);
    const int wrapWidth = Scaled(360);

    std::string label = LabelText(text.GetString());

    // The text wraps at about two thirds of a small screen.
    fl_font(FL_HELVETICA, fontSize);
    int textW = wrapWidth;
    int textH = 0;
    fl_measure(label.c_str(), textW, textH, 0);
    if (textW > wrapWidth) {
        textW = wrapWidth;
        fl_measure(label.c_str(), textW, textH, 0);
    }
    // Room for rounding, so that the box does not wrap what was measured on one line.
    textW += Scaled(10);
    int textX = margin + iconSize + margin;
    int contentH = std::max(textH, iconSize);
    int w = std::max(textX + textW + margin, buttonW + 2 * margin);
    // Wide enough for the caption, as the window manager draws it.
    fl_font(FL_HELVETICA_BOLD, fontSize);
    w = std::max({w, Scaled(200), static_cast<int>(fl_width(caption.GetString())) + Scaled(120)});
    int h = margin + contentH + margin + buttonH + margin;

    MessageWindow window(w, h, CopiedBoxText(caption.GetString(), text.GetString()));
    window.copy_label(caption.GetString());
    window.begin();
    new ExclamationIcon(margin, margin, iconSize);
    auto* message = new Fl_Box(textX - 3, margin + (contentH - textH) / 2, textW, textH);
    message->copy_label(label.c_str());
    message->labelfont(FL_HELVETICA);
    message->labelsize(fontSize);
    message->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    auto* ok = new Fl_Button((w - buttonW) / 2, h - margin - buttonH, buttonW, buttonH, "OK");
    ok->labelfont(FL_HELVETICA);
    ok->labelsize(fontSize);
    ok->callback([](Fl_Widget* source, void*) { source->window()->hide(); });
    window.end();

    int x = 0;
    int y = 0;
    FltkDialog* owner = TopDialog();
    int ownerFocus = owner ? owner->GetFocusId() : 0;
    CenterWindowPosition(w, h, owner ? owner->Window() : nullptr, x, y);
    window.position(x, y);
    window.set_modal();
    window.size_range(w, h, w, h);
    window.show();
    SetModalFrameHints(&window, WindowRole::Dialog);
    TakeKeyboardFocus(&window);
    ok->take_focus();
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
    return IDOK;
}
