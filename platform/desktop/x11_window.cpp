// Window manager hints through Xlib.
#include "platform/desktop/x11_window.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <cerrno>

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

void MakeModalFor(SDL_Window* window, SDL_Window* owner) {
    X11Handles x = HandlesOf(window);
    if (!x.display)
        return;
    X11Handles ownerX = HandlesOf(owner);
    if (ownerX.window)
        XSetTransientForHint(x.display, x.window, ownerX.window);
    // Appended: SDL has written its own states already; the manager reads them at mapping.
    Atom netState = XInternAtom(x.display, "_NET_WM_STATE", False);
    Atom modal = XInternAtom(x.display, "_NET_WM_STATE_MODAL", False);
    XChangeProperty(x.display, x.window, netState, XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<const unsigned char*>(&modal), 1);
}

void SetIconName(SDL_Window* window, const std::string& utf8) {
    X11Handles x = HandlesOf(window);
    if (!x.display)
        return;
    XSetIconName(x.display, x.window, utf8.c_str());
    Atom netName = XInternAtom(x.display, "_NET_WM_ICON_NAME", False);
    Atom utf8Type = XInternAtom(x.display, "UTF8_STRING", False);
    XChangeProperty(x.display, x.window, netName, utf8Type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));
}

void UseClientPositions(SDL_Window* window, int x, int y) {
    X11Handles h = HandlesOf(window);
    if (!h.display)
        return;
    XSizeHints* hints = XAllocSizeHints();
    if (!hints)
        return;
    long supplied = 0;
    XGetWMNormalHints(h.display, h.window, hints, &supplied);
    hints->flags |= PWinGravity | USPosition | PPosition;
    hints->win_gravity = StaticGravity;
    hints->x = x;
    hints->y = y;
    XSetWMNormalHints(h.display, h.window, hints);
    XFree(hints);
}

void MoveClientTo(SDL_Window* window, int x, int y) {
    X11Handles h = HandlesOf(window);
    if (!h.display)
        return;
    XMoveWindow(h.display, h.window, x, y);
    XFlush(h.display);
}

void Withdraw(SDL_Window* window) {
    X11Handles h = HandlesOf(window);
    if (!h.display)
        return;
    XWithdrawWindow(h.display, h.window, DefaultScreen(h.display));
    XFlush(h.display);
}

void SetFrameFunctions(SDL_Window* window, bool minimizeBox) {
    X11Handles h = HandlesOf(window);
    if (!h.display)
        return;
    // The Motif hints record: flags, functions, decorations, input mode, status.
    enum : long { kFunctions = 1, kDecorations = 2 };
    enum : long { kFuncMove = 4, kFuncMinimize = 8, kFuncClose = 32 };
    enum : long { kDecorBorder = 2, kDecorTitle = 8, kDecorMenu = 16, kDecorMinimize = 32 };
    long hints[5] = {kFunctions | kDecorations, kFuncMove | kFuncClose,
                     kDecorBorder | kDecorTitle | kDecorMenu, 0, 0};
    if (minimizeBox) {
        hints[1] |= kFuncMinimize;
        hints[2] |= kDecorMinimize;
    }
    Atom motif = XInternAtom(h.display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(h.display, h.window, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
}

void FlushDisplay(SDL_Window* window) {
    X11Handles x = HandlesOf(window);
    if (x.display)
        XFlush(x.display);
}

bool WaitForDisplay(SDL_Window* window) {
    X11Handles h = HandlesOf(window);
    if (!h.display)
        return false;
    XFlush(h.display);
    if (XPending(h.display) > 0)
        return true;
    pollfd p{ConnectionNumber(h.display), POLLIN, 0};
    int n;
    do {
        n = poll(&p, 1, -1);
    } while (n < 0 && errno == EINTR);
    return n > 0 && !(p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

void RingBell(SDL_Window* window) {
    X11Handles x = HandlesOf(window);
    if (!x.display)
        return;
    XBell(x.display, 0);
    XFlush(x.display);
}

}  // namespace lx::desktop
