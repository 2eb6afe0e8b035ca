// A drag source as a file manager is one, through the X drag-and-drop protocol (XDND 5):
// offers the given types, moves over a window, drops at a point, hands the data over on
// request and waits for the target's answer. The pointer is not moved: the target hears
// of the drag only through the protocol, as from any other program.
// Usage: pardovex-drag-source WINDOW X Y DATA TYPE...
//   WINDOW  the target's top-level window id; X, Y: the point within it
//   DATA    the bytes handed over, whatever type is asked for
// Exit status: 0 the drop was taken, 2 the target refused it, 3 no answer in time, 1 misuse.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/select.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

Display* g_display = nullptr;
Window g_source = 0;
Window g_target = 0;
std::string g_data;

Atom AtomNamed(const char* name)
{
    return XInternAtom(g_display, name, False);
}

void SendToTarget(const char* message, long l1, long l2, long l3, long l4)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = g_display;
    event.xclient.window = g_target;
    event.xclient.message_type = AtomNamed(message);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(g_source);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(g_display, g_target, False, NoEventMask, &event);
    XFlush(g_display);
}

// Hands the data over in whatever type the target asks for.
void AnswerSelectionRequest(const XSelectionRequestEvent& request)
{
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = request.display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = request.property != None ? request.property : request.target;
    XChangeProperty(g_display, request.requestor, reply.xselection.property, request.target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(g_data.data()), static_cast<int>(g_data.size()));
    XSendEvent(g_display, request.requestor, False, NoEventMask, &reply);
    XFlush(g_display);
}

// Waits for a client message of that name to the source window, answering selection
// requests meanwhile; false after the deadline.
bool WaitFor(const char* message, XClientMessageEvent& found, std::chrono::steady_clock::time_point deadline)
{
    Atom wanted = AtomNamed(message);
    int fd = ConnectionNumber(g_display);
    for (;;) {
        while (XPending(g_display)) {
            XEvent event;
            XNextEvent(g_display, &event);
            if (event.type == SelectionRequest)
                AnswerSelectionRequest(event.xselectionrequest);
            else if (event.type == ClientMessage && event.xclient.message_type == wanted) {
                found = event.xclient;
                return true;
            }
        }
        auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return false;
        auto micros = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
        timeval timeout{static_cast<time_t>(micros / 1000000), static_cast<suseconds_t>(micros % 1000000)};
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        select(fd + 1, &readable, nullptr, nullptr, &timeout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s WINDOW X Y DATA TYPE...\n", argv[0]);
        return 1;
    }
    g_display = XOpenDisplay(nullptr);
    if (!g_display) {
        std::fprintf(stderr, "%s: no display\n", argv[0]);
        return 1;
    }
    g_target = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    int x = std::atoi(argv[2]);
    int y = std::atoi(argv[3]);
    g_data = argv[4];
    std::vector<Atom> types;
    for (int i = 5; i < argc; ++i)
        types.push_back(AtomNamed(argv[i]));

    Window root = DefaultRootWindow(g_display);
    g_source = XCreateSimpleWindow(g_display, root, 0, 0, 1, 1, 0, 0, 0);
    XChangeProperty(g_display, g_source, AtomNamed("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(types.data()), static_cast<int>(types.size()));
    XSetSelectionOwner(g_display, AtomNamed("XdndSelection"), g_source, CurrentTime);

    // The target says which version it speaks by the XdndAware property of its window.
    Atom actual = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* aware = nullptr;
    if (XGetWindowProperty(g_display, g_target, AtomNamed("XdndAware"), 0, 1, False, AnyPropertyType, &actual, &format,
                           &count, &after, &aware) != Success ||
        !aware || count == 0) {
        std::fprintf(stderr, "%s: window 0x%lx takes no drops\n", argv[0], g_target);
        return 2;
    }
    long version = std::min(5L, static_cast<long>(*reinterpret_cast<unsigned long*>(aware)));
    XFree(aware);

    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    XTranslateCoordinates(g_display, g_target, root, x, y, &rootX, &rootY, &child);

    long moreThanThree = types.size() > 3 ? 1 : 0;
    SendToTarget("XdndEnter", (version << 24) | moreThanThree, types.size() > 0 ? static_cast<long>(types[0]) : 0,
                 types.size() > 1 ? static_cast<long>(types[1]) : 0,
                 types.size() > 2 ? static_cast<long>(types[2]) : 0);
    SendToTarget("XdndPosition", 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime,
                 static_cast<long>(AtomNamed("XdndActionCopy")));

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    XClientMessageEvent status{};
    if (!WaitFor("XdndStatus", status, deadline)) {
        std::fprintf(stderr, "%s: no XdndStatus\n", argv[0]);
        return 3;
    }
    if (!(status.data.l[1] & 1)) {
        SendToTarget("XdndLeave", 0, 0, 0, 0);
        return 2;
    }
    SendToTarget("XdndDrop", 0, CurrentTime, 0, 0);
    XClientMessageEvent finished{};
    if (!WaitFor("XdndFinished", finished, deadline)) {
        std::fprintf(stderr, "%s: no XdndFinished\n", argv[0]);
        return 3;
    }
    // Version 5 says whether the drop was taken; earlier ones only that it ended.
    bool taken = version < 5 || (finished.data.l[1] & 1);
    XCloseDisplay(g_display);
    return taken ? 0 : 2;
}
