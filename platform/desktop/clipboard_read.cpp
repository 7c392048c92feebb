// Reading the X11 CLIPBOARD at start, on a connection of its own so that SDL's event queue
// never sees the selection traffic.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <string>

#include "platform/desktop/clipboard_x11.h"

namespace lx::desktop {
namespace {

using Clock = std::chrono::steady_clock;

// The next event that `want` accepts, at most until the deadline.
template <typename Want>
bool NextEvent(Display* display, Clock::time_point deadline, XEvent& event, Want want) {
    for (;;) {
        while (XPending(display) > 0) {
            XNextEvent(display, &event);
            if (want(event))
                return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{ConnectionNumber(display), POLLIN, 0};
        poll(&p, 1, static_cast<int>(left.count()));
    }
}

// Reads and deletes a text property; false unless it holds 8-bit data.
bool TakeProperty(Display* display, Window window, Atom property, std::string& out, Atom& type) {
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(display, window, property, 0, 1 << 16, True, AnyPropertyType,
                                    &type, &format, &count, &after, &data);
    bool ok = status == Success && data && (format == 8 || format == 32);
    if (ok && format == 8)
        out.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    return ok;
}

std::string Latin1ToUtf8(const std::string& latin1) {
    std::string out;
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// One conversion request. A large text comes in pieces (INCR): the first piece is taken and
// the rest left, since the search field keeps only its first 80 characters.
bool Convert(Display* display, Window window, Atom target, Clock::time_point deadline,
             std::string& out, Atom& type) {
    Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    Atom property = XInternAtom(display, "LX_CLIPBOARD", False);
    Atom incr = XInternAtom(display, "INCR", False);
    XConvertSelection(display, clipboard, target, property, window, CurrentTime);
    XFlush(display);
    XEvent event;
    auto notified = [window](const XEvent& e) {
        return e.type == SelectionNotify && e.xselection.requestor == window;
    };
    if (!NextEvent(display, deadline, event, notified) || event.xselection.property == None)
        return false;
    // Listening before the INCR property goes: its deletion asks the owner for the first piece.
    XSelectInput(display, window, PropertyChangeMask);
    if (!TakeProperty(display, window, property, out, type))
        return false;
    if (type != incr)
        return true;
    auto newPiece = [window, property](const XEvent& e) {
        return e.type == PropertyNotify && e.xproperty.window == window &&
               e.xproperty.atom == property && e.xproperty.state == PropertyNewValue;
    };
    if (!NextEvent(display, deadline, event, newPiece))
        return false;
    return TakeProperty(display, window, property, out, type) && type != incr && !out.empty();
}

}  // namespace

bool ReadClipboardUtf8(std::string& utf8, int timeoutMs) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    bool ok = false;
    if (XGetSelectionOwner(display, clipboard) != None) {
        auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        Atom utf8Type = XInternAtom(display, "UTF8_STRING", False);
        Atom type = None;
        std::string bytes;
        if (Convert(display, window, utf8Type, deadline, bytes, type)) {
            utf8 = type == XA_STRING ? Latin1ToUtf8(bytes) : bytes;
            ok = true;
        } else if (Clock::now() < deadline &&
                   Convert(display, window, XA_STRING, deadline, bytes, type)) {
            utf8 = Latin1ToUtf8(bytes);
            ok = true;
        }
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return ok;
}

}  // namespace lx::desktop
