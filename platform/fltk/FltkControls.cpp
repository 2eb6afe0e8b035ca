/*
 * Gives FLTK's stock widgets the behaviour and look that a dialog template's controls need. Where
 * a widget overrides event handling, it wraps the FLTK base class and tells the owning dialog what
 * happened: a focus change, a dropped text, or a list selection as an LBN code. The dialog is also
 * asked for the default button's id at each paint, so no button stores that state. The progress
 * bar reports to the back end instead, which repaints while a job keeps the event loop from
 * running.
 */
#include "FltkControls.h"

#include "FltkBackend.h"
#include "FltkDialog.h"

#include "WindowMessages.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/fl_utf8.h>

#include <algorithm>
#include <string_view>

PushButton::PushButton(FltkDialog& dialog, int id, int x, int y, int w, int h)
    : Fl_Button(x, y, w, h), m_dialog(dialog), m_id(id)
{}

int PushButton::handle(int event)
{
    // The base class goes first, so the dialog hears of the focus change after the button has
    // dealt with it.
    int handled = Fl_Button::handle(event);
    if (event == FL_FOCUS || event == FL_UNFOCUS)
        m_dialog.FocusChanged();
    return handled;
}

void PushButton::draw()
{
    if (m_dialog.DefaultButtonId() != m_id) {
        Fl_Button::draw();
        return;
    }
    // Draw the button smaller inside a dark frame, a pixel wide at 96 dots per inch.
    int frame = std::max(1, FltkBackend::Instance().Scaled(1));
    // At a scale of 1.5 the frame is 2 pixels: two nested rectangles are drawn, the button shrinks
    // by 4 pixels each way, and the saved geometry is put back so that layout and clicks see the
    // full size.
    int savedX = x(), savedY = y(), savedW = w(), savedH = h();
    fl_color(FL_BLACK);
    for (int i = 0; i < frame; ++i)
        fl_rect(savedX + i, savedY + i, savedW - 2 * i, savedH - 2 * i);
    resize(savedX + frame, savedY + frame, savedW - 2 * frame, savedH - 2 * frame);
    Fl_Button::draw();
    resize(savedX, savedY, savedW, savedH);
}

EditBox::EditBox(FltkDialog& dialog, int x, int y, int w, int h) : Fl_Input(x, y, w, h), m_dialog(dialog) {}

int EditBox::handle(int event)
{
    switch (event) {
    case FL_DND_RELEASE:
        m_dropArriving = true;
        break;
    case FL_PASTE:
        // FLTK delivers a drop as FL_DND_RELEASE followed by FL_PASTE. Returning before Fl_Input
        // sees the paste keeps it from inserting the raw text at the cursor.
        if (m_dropArriving) {
            m_dropArriving = false;
            m_dialog.DropText(m_dialog.IdOf(this), std::string_view(Fl::event_text(), Fl::event_length()));
            return 1;
        }
        break;
    case FL_PUSH:
    case FL_KEYBOARD:
    case FL_DND_ENTER:
        // These events show that the announced drop text is not coming; a stale flag would turn
        // the next ordinary paste into a drop.
        m_dropArriving = false;
        break;
    default:
        break;
    }
    int handled = Fl_Input::handle(event);
    if (event == FL_FOCUS || event == FL_UNFOCUS)
        m_dialog.FocusChanged();
    return handled;
}

void EditBox::draw()
{
    Fl_Input::draw();
    // FLTK scrolls by pixels; the letter that the scrolling cut shows as background.
    int scroll = xscroll();
    if (scroll <= 0 || size() == 0)
        return;
    Fl_Boxtype frame = box();
    int textX = x() + Fl::box_dx(frame);
    int textY = y() + Fl::box_dy(frame);
    int textH = h() - Fl::box_dh(frame);
    fl_font(textfont(), textsize());
    const char* text = value();
    // FLTK draws the text from one pixel inside the frame.
    double origin = textX + 1 - scroll;
    // Walks the letters until one ends inside the box. With a scroll of 10 and letters 7 wide, the
    // first spans -9 to -2 from textX and is skipped; the second spans -2 to 5, so 5 pixels are
    // covered.
    for (int offset = 0; offset < size();) {
        int length = fl_utf8len(text[offset]);
        // An invalid lead byte counts as one letter, so that the loop moves on.
        if (length < 1)
            length = 1;
        double left = origin + fl_width(text, offset);
        double right = origin + fl_width(text, offset + length);
        if (right <= textX) {
            offset += length;
            continue;
        }
        if (left < textX) {
            int selectionStart = std::min(position(), mark());
            int selectionEnd = std::max(position(), mark());
            bool selected = Fl::focus() == this && offset >= selectionStart && offset < selectionEnd;
            fl_push_clip(textX, textY, w() - Fl::box_dw(frame), textH);
            fl_color(selected ? selection_color() : color());
            fl_rectf(textX, textY, static_cast<int>(right + 0.5) - textX, textH);
            fl_pop_clip();
        }
        break;
    }
}

