/*
 * Wraps the window, control, icon, menu and file chooser calls of Windows so that callers pass
 * plain types and UTF-8 text, which is converted to and from UTF-16 here. A dialog is created
 * hidden, with its DialogEvents pointer kept in the window's user data; the dialog procedure reads
 * it back and forwards commands, closing and help. RunModalLoop pumps messages until the caller's
 * flag turns true, and WakeModalLoop makes it look at the flag again. DestroyWindow cuts the link
 * to the events object before the window goes.
 */
#include "NativeWindows.h"

#include "ChooserList.h"
#include "SystemText.h"
#include "WideText.h"

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include <cstring>

namespace native {

namespace {

HWND H(Window window)
{
    return static_cast<HWND>(window);
}

// Null until WM_INITDIALOG has stored the pointer, and again once DestroyWindow has cleared it.
DialogEvents* EventsOf(HWND window)
{
    return reinterpret_cast<DialogEvents*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The dialog layer above decides what each command does; the system keeps its own handling
// of everything else (painting, the keyboard's dialog keys, moving, the menu itself).
INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // lParam is the last argument of CreateDialogParamW, so the link exists before that call
        // returns.
        SetWindowLongPtrW(window, GWLP_USERDATA, lParam);
        return FALSE; // the dialog layer sets the focus itself
    }
    // Some messages, such as WM_SETFONT, come before WM_INITDIALOG; with no events object yet they
    // are left to the system.
    DialogEvents* events = EventsOf(window);
    if (!events)
        return FALSE;
    switch (message) {
    case WM_COMMAND:
        events->Command(wParam, lParam);
        return TRUE;
    case WM_SYSCOMMAND:
        if (events->SystemCommand(wParam, lParam)) {
            // A dialog procedure's return value only says whether the message was handled; the
            // message's own result goes through DWLP_MSGRESULT.
            SetWindowLongPtrW(window, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        events->Close();
        return TRUE;
    case WM_HELP:
        events->Help();
        return TRUE;
    default:
        return FALSE;
    }
}

// The number of wait cursor requests still open; only the change from 0 to 1 and back touches the
// cursor.
int g_waitDepth = 0;

} // namespace

Window CreateDialogWindow(int templateId, Window owner, DialogEvents* events)
{
    // Runs once, before the first dialog: a template that holds a progress bar cannot be created
    // while that control's class is unregistered.
    static bool controlsReady = [] {
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
        return InitCommonControlsEx(&controls) != FALSE;
    }();
    (void)controlsReady;
    // The events object must outlive the window or be unlinked by DestroyWindow, since the window
    // keeps only its bare pointer.
    HWND window = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), H(owner), DialogProcedure,
                                     reinterpret_cast<LPARAM>(events));
    if (window)
        ShowWindow(window, SW_HIDE);
    return window;
}

void DestroyWindow(Window window)
{
    // Destroying a window sends it further messages; with the pointer cleared first, none of them
    // reaches an events object that is itself being destroyed.
    SetWindowLongPtrW(H(window), GWLP_USERDATA, 0);
    ::DestroyWindow(H(window));
}

