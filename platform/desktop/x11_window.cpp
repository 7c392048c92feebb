// Window manager hints through Xlib.
#include "platform/desktop/x11_window.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace lx::desktop {
namespace {

struct X11Handles {
    Display* display = nullptr;
    ::Window window = 0;
};

X11Handles HandlesOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return {};
    }
    return {info.info.x11.display, info.info.x11.window};
}

int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

void IgnoreProtocolErrors() {
    XSetErrorHandler(IgnoreError);
}

namespace {

void (*g_onDisplayLost)() = nullptr;

int OnDisplayLost(Display*) {
    EndForLostDisplay();
}

// Whether a local display's socket accepts a connection (a server is there).
bool LocalServerAnswers(const std::string& display) {
    std::size_t colon = display.rfind(':');
    if (colon != 0 && display.compare(0, colon, "unix") != 0) {
        return false;
    }
    std::string number = display.substr(colon + 1);
    number = number.substr(0, number.find('.'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%s", number.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    bool answers = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return answers;
}

// Replaces an atom list property's atom `drop` by `add` (or adds it), keeping the others.
void EditAtomList(Display* display, ::Window window, Atom property, Atom drop, Atom add) {
    std::vector<Atom> atoms;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 64, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32) {
        auto* list = reinterpret_cast<Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            if (list[i] != drop && list[i] != add) {
                atoms.push_back(list[i]);
            }
        }
    }
    if (data) {
        XFree(data);
    }
    if (add) {
        atoms.push_back(add);
    }
    XChangeProperty(display, window, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()),
                    static_cast<int>(atoms.size()));
}

}  // namespace

void EndProgramWhenDisplayLost(void (*onLost)()) {
    g_onDisplayLost = onLost;
    XSetIOErrorHandler(OnDisplayLost);
}

void EndForLostDisplay() {
    if (g_onDisplayLost) {
        g_onDisplayLost();
    }
    // No exit handlers, no destructors: they would speak to the lost display again, and the
    // program's own ending would save its settings.
    _exit(1);
}

std::string WhyNoDisplay() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        return "DISPLAY is not set: no X display to open";
    }
    Display* display = XOpenDisplay(name);
    if (display) {
        XCloseDisplay(display);
        return "";
    }
    if (LocalServerAnswers(name)) {
        return std::string("the X server of display ") + name + " refused the connection";
    }
    return std::string("cannot open display ") + name + " (no X server answers there)";
}

void SetWindowClass(SDL_Window* window, const char* name, const char* className) {
    X11Handles x = HandlesOf(window);
    if (!x.display) {
        return;
    }
    XClassHint hint;
    std::string n = name, c = className;
    hint.res_name = n.data();
    hint.res_class = c.data();
    XSetClassHint(x.display, x.window, &hint);
}

void LeaveWindowGroup(SDL_Window* window) {
    X11Handles x = HandlesOf(window);
    XWMHints* hints = x.display ? XGetWMHints(x.display, x.window) : nullptr;
    if (!hints) {
        return;
    }
    if (hints->flags & WindowGroupHint) {
        hints->flags &= ~WindowGroupHint;
        hints->window_group = None;
        XSetWMHints(x.display, x.window, hints);
    }
    XFree(hints);
}

void MakeTransientFor(SDL_Window* window, SDL_Window* owner, bool modal) {
    X11Handles x = HandlesOf(window);
    if (!x.display) {
        return;
    }
    X11Handles ownerX = HandlesOf(owner);
    if (ownerX.window) {
        XSetTransientForHint(x.display, x.window, ownerX.window);
    }
    if (!modal) {
        return;
    }
    Atom type = XInternAtom(x.display, "_NET_WM_WINDOW_TYPE", False);
    Atom dialog = XInternAtom(x.display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(x.display, x.window, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialog), 1);
    // Added to the states SDL has written; the manager reads them at mapping.
    Atom netState = XInternAtom(x.display, "_NET_WM_STATE", False);
    EditAtomList(x.display, x.window, netState, 0,
                 XInternAtom(x.display, "_NET_WM_STATE_MODAL", False));
    // A box of the program's window, not a task of its own: no taskbar entry (icewm and
    // fluxbox give transients one otherwise).
    EditAtomList(x.display, x.window, netState, 0,
                 XInternAtom(x.display, "_NET_WM_STATE_SKIP_TASKBAR", False));
}

void SetAboveBeforeMapping(SDL_Window* window, bool above) {
    X11Handles x = HandlesOf(window);
    if (!x.display) {
        return;
    }
    Atom netState = XInternAtom(x.display, "_NET_WM_STATE", False);
    Atom aboveAtom = XInternAtom(x.display, "_NET_WM_STATE_ABOVE", False);
    EditAtomList(x.display, x.window, netState, aboveAtom, above ? aboveAtom : 0);
}

