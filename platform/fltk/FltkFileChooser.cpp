// FLTK's own file chooser, in Portuguese. It accepts a name that does not exist yet and
// asks nothing about one that does, as the dialog's open-file choosers need. The desktop's
// chooser (GTK, where present) is not used: its open-file mode refuses a name that does not
// exist yet, and its save mode has another caption and asks before overwriting.
#include "FltkBackend.h"
#include "FltkDialog.h"
#include "FltkPreferences.h"

#include "FileDialog.h"
#include "WindowBackend.h"

#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_File_Browser.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Menu_.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/filename.H>
#include <FL/fl_ask.H>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

void SetChooserLabels()
{
    Fl_File_Chooser::add_favorites_label = "Adicionar aos favoritos";
    Fl_File_Chooser::all_files_label = "Todos os arquivos (*)";
    Fl_File_Chooser::custom_filter_label = "Novo filtro:";
    Fl_File_Chooser::existing_file_label = "Escolha um arquivo existente.";
    Fl_File_Chooser::favorites_label = "Favoritos";
    Fl_File_Chooser::filename_label = "Nome:";
    Fl_File_Chooser::filesystems_label = "Sistemas de arquivos";
    Fl_File_Chooser::hidden_label = "Mostrar arquivos ocultos";
    Fl_File_Chooser::manage_favorites_label = "Organizar favoritos";
    Fl_File_Chooser::new_directory_label = "Nome da nova pasta?";
    Fl_File_Chooser::new_directory_tooltip = "Criar uma nova pasta.";
    Fl_File_Chooser::preview_label = "Visualizar";
    Fl_File_Chooser::save_label = "Salvar";
    Fl_File_Chooser::show_label = "Tipo:";
}

// The toolkit reads a filter's patterns from the parentheses of its name; the names are
// shown as the program writes them and the patterns applied apart, as braces.
std::string ChooserFilterNames(const FileChooserRequest& request)
{
    std::string names;
    for (const FileFilter& entry : request.filters) {
        if (!names.empty())
            names += '\t';
        names += entry.name;
    }
    return names.empty() ? std::string("*") : names;
}

std::string ChooserPattern(const FileFilter& entry)
{
    std::string pattern;
    for (std::size_t i = 0; i < entry.patterns.size(); ++i)
        pattern += (i ? "," : "") + entry.patterns[i];
    return entry.patterns.size() > 1 ? "{" + pattern + "}" : pattern;
}

template <typename Widget> Widget* FindChild(Fl_Group* group, const char* label = nullptr)
{
    for (int i = 0; i < group->children(); ++i) {
        Fl_Widget* child = group->child(i);
        if (auto* found = dynamic_cast<Widget*>(child))
            if (!label || (child->label() && std::strcmp(child->label(), label) == 0))
                return found;
        if (Fl_Group* inner = child->as_group())
            if (Widget* found = FindChild<Widget>(inner, label))
                return found;
    }
    return nullptr;
}

// The chooser's own handling of its name box takes a typed name relative to the process's
// folder and completes it under the cursor; the name box here is plain text, read once
// when the user accepts it.
struct ChooserState {
    Fl_File_Chooser* chooser = nullptr;
    Fl_Window* window = nullptr;
    Fl_File_Input* name = nullptr;
    Fl_Return_Button* ok = nullptr;
    Fl_Choice* show = nullptr;
    Fl_File_Browser* list = nullptr;
    std::vector<std::string> patterns; // the browser keeps a pointer to the one it shows
    Fl_Callback* showCallback = nullptr;
    void* showData = nullptr;
    Fl_Callback* newFolderCallback = nullptr;
    void* newFolderData = nullptr;
    std::string folder;
    bool accepted = false;
    bool cancelled = false;
    bool multiple = false;
    std::vector<CString> paths;

    // The name box holds the folder shown, selected: a name typed replaces it.
    void SelectName()
    {
        folder = chooser->directory();
        // With its slash, so that a name typed after it is inside it.
        if (folder == name->value() && folder != "/")
            name->value((folder + "/").c_str());
        name->take_focus();
        name->position(name->size(), 0);
        UpdateOk();
    }

    void UpdateOk()
    {
        if (ok && name->size() > 0)
            ok->activate();
        else if (ok)
            ok->deactivate();
    }

