// Reading the X11 CLIPBOARD at start, on a connection of its own so that SDL's event queue
// never sees the selection traffic.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <string>

#include "platform/desktop/clipboard_x11.h"
#include "platform/desktop/x11_events.h"

namespace lx::desktop {
namespace {

using Clock = std::chrono::steady_clock;

// Reads and deletes a text property (or the INCR announcement); false for anything else.
bool TakeProperty(Display* display, Window window, Atom property, std::string& out, Atom& type) {
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(display, window, property, 0, 1 << 16, True, AnyPropertyType,
                                    &type, &format, &count, &after, &data);
    // Text is 8-bit; only the INCR announcement (its size) comes as a 32-bit value.
    bool incr = type == XInternAtom(display, "INCR", False);
    bool ok = status == Success && data && (format == 8 || (incr && format == 32));
    if (ok && format == 8) {
        out.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data) {
        XFree(data);
    }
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
enum class Outcome { Text, Refused, TimedOut };

Outcome Convert(Display* display, Window window, Atom target, Clock::time_point deadline,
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
    if (!NextEvent(display, deadline, event, notified)) {
        return Outcome::TimedOut;
    }
    if (event.xselection.property == None) {
        return Outcome::Refused;
    }
    // Listening before the INCR property goes: its deletion asks the owner for the first piece.
    XSelectInput(display, window, PropertyChangeMask);
    if (!TakeProperty(display, window, property, out, type)) {
        return Outcome::Refused;
    }
    if (type != incr) {
        return Outcome::Text;
    }
    auto newPiece = [window, property](const XEvent& e) {
        return e.type == PropertyNotify && e.xproperty.window == window &&
               e.xproperty.atom == property && e.xproperty.state == PropertyNewValue;
    };
    if (!NextEvent(display, deadline, event, newPiece)) {
        return Outcome::TimedOut;
    }
    bool piece = TakeProperty(display, window, property, out, type) && type != incr && !out.empty();
    return piece ? Outcome::Text : Outcome::Refused;
}

}  // namespace

bool ReadClipboardUtf8(std::string& utf8, int timeoutMs, bool* timedOut) {
    if (timedOut) {
        *timedOut = false;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return false;
    }
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    bool ok = false;
    if (XGetSelectionOwner(display, clipboard) != None) {
        auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        Atom utf8Type = XInternAtom(display, "UTF8_STRING", False);
        Atom type = None;
        std::string bytes;
        Outcome outcome = Convert(display, window, utf8Type, deadline, bytes, type);
        // Old programs offer only STRING; an owner that let the time pass is not asked again.
        if (outcome == Outcome::Refused) {
            outcome = Convert(display, window, XA_STRING, deadline, bytes, type);
            type = XA_STRING;
        }
        if (outcome == Outcome::Text) {
            utf8 = type == XA_STRING ? Latin1ToUtf8(bytes) : bytes;
            ok = true;
        }
        if (timedOut) {
            *timedOut = outcome == Outcome::TimedOut;
        }
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return ok;
}

}  // namespace lx::desktop