GroupBox::GroupBox(int x, int y, int w, int h, int textIndent) : Fl_Box(x, y, w, h), m_textIndent(textIndent)
{
    box(FL_NO_BOX);
}

void GroupBox::draw()
{
    fl_font(labelfont(), labelsize());
    int textHeight = fl_height();
    // The top edge runs through the middle of the caption: a text height of 14 puts it 7 pixels
    // down.
    int frameTop = y() + textHeight / 2;
    draw_box(FL_ENGRAVED_FRAME, x(), frameTop, w(), h() - (frameTop - y()), color());
    if (const char* text = label()) {
        int textWidth = 0;
        int unused = 0;
        fl_measure(text, textWidth, unused, 0);
        int textX = x() + m_textIndent;
        // Blanks the frame line behind the caption, with a pixel to spare on each side.
        fl_color(color());
        fl_rectf(textX - 1, y(), textWidth + 2, textHeight);
        fl_color(labelcolor());
        fl_draw(text, textX, y(), textWidth, textHeight, FL_ALIGN_LEFT | FL_ALIGN_INSIDE, nullptr, 0);
    }
}

void StaticText::draw()
{
    draw_box();
    draw_label(x(), y(), w(), h());
}

void IconBox::draw()
{
    draw_box();
    if (Fl_Image* picture = image())
        picture->draw(x(), y(), w(), h());
}

ProgressBar::ProgressBar(FltkBackend& backend, int x, int y, int w, int h) : Fl_Progress(x, y, w, h), m_backend(backend)
{}

void ProgressBar::ShowProgress(int lower, int upper, int position)
{
    minimum(static_cast<float>(lower));
    // An empty range such as 0 to 0 becomes 0 to 1, which keeps the maximum above the minimum.
    maximum(static_cast<float>(upper > lower ? upper : lower + 1));
    value(static_cast<float>(position));
    // A value that comes too soon after the last repaint is only stored, and shows with a later
    // one.
    m_backend.RepaintDuringJob();
}

ListBox::ListBox(FltkDialog& dialog, int x, int y, int w, int h, bool notify)
    : Fl_Hold_Browser(x, y, w, h), m_dialog(dialog), m_notify(notify)
{
    // The strings are shown as they are: no '@' formatting.
    format_char(0);
    when(FL_WHEN_CHANGED);
    callback([](Fl_Widget* source, void*) { static_cast<ListBox*>(source)->Changed(); });
}

int ListBox::handle(int event)
{
    int before = value();
    int handled = Fl_Hold_Browser::handle(event);
    // A click below the last string clears FLTK's selection; a list box keeps its own.
    if (before > 0 && value() == 0 && size() >= before) {
        // Changed() reports nothing while value() is 0, so the dialog never hears of the cleared
        // selection.
        select(before);
        m_notifiedLine = before;
    }
    if (event == FL_FOCUS || event == FL_UNFOCUS)
        m_dialog.FocusChanged();
    // The second click's release, after any change of selection the clicks made.
    if (event == FL_RELEASE && Fl::event_clicks() > 0 && m_notify && value() > 0 && Fl::event_inside(this))
        m_dialog.Notify(m_dialog.IdOf(this), LBN_DBLCLK);
    return handled;
}

int ListBox::AddString(const CString& text)
{
    add(text.GetString());
    return size() - 1;
}

int ListBox::SetCurSel(int index)
{
    if (index < -1 || index >= size())
        return LB_ERR;
    if (index < 0)
        deselect();
    else
        select(index + 1);
    // Recorded as already known, so a selection made by the program sends no LBN_SELCHANGE, nor
    // does a later click on the same line.
    m_notifiedLine = value();
    return index < 0 ? LB_ERR : index;
}

void ListBox::Changed()
{
    if (!m_notify || value() == 0)
        return;
    if (value() != m_notifiedLine) {
        m_notifiedLine = value();
        m_dialog.Notify(m_dialog.IdOf(this), LBN_SELCHANGE);
    }
}
