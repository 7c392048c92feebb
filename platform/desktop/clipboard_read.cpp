// Reading the X11 CLIPBOARD, on a connection of its own so that SDL's event queue never sees
// the selection traffic. At start the owner is asked before anything else, and its answer
// taken when the search field wants the text: the owner answers while the program starts.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/desktop/clipboard_x11.h"
#include "platform/desktop/x11_events.h"

namespace lx::desktop {
namespace {

using Clock = std::chrono::steady_clock;

// Reads and deletes a text property (or the INCR announcement); false for anything else.
bool TakeProperty(Display* display, Window window, Atom property, Atom incrType, std::string& out,
                  Atom& type) {
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(display, window, property, 0, 1 << 16, True, AnyPropertyType,
                                    &type, &format, &count, &after, &data);
    // Text is 8-bit; only the INCR announcement (its size) comes as a 32-bit value.
    bool incr = type == incrType;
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

struct Atoms {
    Atom clipboard, property, incr, utf8;
};

// The read's connection, and whether the CLIPBOARD changed hands since the owner was asked.
struct Connection {
    Display* display = nullptr;
    Window window = 0;
    Atoms atoms{};
    int ownerChange = -1;  // the XFixes event that tells; -1 without XFixes
    bool changed = false;

    void Saw(const XEvent& e) {
        if (e.type == ownerChange) {
            changed = true;
        }
    }
};

// One round trip for every name, rather than one each.
Atoms InternAtoms(Display* display) {
    char clipboard[] = "CLIPBOARD", property[] = "LX_CLIPBOARD", incr[] = "INCR",
         utf8[] = "UTF8_STRING";
    char* names[] = {clipboard, property, incr, utf8};
    Atom atoms[4] = {};
    XInternAtoms(display, names, 4, False, atoms);
    return {atoms[0], atoms[1], atoms[2], atoms[3]};
}

void Request(Connection& c, Atom target) {
    c.changed = false;
    XConvertSelection(c.display, c.atoms.clipboard, target, c.atoms.property, c.window,
                      CurrentTime);
    XFlush(c.display);
}

// True when the CLIPBOARD changed hands since the request, as far as the last reply tells: the
// server sends events and replies in order, so every change before it has been read with it.
bool ChangedSinceRequest(Connection& c) {
    if (c.ownerChange < 0) {
        return true;  // no way to tell
    }
    XEvent event;
    while (XEventsQueued(c.display, QueuedAlready) > 0) {
        XNextEvent(c.display, &event);
        c.Saw(event);
    }
    return c.changed;
}

// The owner's answer to the request made. A large text comes in pieces (INCR): the first piece
// is taken and the rest left, since the search field keeps only its first 80 characters.
enum class Outcome { Text, Refused, TimedOut };

Outcome Await(Connection& c, Clock::time_point deadline, std::string& out, Atom& type) {
    XEvent event;
    const Window window = c.window;
    auto notified = [&c, window](const XEvent& e) {
        c.Saw(e);
        return e.type == SelectionNotify && e.xselection.requestor == window;
    };
    if (!NextEvent(c.display, deadline, event, notified)) {
        return Outcome::TimedOut;
    }
    if (event.xselection.property == None) {
        return Outcome::Refused;
    }
    const Atom property = c.atoms.property;
    // Listening before the INCR property goes: its deletion asks the owner for the first piece.
    XSelectInput(c.display, window, PropertyChangeMask);
    if (!TakeProperty(c.display, window, property, c.atoms.incr, out, type)) {
        return Outcome::Refused;
    }
    if (type != c.atoms.incr) {
        return Outcome::Text;
    }
    auto newPiece = [&c, window, property](const XEvent& e) {
        c.Saw(e);
        return e.type == PropertyNotify && e.xproperty.window == window &&
               e.xproperty.atom == property && e.xproperty.state == PropertyNewValue;
    };
    if (!NextEvent(c.display, deadline, event, newPiece)) {
        return Outcome::TimedOut;
    }
    bool piece = TakeProperty(c.display, window, property, c.atoms.incr, out, type) &&
                 type != c.atoms.incr && !out.empty();
    return piece ? Outcome::Text : Outcome::Refused;
}

}  // namespace

struct ClipboardRead::State : Connection {};

ClipboardRead::ClipboardRead() : state_(std::make_unique<State>()) {}

ClipboardRead::~ClipboardRead() {
    Cancel();
}

bool ClipboardRead::Begin() {
    Cancel();
    // SDL opens its own connections later and asks for a thread-safe Xlib, which must come
    // before the first connection.
    XInitThreads();
    // No keyboard on this connection: two round trips fewer while it opens.
    XkbIgnoreExtension(True);
    Display* display = XOpenDisplay(nullptr);
    XkbIgnoreExtension(False);
    if (!display) {
        return false;
    }
    Connection& c = *state_;
    c.display = display;
    c.window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    c.atoms = InternAtoms(display);
    // A copy made between the request and the answer's use must not be missed.
    int eventBase = 0, errorBase = 0;
    if (XFixesQueryExtension(display, &eventBase, &errorBase)) {
        c.ownerChange = eventBase + XFixesSelectionNotify;
        XFixesSelectSelectionInput(display, c.window, c.atoms.clipboard,
                                   XFixesSetSelectionOwnerNotifyMask |
                                       XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
    }
    // Asked without looking for an owner first: with none, the server itself says no at once.
    Request(c, c.atoms.utf8);
    return true;
}

bool ClipboardRead::Pending() const {
    return state_->display != nullptr;
}

std::string_view ClipboardRead::Resources() const {
    const char* text = state_->display ? XResourceManagerString(state_->display) : nullptr;
    return text ? std::string_view(text) : std::string_view();
}

bool ClipboardRead::Finish(std::string& utf8, int timeoutMs, bool* timedOut) {
    if (timedOut) {
        *timedOut = false;
    }
    Connection& c = *state_;
    if (!c.display) {
        return false;
    }
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    Atom type = None;
    std::string bytes;
    Outcome outcome = Await(c, deadline, bytes, type);
    // A refusal may be the server's own, for a clipboard nobody owns now (a reply, so that what
    // changed until now is known).
    const bool owned =
        outcome != Outcome::Refused || XGetSelectionOwner(c.display, c.atoms.clipboard) != None;
    // The answer of an owner that has since lost the clipboard is not the text there now.
    if (owned && outcome != Outcome::TimedOut && ChangedSinceRequest(c)) {
        Request(c, c.atoms.utf8);
        outcome = Await(c, deadline, bytes, type);
    }
    // Old programs offer only STRING; an owner that let the time pass is not asked again.
    if (owned && outcome == Outcome::Refused) {
        Request(c, XA_STRING);
        outcome = Await(c, deadline, bytes, type);
        type = XA_STRING;
    }
    if (timedOut) {
        *timedOut = outcome == Outcome::TimedOut;
    }
    Cancel();
    if (outcome != Outcome::Text) {
        return false;
    }
    utf8 = type == XA_STRING ? Latin1ToUtf8(bytes) : bytes;
    return true;
}

void ClipboardRead::Cancel() {
    Connection& c = *state_;
    if (!c.display) {
        return;
    }
    XDestroyWindow(c.display, c.window);
    XCloseDisplay(c.display);
    c = Connection{};
}

bool ReadClipboardUtf8(std::string& utf8, int timeoutMs, bool* timedOut) {
    if (timedOut) {
        *timedOut = false;
    }
    ClipboardRead read;
    return read.Begin() && read.Finish(utf8, timeoutMs, timedOut);
}

}  // namespace lx::desktop