void SetIconHints(SDL_Window* window, const unsigned char* rgba, int width, int height) {
    X11Handles x = HandlesOf(window);
    if (!x.display || width <= 0 || height <= 0) {
        return;
    }
    // The image is made here and sent in one request, not drawn point by point on the server.
    int screen = DefaultScreen(x.display);
    const auto w = static_cast<unsigned>(width);
    const auto rows = static_cast<unsigned>(height);
    const auto depth = static_cast<unsigned>(DefaultDepth(x.display, screen));
    XImage* image = XCreateImage(x.display, DefaultVisual(x.display, screen), depth, ZPixmap, 0,
                                 nullptr, w, rows, 32, 0);
    if (!image) {
        return;
    }
    std::vector<char> pixels(static_cast<std::size_t>(image->bytes_per_line) * rows);
    image->data = pixels.data();
    const int maskStride = (width + 7) / 8;
    std::vector<char> maskBits(static_cast<std::size_t>(maskStride) * rows, 0);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const unsigned char* p = rgba + 4 * (row * width + col);
            XPutPixel(image, col, row,
                      (static_cast<unsigned long>(p[0]) << 16) |
                          (static_cast<unsigned long>(p[1]) << 8) | p[2]);
            if (p[3] >= 128) {
                maskBits[static_cast<std::size_t>(row * maskStride + col / 8)] |=
                    static_cast<char>(1 << (col % 8));
            }
        }
    }
    Pixmap icon = XCreatePixmap(x.display, x.window, w, rows, depth);
    GC gc = XCreateGC(x.display, icon, 0, nullptr);
    XPutImage(x.display, icon, gc, image, 0, 0, 0, 0, w, rows);
    XFreeGC(x.display, gc);
    image->data = nullptr;  // the vector's, not Xlib's to free
    XDestroyImage(image);
    Pixmap mask = XCreateBitmapFromData(x.display, x.window, maskBits.data(), w, rows);
    XWMHints* hints = XGetWMHints(x.display, x.window);
    XWMHints fresh{};
    XWMHints* h = hints ? hints : &fresh;
    h->flags |= IconPixmapHint | IconMaskHint;
    h->icon_pixmap = icon;
    h->icon_mask = mask;
    XSetWMHints(x.display, x.window, h);
    if (hints) {
        XFree(hints);
    }
}

void SetIconName(SDL_Window* window, const std::string& utf8) {
    X11Handles x = HandlesOf(window);
    if (!x.display) {
        return;
    }
    XSetIconName(x.display, x.window, utf8.c_str());
    Atom netName = XInternAtom(x.display, "_NET_WM_ICON_NAME", False);
    Atom utf8Type = XInternAtom(x.display, "UTF8_STRING", False);
    XChangeProperty(x.display, x.window, netName, utf8Type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));
}

namespace {

// WM_NORMAL_HINTS as they are (SDL's), edited and written back.
template <typename Edit>
void EditNormalHints(SDL_Window* window, Edit edit) {
    X11Handles h = HandlesOf(window);
    XSizeHints* hints = h.display ? XAllocSizeHints() : nullptr;
    if (!hints) {
        return;
    }
    long supplied = 0;
    XGetWMNormalHints(h.display, h.window, hints, &supplied);
    edit(*hints);
    XSetWMNormalHints(h.display, h.window, hints);
    XFree(hints);
}

void PinSize(XSizeHints& hints, int width, int height) {
    hints.flags |= PMinSize | PMaxSize;
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
}

}  // namespace

void UseClientPositions(SDL_Window* window, int x, int y, int fixedWidth, int fixedHeight) {
    // One read and one write of the hints for both, at every window's creation.
    EditNormalHints(window, [&](XSizeHints& hints) {
        hints.flags |= PWinGravity | USPosition | PPosition;
        hints.win_gravity = StaticGravity;
        hints.x = x;
        hints.y = y;
        if (fixedWidth > 0 && fixedHeight > 0) {
            PinSize(hints, fixedWidth, fixedHeight);
        }
    });
}

void MoveClientTo(SDL_Window* window, int x, int y) {
    X11Handles h = HandlesOf(window);
    if (!h.display) {
        return;
    }
    XMoveWindow(h.display, h.window, x, y);
    XFlush(h.display);
}

void PlaceClient(SDL_Window* window, int x, int y, int width, int height) {
    X11Handles h = HandlesOf(window);
    if (!h.display || width <= 0 || height <= 0) {
        return;
    }
    XMoveResizeWindow(h.display, h.window, x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    XFlush(h.display);
}

bool HasInputFocus(SDL_Window* window) {
    X11Handles h = HandlesOf(window);
    ::Window focus = 0;
    int revert = 0;
    return h.display && XGetInputFocus(h.display, &focus, &revert) && focus == h.window;
}

bool ParentedToRoot(SDL_Window* window) {
    X11Handles h = HandlesOf(window);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!h.display || !XQueryTree(h.display, h.window, &root, &parent, &children, &count)) {
        return false;
    }
    if (children) {
        XFree(children);
    }
    return parent == root;
}

