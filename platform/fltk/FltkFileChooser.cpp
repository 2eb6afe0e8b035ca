// FLTK's own file chooser, in Portuguese. It accepts a name that does not exist yet and
// asks nothing about one that does, as the dialog's open-file choosers need.
#include "FltkBackend.h"
#include "FltkDialog.h"

#include "WindowBackend.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Window.H>

#include <string>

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

std::string ChooserFilter(const FileChooserRequest& request)
{
    std::string filter;
    for (const FileFilter& entry : request.filters) {
        if (!filter.empty())
            filter += '\t';
        // FLTK shows the patterns in parentheses after the name and reads them from
        // there: a name's own "(*.tif)" gives way to them. FLTK matches without regard to case.
        std::string name = entry.name.substr(0, entry.name.find('('));
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        filter += name + " (";
        if (entry.patterns.size() > 1)
            filter += '{';
        for (std::size_t i = 0; i < entry.patterns.size(); ++i) {
            if (i)
                filter += ',';
            filter += entry.patterns[i];
        }
        if (entry.patterns.size() > 1)
            filter += '}';
        filter += ')';
    }
    return filter.empty() ? std::string("*") : filter;
}

// The chooser's name box, to be found in its window.
Fl_File_Input* FindNameBox(Fl_Group* group)
{
    for (int i = 0; i < group->children(); ++i) {
        Fl_Widget* child = group->child(i);
        if (auto* input = dynamic_cast<Fl_File_Input*>(child))
            return input;
        if (Fl_Group* inner = child->as_group())
            if (Fl_File_Input* found = FindNameBox(inner))
                return found;
    }
    return nullptr;
}

} // namespace

bool FltkBackend::RunFileChooser(const FileChooserRequest& request, CString& path)
{
    static bool labelsSet = false;
    if (!labelsSet) {
        SetChooserLabels();
        labelsSet = true;
    }
    std::string filter = ChooserFilter(request);
    Fl_File_Chooser chooser(".", filter.c_str(), Fl_File_Chooser::CREATE, request.title.GetString());
    chooser.ok_label(request.openFileDialog ? "Abrir" : "Salvar");
    chooser.preview(0);
    if (!request.initialName.IsEmpty())
        chooser.value(request.initialName.GetString());

    chooser.show();
    // The chooser opens under the mouse pointer; it belongs over its dialog.
    if (Fl_Window* window = chooser.newButton->top_window()) {
        auto* owner = dynamic_cast<FltkDialog*>(request.owner);
        int x = 0;
        int y = 0;
        CenterWindowPosition(window->w(), window->h(), owner ? owner->Window() : nullptr, x, y);
        window->position(x, y);
        // The folder shows selected; a name typed over it would be taken relative to the
        // folder at every keystroke. Typing goes after the folder instead.
        if (Fl_File_Input* name = FindNameBox(window))
            name->position(name->size());
    }
    while (chooser.shown())
        Fl::wait();
    Fl::flush();

    const char* chosen = chooser.count() > 0 ? chooser.value() : nullptr;
    if (!chosen || !*chosen)
        return false;
    path = chosen;
    return true;
}