    void ApplyFilter()
    {
        if (!show || !list)
            return;
        int index = show->value();
        if (index >= 0 && static_cast<std::size_t>(index) < patterns.size()) {
            list->filter(patterns[static_cast<std::size_t>(index)].c_str());
            chooser->rescan_keep_filename();
        }
    }

    // Files selected in the list (Ctrl or Shift and a click), when the chooser takes several.
    bool AcceptSelection()
    {
        if (!multiple || chooser->count() < 2)
            return false;
        paths.clear();
        for (int i = 1; i <= chooser->count(); ++i) {
            const char* selected = chooser->value(i);
            if (selected && *selected)
                paths.push_back(ResolveTypedFileName(CString(chooser->directory()), CString(selected)));
        }
        return !paths.empty();
    }

    // Several files selected, or typed in quotes, are the answer; else a folder opens and
    // anything else is it.
    void Accept()
    {
        if (AcceptSelection()) {
            accepted = true;
            window->hide();
            return;
        }
        const CString folder(chooser->directory());
        std::vector<CString> typed = multiple
                                         ? ResolveTypedFileNames(folder, CString(name->value()))
                                         : std::vector<CString>{ResolveTypedFileName(folder, CString(name->value()))};
        if (typed.size() > 1) {
            paths = std::move(typed);
            accepted = true;
            window->hide();
            return;
        }
        CString chosen = typed.front();
        if (chosen.IsEmpty())
            return;
        if (fl_filename_isdir(chosen.GetString())) {
            chooser->directory(chosen.GetString());
            SelectName();
            return;
        }
        paths = {chosen};
        accepted = true;
        window->hide();
    }
};

// The chooser is laid out in pixels for 96 dots per inch: every widget, its texts and the
// window grow by the screen's scale. Each group's sizes are taken again afterwards, so that
// the window resizes from the scaled layout.
void ScaleChooser(Fl_Widget* widget, double scale)
{
    auto scaled = [scale](int value) { return static_cast<int>(std::lround(value * scale)); };
    widget->labelsize(scaled(widget->labelsize()));
    if (auto* input = dynamic_cast<Fl_Input_*>(widget))
        input->textsize(scaled(input->textsize()));
    if (auto* browser = dynamic_cast<Fl_File_Browser*>(widget)) {
        browser->textsize(scaled(browser->textsize()));
        browser->scrollbar_size(scaled(Fl::scrollbar_size()));
        browser->iconsize(static_cast<uchar>(std::min(255, scaled(browser->iconsize()))));
    }
    if (auto* menu = dynamic_cast<Fl_Menu_*>(widget))
        menu->textsize(scaled(menu->textsize()));
    if (Fl_Group* group = widget->as_group()) {
        for (int i = 0; i < group->children(); ++i)
            ScaleChooser(group->child(i), scale);
    }
    // A window's children are placed in its own coordinates, its position is the screen's.
    int x = widget->as_window() ? widget->x() : scaled(widget->x());
    int y = widget->as_window() ? widget->y() : scaled(widget->y());
    widget->Fl_Widget::resize(x, y, scaled(widget->w()), scaled(widget->h()));
    if (Fl_Group* group = widget->as_group())
        group->init_sizes();
}

} // namespace