bool ClientPosition(SDL_Window* window, int& x, int& y) {
    X11Handles h = HandlesOf(window);
    ::Window child = 0;
    return h.display && XTranslateCoordinates(h.display, h.window, DefaultRootWindow(h.display), 0,
                                              0, &x, &y, &child);
}

void Withdraw(SDL_Window* window) {
    X11Handles h = HandlesOf(window);
    if (!h.display) {
        return;
    }
    XWithdrawWindow(h.display, h.window, DefaultScreen(h.display));
    XFlush(h.display);
}

void SetFrameFunctions(SDL_Window* window, const FrameStyle& style) {
    X11Handles h = HandlesOf(window);
    if (!h.display) {
        return;
    }
    // The Motif hints record: flags, functions, decorations, input mode, status.
    enum : long { kFunctions = 1, kDecorations = 2 };
    enum : long {
        kFuncResize = 2,
        kFuncMove = 4,
        kFuncMinimize = 8,
        kFuncMaximize = 16,
        kFuncClose = 32
    };
    enum : long {
        kDecorBorder = 2,
        kDecorResizeH = 4,
        kDecorTitle = 8,
        kDecorMenu = 16,
        kDecorMinimize = 32,
        kDecorMaximize = 64
    };
    long hints[5] = {kFunctions | kDecorations, kFuncMove | kFuncClose,
                     kDecorBorder | kDecorTitle | kDecorMenu, 0, 0};
    if (style.minimizeBox) {
        hints[1] |= kFuncMinimize;
        hints[2] |= kDecorMinimize;
    }
    if (style.maximizeBox) {
        hints[1] |= kFuncMaximize;
        hints[2] |= kDecorMaximize;
    }
    if (style.sizingBorder) {
        hints[1] |= kFuncResize;
        hints[2] |= kDecorResizeH;
    }
    Atom motif = XInternAtom(h.display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(h.display, h.window, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
}

void FixSize(SDL_Window* window, int width, int height) {
    EditNormalHints(window, [&](XSizeHints& hints) { PinSize(hints, width, height); });
}

namespace {

// The first 32-bit item of a window's property, if it has one of that type.
bool ReadLong(Display* display, ::Window window, Atom property, Atom type, long& value) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool ok = XGetWindowProperty(display, window, property, 0, 1, False, type, &actual, &format,
                                 &count, &after, &data) == Success &&
              data && format == 32 && count >= 1;
    if (ok) {
        value = *reinterpret_cast<long*>(data);
    }
    if (data) {
        XFree(data);
    }
    return ok;
}

bool HasAtom(Display* display, ::Window window, Atom property, Atom wanted) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, window, property, 0, 64, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32) {
        auto* list = reinterpret_cast<Atom*>(data);
        found = std::find(list, list + count, wanted) != list + count;
    }
    if (data) {
        XFree(data);
    }
    return found;
}

// The EWMH check: the root names a window that names itself.
bool ManagerRuns(Display* display) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    long child = 0, self = 0;
    return ReadLong(display, DefaultRootWindow(display), check, XA_WINDOW, child) &&
           ReadLong(display, static_cast<::Window>(child), check, XA_WINDOW, self) && self == child;
}

}  // namespace

bool IconifiedByManager(SDL_Window* window) {
    X11Handles h = HandlesOf(window);
    // A manager that has gone may leave its word behind on the window: it no longer holds.
    if (!h.display || !ManagerRuns(h.display)) {
        return false;
    }
    Atom wmState = XInternAtom(h.display, "WM_STATE", False);
    long state = 0;
    if (ReadLong(h.display, h.window, wmState, wmState, state) && state == IconicState) {
        return true;
    }
    Atom netState = XInternAtom(h.display, "_NET_WM_STATE", False);
    Atom hidden = XInternAtom(h.display, "_NET_WM_STATE_HIDDEN", False);
    return HasAtom(h.display, h.window, netState, hidden);
}

bool ManagerRuns(SDL_Window* window) {
    X11Handles h = HandlesOf(window);
    return h.display && ManagerRuns(h.display);
}

void WatchManager(SDL_Window* window) {
    X11Handles h = HandlesOf(window);
    Atom check = h.display ? XInternAtom(h.display, "_NET_SUPPORTING_WM_CHECK", False) : 0;
    long child = 0;
    if (check && ReadLong(h.display, DefaultRootWindow(h.display), check, XA_WINDOW, child)) {
        XSelectInput(h.display, static_cast<::Window>(child), StructureNotifyMask);
        XFlush(h.display);
    }
}

