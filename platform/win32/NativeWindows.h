// The Windows calls the back end makes, in plain C++ types: the platform layer's own
// Windows-like names and <windows.h> cannot meet in one file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace native {

using Window = void*;
using Icon = void*;

// What a dialog's window reports to the dialog layer; called on the dialog's thread.
class DialogEvents {
public:
    virtual ~DialogEvents() = default;
    virtual void Command(std::uintptr_t wParam, std::intptr_t lParam) = 0;
    // A system-menu command; true when the dialog layer carried it out, false to leave it
    // to the system's own handling (move, the menu itself).
    virtual bool SystemCommand(std::uintptr_t command, std::intptr_t lParam) = 0;
    virtual void Close() = 0;
    virtual void Help() = 0;
};

// Creates the dialog of template id from the executable's resources, hidden.
Window CreateDialogWindow(int templateId, Window owner, DialogEvents* events);
void DestroyWindow(Window window);
// Shows the window and handles its input (the system's dialog keys included) until ended is
// true; the owner takes no input meanwhile.
void RunModalLoop(Window window, Window owner, const bool& ended);
void WakeModalLoop(Window window);
void CenterOver(Window window, Window owner);

std::string ControlText(Window window, int id);
void SetControlText(Window window, int id, const std::string& text);
std::intptr_t SendToControl(Window window, int id, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
bool IsControl(Window window, int id);
// The system's list box id, through its LB_ messages; indexes from 0, -1 for LB_ERR.
int ListAddString(Window window, int id, const std::string& text);
int ListCount(Window window, int id);
int ListSelection(Window window, int id);
int ListSelect(Window window, int id, int index);
std::string ListText(Window window, int id, int index);
void EnableControl(Window window, int id, bool enable);
bool IsControlEnabled(Window window, int id);
int FocusId(Window window);
void SetFocusId(Window window, int id);
bool IsIconic(Window window);
void ClientSize(Window window, int& width, int& height);

// An icon made from 0xAARRGGBB pixels, rows top to bottom; kept for the program's life.
Icon MakeIcon(int width, int height, const std::vector<std::uint32_t>& pixels);
void SetWindowIcon(Window window, Icon icon, bool big);
void DrawIconAt(Window window, int x, int y, Icon icon);

void AppendSystemMenu(Window window, unsigned flags, std::uintptr_t id, const std::string& text);

// True while a close of window (close box, Alt+F4, Esc) waits in the queue; it stays there.
bool CloseWaiting(Window window);

int ShowMessageBox(Window owner, const std::string& caption, const std::string& text, unsigned type);

struct OpenFileRequest {
    Window owner = nullptr;
    std::vector<std::pair<std::string, std::string>> filters; // name, "*.A;*.B"
    std::string defaultExtension;
    std::string initialName;
    std::uint32_t flags = 0;
    std::size_t buffer = 260;
};
// GetOpenFileNameW: the paths chosen (several with OFN_ALLOWMULTISELECT); false when
// cancelled or when the answer does not fit the buffer.
bool ChooseFileToOpen(const OpenFileRequest& request, std::vector<std::string>& paths);

void BeginWaitCursor();
void EndWaitCursor();

} // namespace native