// ended is a reference because it changes while the loop runs, inside a handler called for one of
// the dispatched messages. It is read again before each wait.
void RunModalLoop(Window window, Window owner, const bool& ended)
{
    if (owner)
        EnableWindow(H(owner), FALSE);
    ShowWindow(H(window), SW_SHOW);
    MSG message;
    // GetMessageW gives 0 for WM_QUIT and -1 for an error, and either ends the loop as well.
    while (!ended && GetMessageW(&message, nullptr, 0, 0) > 0) {
        // IsDialogMessageW handles Tab, the arrows, Enter and Esc, and dispatches what it takes; a
        // message it took must not be dispatched a second time.
        if (!IsDialogMessageW(H(window), &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // The owner takes the activation back before this window goes.
    if (owner) {
        // A disabled window cannot be activated, so enabling comes first. Were the dialog hidden
        // before this, the system could activate another program's window.
        EnableWindow(H(owner), TRUE);
        SetActiveWindow(H(owner));
    }
    ShowWindow(H(window), SW_HIDE);
}

void WakeModalLoop(Window window)
{
    // GetMessageW sleeps while the queue is empty, so a changed flag alone would go unnoticed;
    // this message does nothing but end the wait.
    PostMessageW(H(window), WM_NULL, 0, 0);
}

// Without an owner the window is centred in the work area, the screen less the taskbar.
void CenterOver(Window window, Window owner)
{
    RECT area;
    if (owner)
        GetWindowRect(H(owner), &area);
    else
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT own;
    GetWindowRect(H(window), &own);
    int width = own.right - own.left, height = own.bottom - own.top;
    // With an owner from 100 to 500 and a window 200 wide, x is 100 + (400 - 200) / 2 = 200. A
    // window wider than the owner sticks out equally on both sides.
    int x = area.left + (area.right - area.left - width) / 2;
    int y = area.top + (area.bottom - area.top - height) / 2;
    SetWindowPos(H(window), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string ControlText(Window window, int id)
{
    HWND control = GetDlgItem(H(window), id);
    if (!control)
        return {};
    // One more than the length, because GetWindowTextW also writes a terminating NUL. The reported
    // length can exceed the real one, so the string is then cut to the count actually copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return Utf8FromWide(text);
}

void SetControlText(Window window, int id, const std::string& text)
{
    SetDlgItemTextW(H(window), id, WideFromUtf8(text).c_str());
}

std::intptr_t SendToControl(Window window, int id, unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    return SendDlgItemMessageW(H(window), id, message, wParam, lParam);
}

// The converted text is a temporary that lives until the end of the whole expression, long enough
// because the send returns only after the list box has handled it.
int ListAddString(Window window, int id, const std::string& text)
{
    return static_cast<int>(
        SendDlgItemMessageW(H(window), id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromUtf8(text).c_str())));
}

int ListCount(Window window, int id)
{
    return static_cast<int>(SendDlgItemMessageW(H(window), id, LB_GETCOUNT, 0, 0));
}

int ListSelection(Window window, int id)
{
    return static_cast<int>(SendDlgItemMessageW(H(window), id, LB_GETCURSEL, 0, 0));
}

int ListSelect(Window window, int id, int index)
{
    return static_cast<int>(SendDlgItemMessageW(H(window), id, LB_SETCURSEL, static_cast<WPARAM>(index), 0));
}

std::string ListText(Window window, int id, int index)
{
    LRESULT length = SendDlgItemMessageW(H(window), id, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    // An index outside the list gives LB_ERR, and the caller gets an empty string.
    if (length == LB_ERR)
        return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    LRESULT copied = SendDlgItemMessageW(H(window), id, LB_GETTEXT, static_cast<WPARAM>(index),
                                         reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied == LB_ERR ? 0 : static_cast<std::size_t>(copied));
    return Utf8FromWide(text);
}

bool IsControl(Window window, int id)
{
    return GetDlgItem(H(window), id) != nullptr;
}

void EnableControl(Window window, int id, bool enable)
{
    EnableWindow(GetDlgItem(H(window), id), enable ? TRUE : FALSE);
}

bool IsControlEnabled(Window window, int id)
{
    return IsWindowEnabled(GetDlgItem(H(window), id)) != FALSE;
}

int FocusId(Window window)
{
    HWND focus = GetFocus();
    // The focus may lie in another window of the program; 0 then means that no control of this one
    // has it.
    return focus && IsChild(H(window), focus) ? GetDlgCtrlID(focus) : 0;
}

// WM_NEXTDLGCTL, unlike a bare SetFocus, also moves the default button's border. TRUE says that
// wParam is a control's handle and not a direction.
void SetFocusId(Window window, int id)
{
    if (HWND control = GetDlgItem(H(window), id))
        SendMessageW(H(window), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

bool IsIconic(Window window)
{
    return ::IsIconic(H(window)) != FALSE;
}

void ClientSize(Window window, int& width, int& height)
{
    RECT client = {};
    GetClientRect(H(window), &client);
    // A client rectangle starts at 0,0, so its right and bottom edges are the width and height.
    width = client.right;
    height = client.bottom;
}

Icon MakeIcon(int width, int height, const std::vector<std::uint32_t>& pixels)
{
    // The V5 header can name an alpha mask, which the icon's transparency needs; the four masks
    // match pixels written as 0xAARRGGBB.
    BITMAPV5HEADER header = {};
    header.bV5Size = sizeof header;
    header.bV5Width = width;
    header.bV5Height = -height; // rows top to bottom
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour =
        CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!colour)
        return nullptr;
    // pixels must hold exactly width * height values: the bitmap has room for no more, and at 32
    // bits a row needs no padding.
    std::memcpy(bits, pixels.data(), pixels.size() * sizeof(std::uint32_t));
    HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
    ICONINFO info = {TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so they are freed here whether or not the icon was
    // made.
    DeleteObject(colour);
    DeleteObject(mask);
    return icon;
}

void SetWindowIcon(Window window, Icon icon, bool big)
{
    // The window goes on using the handle, so the icon must exist as long as it is set.
    SendMessageW(H(window), WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

void DrawIconAt(Window window, int x, int y, Icon icon)
{
    HDC context = GetDC(H(window));
    DrawIcon(context, x, y, static_cast<HICON>(icon));
    ReleaseDC(H(window), context);
}

void AppendSystemMenu(Window window, unsigned flags, std::uintptr_t id, const std::string& text)
{
    // FALSE asks for the window's own copy of the system menu, which may be changed; TRUE would
    // reset it.
    HMENU menu = GetSystemMenu(H(window), FALSE);
    if (!menu)
        return;
    if (flags & MF_SEPARATOR)
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    else
        AppendMenuW(menu, flags, id, WideFromUtf8(text).c_str());
}

// Looks for each form a close can take before it is dispatched: the system command, WM_CLOSE, Esc,
// and a mouse press on the close box. PM_NOREMOVE leaves the message for the modal loop to act on
// later.
bool CloseWaiting(Window window)
{
    MSG message;
    // The system uses the low four bits of the command itself, so 0xF063 must also count as
    // SC_CLOSE, 0xF060.
    if (PeekMessageW(&message, H(window), WM_SYSCOMMAND, WM_SYSCOMMAND, PM_NOREMOVE) &&
        (message.wParam & 0xFFF0) == SC_CLOSE)
        return true;
    if (PeekMessageW(&message, H(window), WM_CLOSE, WM_CLOSE, PM_NOREMOVE))
        return true;
    // Keys go to the control with the focus, a child of the dialog.
    if (PeekMessageW(&message, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) && message.wParam == VK_ESCAPE &&
        (message.hwnd == H(window) || IsChild(H(window), message.hwnd)))
        return true;
    if (PeekMessageW(&message, nullptr, WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, PM_NOREMOVE) && message.hwnd == H(window) &&
        message.wParam == HTCLOSE)
        return true;
    return false;
}

int ShowMessageBox(Window owner, const std::string& caption, const std::string& text, unsigned type)
{
    return MessageBoxW(H(owner), WideFromUtf8(text).c_str(), WideFromUtf8(caption).c_str(), type);
}

bool ChooseFileToOpen(const OpenFileRequest& request, std::vector<std::string>& paths)
{
    // "Name\0*.A;*.B\0...\0\0", as the filter string of the MFC form "Name|*.A;*.B|" becomes.
    std::wstring filter;
    for (const auto& [name, patterns] : request.filters) {
        filter += WideFromUtf8(name);
        filter += L'\0';
        filter += WideFromUtf8(patterns);
        filter += L'\0';
    }
    // Each pair already ends with a NUL; this extra one makes the empty entry that ends the list.
    filter += L'\0';
    std::wstring file(request.buffer, L'\0');
    std::wstring initial = WideFromUtf8(request.initialName);
    // A longer initial name is cut so that at least one NUL remains at the end. request.buffer
    // must therefore be at least 1.
    initial.copy(file.data(), request.buffer - 1);
    std::wstring extension = WideFromUtf8(request.defaultExtension);

    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = H(request.owner);
    // The structure only borrows these pointers, so filter, file and extension have to live until
    // the chooser returns.
    dialog.lpstrFilter = request.filters.empty() ? nullptr : filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(request.buffer);
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    // OFN_EXPLORER is forced because PathsFromChooserBuffer expects several names separated by
    // NULs, the form that flag gives.
    dialog.Flags = request.flags | OFN_EXPLORER | OFN_ENABLESIZING;
    // On this return paths keeps what the caller had in it.
    if (!GetOpenFileNameW(&dialog))
        return false;
    paths.clear();
    // The whole buffer is passed, NUL filling included; the split ends at the first empty entry.
    for (const std::wstring& path : PathsFromChooserBuffer(file))
        paths.push_back(Utf8FromWide(path));
    return !paths.empty();
}

void BeginWaitCursor()
{
    // Nested calls only count: after two begins, the first end leaves the wait cursor and the
    // second restores the arrow.
    if (g_waitDepth++ == 0)
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

void EndWaitCursor()
{
    // An end without a begin is ignored, so the depth stays at 0 or above.
    if (g_waitDepth > 0 && --g_waitDepth == 0)
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

} // namespace native
