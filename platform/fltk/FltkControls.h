// The widgets a dialog template's controls become.
#pragma once

#include "ListBox.h"
#include "ProgressCtrl.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Progress.H>

class FltkDialog;
class FltkBackend;

// A push button; the one Enter would press wears a dark frame.
class PushButton final : public Fl_Button {
public:
    PushButton(FltkDialog& dialog, int id, int x, int y, int w, int h);
    int handle(int event) override;
    void draw() override;

private:
    FltkDialog& m_dialog;
    int m_id;
};

// A one-line edit box; it scrolls horizontally as the text grows, and shows no letter cut
// in part at its left edge. A file dropped on it replaces its text with the file's path.
class EditBox final : public Fl_Input {
public:
    EditBox(FltkDialog& dialog, int x, int y, int w, int h);
    int handle(int event) override;
    void draw() override;

private:
    FltkDialog& m_dialog;
    // The text that arrives next is a drop's, not a paste's.
    bool m_dropArriving = false;
};

// A frame with its caption on the top edge.
class GroupBox final : public Fl_Box {
public:
    GroupBox(int x, int y, int w, int h, int textIndent);
    void draw() override;

private:
    int m_textIndent;
};

// A static text; unless told otherwise, '&' marks the next letter as the access key. The
// text starts at the control's own left edge, without FLTK's margin of 3 pixels.
class StaticText final : public Fl_Box {
public:
    StaticText(int x, int y, int w, int h, bool prefix) : Fl_Box(x, y, w, h)
    {
        if (prefix)
            set_flag(SHORTCUT_LABEL);
        else
            clear_flag(SHORTCUT_LABEL);
    }
    void draw() override;
};

// An icon drawn at the control's top left corner, without FLTK's label margin.
class IconBox final : public Fl_Box {
public:
    IconBox(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {}
    void draw() override;
};

// The progress bar; during a job it repaints through the back end, throttled.
class ProgressBar final : public Fl_Progress, public ProgressView {
public:
    ProgressBar(FltkBackend& backend, int x, int y, int w, int h);
    void ShowProgress(int lower, int upper, int position) override;

private:
    FltkBackend& m_backend;
};

// A single-selection list: the arrow keys and a click move the selection, which the user
// cannot clear; a double click is notified after the click's selection.
class ListBox final : public Fl_Hold_Browser, public ListBoxView {
public:
    ListBox(FltkDialog& dialog, int x, int y, int w, int h, bool notify);
    int handle(int event) override;

    // ListBoxView
    int AddString(const CString& text) override;
    int GetCount() const override { return size(); }
    int GetCurSel() const override { return value() > 0 ? value() - 1 : LB_ERR; }
    int SetCurSel(int index) override;
    CString GetText(int index) const override { return CString(text(index + 1)); }
    void Enable(bool enable) override { enable ? activate() : deactivate(); }
    bool IsEnabled() const override { return active() != 0; }

private:
    void Changed();

    FltkDialog& m_dialog;
    bool m_notify;
    int m_notifiedLine = 0; // the selection the dialog last heard of
};
