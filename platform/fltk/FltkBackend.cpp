#include "FltkBackend.h"

#include "FltkDialog.h"
#include "FltkPreferences.h"
#include "ScreenScale.h"

#include "AppTitle.h"
#include "WindowBackend.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

void SetPortugueseLabels()
{
    fl_ok = "OK";
    fl_cancel = "Cancelar";
    fl_yes = "Sim";
    fl_no = "Não";
    fl_close = "Fechar";
}

// The windows or atoms a property of the root window lists; empty when it is missing.
std::vector<unsigned long> RootWindowIds(const char* propertyName, Atom type, long maxCount)
{
    Atom property = XInternAtom(fl_display, propertyName, False);
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> ids;
    if (XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), property, 0, maxCount, False, type,
                           &actualType, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        // Xlib hands 32-bit items over as longs.
        auto* items = reinterpret_cast<unsigned long*>(data);
        ids.assign(items, items + count);
    }
    if (data)
        XFree(data);
    return ids;
}

// FLTK installs its lenient X error handler only when it opens the display itself. A
// protocol error is a race with another client, such as a window manager that ended and left
// its check window named on the root window: the program goes on instead of Xlib ending it.
int ContinueAfterXError(Display* display, XErrorEvent* error)
{
    // A window another client destroyed is ordinary; anything else is worth a line.
    if (error->error_code == BadWindow)
        return 0;
    char text[256] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "%s: X: %s (pedido %d)\n", AfxGetAppTitle().GetString(), text, error->request_code);
    return 0;
}

} // namespace

FltkBackend& FltkBackend::Instance()
{
    static FltkBackend backend;
    return backend;
}

namespace {

std::optional<std::string> Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? std::optional<std::string>(value) : std::nullopt;
}

double ReadScreenScale()
{
    ScaleSources sources;
    sources.pardovexScale = Environment("PARDOVEX_SCALE");
    sources.gdkScale = Environment("GDK_SCALE");
    if (fl_display) {
        if (const char* resources = XResourceManagerString(fl_display))
            sources.resources = resources;
        int widthMm = DisplayWidthMM(fl_display, fl_screen);
        if (widthMm > 0)
            sources.physicalDpi = DisplayWidth(fl_display, fl_screen) * 25.4 / widthMm;
    }
    return ChooseScreenScale(sources);
}

} // namespace

int FltkBackend::Scaled(int pixels) const
{
    return static_cast<int>(std::lround(pixels * m_scale));
}

FltkBackend::FltkBackend() : m_scale(ReadScreenScale())
{
    SetPortugueseLabels();
    ReadToolkitOptionsWithoutPreferences();
    Fl::visible_focus(1);
    Fl::event_dispatch(&FltkBackend::DispatchEvent);
}

void CenterWindowPosition(int w, int h, Fl_Window* over, int& x, int& y)
{
    int areaX = 0, areaY = 0, areaW = 0, areaH = 0;
    if (over && over->shown()) {
        areaX = over->x();
        areaY = over->y();
        areaW = over->w();
        areaH = over->h();
    } else {
        Fl::screen_work_area(areaX, areaY, areaW, areaH);
    }
    x = areaX + (areaW - w) / 2;
    y = areaY + (areaH - h) / 2;
    // Keep the window on the screen it centres on.
    int screenX = 0, screenY = 0, screenW = 0, screenH = 0;
    Fl::screen_work_area(screenX, screenY, screenW, screenH, x + w / 2, y + h / 2);
    x = std::max(screenX, std::min(x, screenX + screenW - w));
    y = std::max(screenY, std::min(y, screenY + screenH - h));
}