namespace {

bool ReadFrameExtents(Display* display, ::Window window, Atom property, FrameExtents& extents) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool ok = XGetWindowProperty(display, window, property, 0, 4, False, XA_CARDINAL, &type,
                                 &format, &count, &after, &data) == Success &&
              data && format == 32 && count == 4;
    if (ok) {
        const long* v = reinterpret_cast<const long*>(data);
        extents = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                   static_cast<int>(v[3])};
    }
    if (data) {
        XFree(data);
    }
    return ok;
}

bool Supported(Display* display, const char* name) {
    return HasAtom(display, DefaultRootWindow(display),
                   XInternAtom(display, "_NET_SUPPORTED", False),
                   XInternAtom(display, name, False));
}

}  // namespace

bool AskFrameExtents(SDL_Window* window, int timeoutMs, FrameExtents& extents) {
    X11Handles h = HandlesOf(window);
    if (!h.display) {
        return false;
    }
    Atom property = XInternAtom(h.display, "_NET_FRAME_EXTENTS", False);
    if (ReadFrameExtents(h.display, h.window, property, extents)) {
        return true;
    }
    if (timeoutMs <= 0 || !ManagerRuns(h.display) ||
        !Supported(h.display, "_NET_REQUEST_FRAME_EXTENTS")) {
        return false;
    }
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = h.window;
    e.xclient.message_type = XInternAtom(h.display, "_NET_REQUEST_FRAME_EXTENTS", False);
    e.xclient.format = 32;
    XSendEvent(h.display, DefaultRootWindow(h.display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(h.display);
    // The answer is the property: read until it is there (the events stay SDL's).
    constexpr int kStepMs = 5;
    for (int waited = 0; waited < timeoutMs; waited += kStepMs) {
        poll(nullptr, 0, kStepMs);
        if (ReadFrameExtents(h.display, h.window, property, extents)) {
            return true;
        }
    }
    return false;
}

namespace {

constexpr const char* kSizeStates[] = {"_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_MAXIMIZED_VERT",
                                       "_NET_WM_STATE_MAXIMIZED_HORZ"};

}  // namespace

bool InSizeState(SDL_Window* window) {
    X11Handles h = HandlesOf(window);
    if (!h.display) {
        return false;
    }
    Atom netState = XInternAtom(h.display, "_NET_WM_STATE", False);
    return std::any_of(std::begin(kSizeStates), std::end(kSizeStates), [&](const char* name) {
        return HasAtom(h.display, h.window, netState, XInternAtom(h.display, name, False));
    });
}

bool LeaveSizeStates(SDL_Window* window) {
    X11Handles h = HandlesOf(window);
    if (!h.display) {
        return false;
    }
    Atom netState = XInternAtom(h.display, "_NET_WM_STATE", False);
    bool asked = false;
    for (const char* name : kSizeStates) {
        Atom state = XInternAtom(h.display, name, False);
        if (!HasAtom(h.display, h.window, netState, state)) {
            continue;
        }
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = h.window;
        e.xclient.message_type = netState;
        e.xclient.format = 32;
        e.xclient.data.l[0] = 0;  // _NET_WM_STATE_REMOVE
        e.xclient.data.l[1] = static_cast<long>(state);
        e.xclient.data.l[3] = 1;  // asked by the application
        XSendEvent(h.display, DefaultRootWindow(h.display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &e);
        asked = true;
    }
    XFlush(h.display);
    return asked;
}

void FlushDisplay(SDL_Window* window) {
    X11Handles x = HandlesOf(window);
    if (x.display) {
        XFlush(x.display);
    }
}

bool WaitForDisplay(SDL_Window* window, int timeoutMs, bool* timedOut) {
    if (timedOut) {
        *timedOut = false;
    }
    X11Handles h = HandlesOf(window);
    if (!h.display) {
        return false;
    }
    XFlush(h.display);
    if (XPending(h.display) > 0) {
        return true;
    }
    pollfd p{ConnectionNumber(h.display), POLLIN, 0};
    int n;
    do {
        n = poll(&p, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    if (n == 0 && timedOut) {
        *timedOut = true;
    }
    return n > 0 && !(p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

void MapAgain(SDL_Window* window) {
    X11Handles h = HandlesOf(window);
    if (!h.display) {
        return;
    }
    XMapRaised(h.display, h.window);
    XFlush(h.display);
}

void RingBell(SDL_Window* window) {
    X11Handles x = HandlesOf(window);
    if (!x.display) {
        return;
    }
    XBell(x.display, 0);
    XFlush(x.display);
}

}  // namespace lx::desktop