bool FltkBackend::RunFileChooser(const FileChooserRequest& request, std::vector<CString>& paths)
{
    static bool labelsSet = false;
    if (!labelsSet) {
        SetChooserLabels();
        labelsSet = true;
    }
    std::string names = ChooserFilterNames(request);
    std::string folder = request.initialFolder.IsEmpty() ? std::string(".") : request.initialFolder.Str();
    // The chooser reads and writes its preferences file as it is made and when its preview
    // is switched off.
    std::optional<Fl_File_Chooser> made;
    const bool multiple = (request.flags & OFN_ALLOWMULTISELECT) != 0;
    const int type = Fl_File_Chooser::CREATE | (multiple ? Fl_File_Chooser::MULTI : 0);
    WithoutUserPreferences([&] {
        made.emplace(folder.c_str(), names.c_str(), type, request.title.GetString());
        made->preview(0);
    });
    Fl_File_Chooser& chooser = *made;
    chooser.ok_label(request.openFileDialog ? "Abrir" : "Salvar");
    if (!request.initialName.IsEmpty())
        chooser.value(request.initialName.GetString());

    ChooserState state;
    state.chooser = &chooser;
    state.multiple = multiple;
    state.window = chooser.newButton->top_window();
    state.name = FindChild<Fl_File_Input>(state.window);
    state.ok = FindChild<Fl_Return_Button>(state.window);
    state.show = FindChild<Fl_Choice>(state.window);
    state.list = FindChild<Fl_File_Browser>(state.window);
    for (const FileFilter& entry : request.filters)
        state.patterns.push_back(ChooserPattern(entry));
    if (!state.window || !state.name)
        return false;
    // Favourites are state kept between runs: the program keeps none.
    if (auto* favorites = FindChild<Fl_Menu_Button>(state.window))
        favorites->hide();
    // Its switch would be remembered in the preferences; the chooser shows no preview.
    chooser.previewButton->hide();

    state.name->when(FL_WHEN_CHANGED | FL_WHEN_ENTER_KEY_ALWAYS);
    state.name->callback(
        [](Fl_Widget*, void* data) {
            auto* self = static_cast<ChooserState*>(data);
            bool enter = Fl::event() == FL_KEYBOARD && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter);
            // A click on a folder of the path bar above the name box opens that folder.
            bool pathBar = Fl::event() == FL_RELEASE && fl_filename_isdir(self->name->value());
            if (enter || pathBar)
                self->Accept();
            else
                self->UpdateOk();
        },
        &state);
    if (state.ok)
        state.ok->callback([](Fl_Widget*, void* data) { static_cast<ChooserState*>(data)->Accept(); }, &state);
    // Cancel, Esc and the close box answer nothing, whatever the name box holds. The
    // window's own data is the chooser, which its widgets' callbacks look up: it stays.
    static ChooserState* running = nullptr;
    running = &state;
    auto cancel = [](Fl_Widget*, void*) {
        running->cancelled = true;
        running->window->hide();
    };
    if (Fl_Button* button = FindChild<Fl_Button>(state.window, fl_cancel))
        button->callback(cancel);
    state.window->callback(cancel);
    if (state.show) {
        state.showCallback = state.show->callback();
        state.showData = state.show->user_data();
        state.show->callback(
            [](Fl_Widget* widget, void* data) {
                auto* self = static_cast<ChooserState*>(data);
                if (self->showCallback)
                    self->showCallback(widget, self->showData);
                self->ApplyFilter();
            },
            &state);
    }
    state.newFolderCallback = chooser.newButton->callback();
    state.newFolderData = chooser.newButton->user_data();
    chooser.newButton->callback(
        [](Fl_Widget* widget, void* data) {
            auto* self = static_cast<ChooserState*>(data);
            fl_message_title("Nova pasta");
            if (self->newFolderCallback)
                self->newFolderCallback(widget, self->newFolderData);
        },
        &state);

    if (Scale() != 1)
        ScaleChooser(state.window, Scale());

    FltkDialog* owner = dynamic_cast<FltkDialog*>(request.owner);
    int ownerFocus = owner ? owner->GetFocusId() : 0;
    chooser.show();
    state.ApplyFilter();
    // The chooser opens under the mouse pointer; it belongs over its dialog.
    int x = 0;
    int y = 0;
    CenterWindowPosition(state.window->w(), state.window->h(), owner ? owner->Window() : nullptr, x, y);
    state.window->position(x, y);
    TakeKeyboardFocus(state.window);
    state.SelectName();
    while (chooser.shown()) {
        Fl::wait();
        // Every way into another folder (a double click, the favourites, a new folder)
        // shows it in the name box again.
        if (chooser.shown() && state.folder != chooser.directory())
            state.SelectName();
        else
            state.UpdateOk();
    }
    Fl::flush();
    if (owner)
        owner->RegainFocus(ownerFocus);

    // A double click on a file closes the chooser with its full path in the name box.
    if (!state.accepted && !state.cancelled && state.name->size() > 0) {
        CString chosen = ResolveTypedFileName(CString(chooser.directory()), CString(state.name->value()));
        if (!chosen.IsEmpty() && !fl_filename_isdir(chosen.GetString())) {
            state.paths = {chosen};
            state.accepted = true;
        }
    }
    if (!state.accepted)
        return false;
    paths = state.paths;
    return true;
}