bool WindowManagerRunning()
{
    if (!fl_display)
        return false;
    // The manager keeps a window of its own named on the root window while it runs.
    std::vector<unsigned long> check = RootWindowIds("_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1);
    if (check.size() != 1 || !check[0])
        return false;
    XWindowAttributes attributes;
    // A manager that ended leaves the property naming a window that is gone.
    return XGetWindowAttributes(fl_display, check[0], &attributes) != 0;
}

bool WindowManagerSupports(const char* atomName)
{
    if (!WindowManagerRunning())
        return false;
    Atom wanted = XInternAtom(fl_display, atomName, False);
    std::vector<unsigned long> supported = RootWindowIds("_NET_SUPPORTED", XA_ATOM, 4096);
    return std::find(supported.begin(), supported.end(), wanted) != supported.end();
}

void TakeKeyboardFocus(Fl_Window* window)
{
    if (!fl_display || !window->shown() || WindowManagerRunning())
        return;
    XSetInputFocus(fl_display, fl_xid(window), RevertToPointerRoot, CurrentTime);
    XFlush(fl_display);
}

void SetModalFrameHints(Fl_Window* window, WindowRole role)
{
    if (!fl_display || !window->shown())
        return;
    // A modal frame can be moved and closed, neither minimised, maximised nor sized.
    constexpr unsigned long functionsAndDecorations = 1 | 2;
    constexpr unsigned long moveAndClose = (1 << 2) | (1 << 5);
    constexpr unsigned long borderTitleAndMenu = (1 << 1) | (1 << 3) | (1 << 4);
    unsigned long hints[5] = {functionsAndDecorations, moveAndClose, borderTitleAndMenu, 0, 0};
    Atom atom = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
    // Window managers read the hints when they take a window on: FLTK maps it at once,
    // so it is withdrawn and mapped again with them.
    Window xid = fl_xid(window);
    XWithdrawWindow(fl_display, xid, fl_screen);
    XSync(fl_display, False);
    XChangeProperty(fl_display, xid, atom, atom, 32, PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
    // A box over the main window is a dialog: managers give it no minimise or maximise of
    // their own, and keep it over its owner.
    Atom type = XInternAtom(
        fl_display, role == WindowRole::Dialog ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL", False);
    XChangeProperty(fl_display, xid, XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&type), 1);
    XMapWindow(fl_display, xid);
    XSync(fl_display, False);
}

std::unique_ptr<DialogPeer> FltkBackend::CreateDialogPeer(CDialog& dialog, const DialogTemplate& dialogTemplate)
{
    return std::make_unique<FltkDialog>(*this, dialog, dialogTemplate);
}

void FltkBackend::DialogHidden(FltkDialog* dialog)
{
    m_dialogs.erase(std::remove(m_dialogs.begin(), m_dialogs.end(), dialog), m_dialogs.end());
}

FltkDialog* FltkBackend::DialogOf(Fl_Window* window) const
{
    for (FltkDialog* dialog : m_dialogs)
        if (dialog->Window() == window)
            return dialog;
    return nullptr;
}

int FltkBackend::DispatchEvent(int event, Fl_Window* window)
{
    // Dialog keys are the dialog's before any control sees them.
    if (event == FL_KEYBOARD && !Fl::grab()) {
        Fl_Window* target = Fl::modal() ? Fl::modal() : window;
        if (FltkDialog* dialog = Instance().DialogOf(target))
            if (dialog->HandleKey(Fl::event_key(), Fl::event_state()))
                return 1;
    }
    return Fl::handle_(event, window);
}

void FltkBackend::EndHandler()
{
    if (--m_handlerDepth > 0)
        return;
    m_handlerDepth = 0;
    std::unique_ptr<XEvent> closeRequest = std::move(m_closeRequest);
    if (m_repaintedDuringHandler) {
        m_repaintedDuringHandler = false;
        DiscardPendingInput();
        // The key that asked to close survives the input dropped: the dialog reads it next.
        if (closeRequest && closeRequest->type == KeyPress)
            XPutBackEvent(fl_display, closeRequest.get());
    }
}

namespace {

struct CloseRequestSearch {
    Atom protocols;
    Atom deleteWindow;
    KeyCode escape;
    KeyCode f4;
    XEvent found;
    bool any;
};

// Looks at each queued event and takes none: the queue stays as it is.
Bool IsCloseRequest(Display*, XEvent* event, XPointer data)
{
    auto* search = reinterpret_cast<CloseRequestSearch*>(data);
    if (search->any)
        return False;
    bool close = false;
    if (event->type == ClientMessage)
        close = event->xclient.message_type == search->protocols && event->xclient.format == 32 &&
                static_cast<Atom>(event->xclient.data.l[0]) == search->deleteWindow;
    else if (event->type == KeyPress)
        close = (search->escape && event->xkey.keycode == search->escape) ||
                (search->f4 && event->xkey.keycode == search->f4 && (event->xkey.state & Mod1Mask));
    if (close) {
        search->found = *event;
        search->any = true;
    }
    return False;
}

} // namespace

bool FltkBackend::CloseRequestedWhileBusy()
{
    if (m_closeRequest)
        return true;
    if (!fl_display || m_handlerDepth == 0)
        return false;
    auto now = std::chrono::steady_clock::now();
    if (now - m_lastCloseCheck < kCloseCheckInterval)
        return false;
    m_lastCloseCheck = now;
    CloseRequestSearch search{XInternAtom(fl_display, "WM_PROTOCOLS", False),
                              XInternAtom(fl_display, "WM_DELETE_WINDOW", False),
                              XKeysymToKeycode(fl_display, XK_Escape),
                              XKeysymToKeycode(fl_display, XK_F4),
                              {},
                              false};
    // Reads what the server has sent without waiting, then looks through the queue.
    XEventsQueued(fl_display, QueuedAfterFlush);
    XEvent unused;
    XCheckIfEvent(fl_display, &unused, IsCloseRequest, reinterpret_cast<XPointer>(&search));
    if (!search.any)
        return false;
    m_closeRequest = std::make_unique<XEvent>(search.found);
    return true;
}

void FltkBackend::RepaintDuringJob()
{
    if (!fl_display)
        return;
    auto now = std::chrono::steady_clock::now();
    if (now - m_lastRepaint < kRepaintInterval)
        return;
    m_lastRepaint = now;
    if (m_handlerDepth > 0)
        m_repaintedDuringHandler = true;

    // FLTK reads Expose events only while it waits for input: turn them into damage
    // here so that windows uncovered during the job are painted again.
    XEvent event;
    while (XCheckTypedEvent(fl_display, Expose, &event)) {
        if (Fl_Window* window = fl_find(event.xexpose.window))
            window->damage(FL_DAMAGE_EXPOSE, event.xexpose.x, event.xexpose.y, event.xexpose.width,
                           event.xexpose.height);
    }
    Fl::flush();
}

void FltkBackend::BeginWaitCursor()
{
    if (m_waitDepth++ == 0)
        ShowDialogCursors(true);
}

void FltkBackend::EndWaitCursor()
{
    if (m_waitDepth > 0 && --m_waitDepth == 0)
        ShowDialogCursors(false);
}

void FltkBackend::ShowDialogCursors(bool wait)
{
    for (FltkDialog* dialog : m_dialogs)
        if (dialog->Window()->shown())
            dialog->Window()->cursor(wait ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT);
    // No event loop runs during the job: the server hears of it now.
    if (fl_display)
        XFlush(fl_display);
}

void FltkBackend::DiscardPendingInput()
{
    if (!fl_display)
        return;
    // Nothing typed or clicked while the job kept the dialog busy fires afterwards.
    XSync(fl_display, False);
    XEvent event;
    constexpr long inputMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    while (XCheckMaskEvent(fl_display, inputMask, &event)) {
    }
}

PlatformBackend& AfxGetWindowBackend()
{
    // Without a display FLTK would end the program with an English message.
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        const char* name = std::getenv("DISPLAY");
        std::fprintf(stderr,
                     "%s: não foi possível abrir a tela%s%s%s. Inicie o programa num ambiente gráfico "
                     "(ou com xvfb-run) ou use pardovex-batch.\n",
                     AfxGetAppTitle().GetString(), name ? " \"" : "", name ? name : "", name ? "\"" : "");
        std::exit(1);
    }
    XSetErrorHandler(ContinueAfterXError);
    fl_open_display(display);
    return FltkBackend::Instance();
}
