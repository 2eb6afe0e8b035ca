// One dialog on screen: an FLTK window with a widget per template control.
#pragma once

#include "DialogUnits.h"
#include "WindowBackend.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CDialog;
class FltkBackend;
class Fl_Widget;
class Fl_Window;
class Fl_RGB_Image;
struct DialogTemplate;

class FltkDialog final : public DialogPeer {
public:
    FltkDialog(FltkBackend& backend, CDialog& dialog, const DialogTemplate& dialogTemplate);
    ~FltkDialog() override;

    // DialogPeer
    void RunModal() override;
    void EndModal() override;
    void CenterOver(DialogPeer* owner) override;
    CString GetControlText(int id) const override;
    void SetControlText(int id, const CString& text) override;
    ProgressView* GetProgressView(int id) override;
    ListBoxView* GetListBoxView(int id) override;
    int GetFocusId() const override;
    void SetFocusId(int id) override;
    void SetIcon(HICON icon, bool big) override;
    bool IsIconic() const override;
    void GetClientSize(int& width, int& height) const override;
    PaintSurface& Surface() override;
    UINT TrackMenu(const CMenu& menu, bool atPointer) override;
    void BeginKeyboardMove() override;

    // From the widgets: a control's notification, a dialog key, the close box, a
    // right click on the background, a repaint.
    void Notify(int id, UINT code);
    // Text dropped on control id (0: on the dialog, for its first edit box): a file's path, or
    // several files' as a list of quoted names, replaces the box's text as if typed; anything
    // else changes nothing.
    void DropText(int id, std::string_view text);
    // The edit box a drop on the dialog goes to: its first; 0 when it has none.
    int DropTargetId() const;
    bool HandleKey(int key, int state);
    void CloseBox();
    void BackgroundRightClick();
    void Painted();
    void FocusChanged();
    int DefaultButtonId() const;
    int IdOf(const Fl_Widget* widget) const;
    bool EndKeyboardMoveOnClick();
    // After a modal box over this dialog closed: the keyboard comes back to the control
    // that had it.
    void RegainFocus(int focusId);

    Fl_Window* Window() const;
    // The whole factor icons are drawn at: the 32-pixel icon shows on a 64-pixel grid at twice
    // the density.
    int IconScale() const;

private:
    class PaintTarget;
    class DialogWindow;
    struct Control {
        int id;
        Fl_Widget* widget;
        bool edit;
    };

    void BuildControls();
    template <typename Call> void RunHandler(Call call);
    Control* FindControl(int id);
    const Control* FindControl(int id) const;

    FltkBackend& m_backend;
    CDialog& m_dialog;
    const DialogTemplate& m_template;
    int m_fontSize; // pixels, from the template's point size (8 without a FONT)
    DialogBaseUnits m_units;
    std::unique_ptr<DialogWindow> m_window;
    std::vector<Control> m_controls;
    std::map<int, ProgressView*> m_progressViews; // owned by their widgets
    std::map<int, ListBoxView*> m_listViews;      // owned by their widgets
    std::vector<std::unique_ptr<Fl_RGB_Image>> m_images;
    std::unique_ptr<PaintTarget> m_surface;
    int m_pendingFocus = 0;
    bool m_ended = false;
    bool m_moving = false;
    bool m_hasOwner = false;
    int m_moveStartX = 0;
    int m_moveStartY = 0;
};

// The FLTK image of an icon, each pixel drawn as scale × scale; nullptr for none.
std::unique_ptr<Fl_RGB_Image> MakeIconImage(HICON icon, int scale = 1);
// The text as an FLTK label shows it: '@' would start a symbol.
std::string LabelText(const char* text);
