// The clipboard keeper: LEXARO.EXE started again with kKeeperArgument keeps a text on the
// X11 CLIPBOARD after the program has exited.
//
// It gets the text (UTF-8) on standard input, takes the CLIPBOARD selection, writes one byte
// "1" on standard output once it owns it (the program waits for that before it exits), then
// serves TIMESTAMP, TARGETS, UTF8_STRING, STRING (Latin-1) and TEXT. Where a clipboard manager
// runs, the text is handed to it (SAVE_TARGETS). It ends as soon as another program owns the
// clipboard or the display goes away. When the keeper cannot start, the program serves the text
// itself the same way for a short while before it exits.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/clipboard_x11.h"

namespace lx::desktop {
namespace {

// Enough for any text the program writes (80 characters); a larger input is refused rather
// than served in pieces.
constexpr std::size_t kMaxText = 64 * 1024;

struct Atoms {
    Atom clipboard, targets, utf8, text, save, manager, saveProp, stamp, atomPair, multiple,
        timestamp;
};

Atoms InternAtoms(Display* display) {
    auto get = [display](const char* name) { return XInternAtom(display, name, False); };
    return {get("CLIPBOARD"),    get("TARGETS"),           get("UTF8_STRING"), get("TEXT"),
            get("SAVE_TARGETS"), get("CLIPBOARD_MANAGER"), get("LX_SAVE"),     get("LX_STAMP"),
            get("ATOM_PAIR"),    get("MULTIPLE"),          get("TIMESTAMP")};
}

bool ReadAll(int fd, std::string& out) {
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) {
            return true;
        }
        if (n < 0) {
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(n));
        if (out.size() > kMaxText) {
            return false;
        }
    }
}

// Latin-1 for STRING: every character above U+00FF, and malformed UTF-8, becomes '?'.
std::string Utf8ToLatin1(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[i]);
        int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool valid = length > 0 && i + length <= utf8.size();
        for (int k = 1; valid && k < length; ++k) {
            valid = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
        }
        if (!valid) {
            out += '?';
            ++i;
            continue;
        }
        unsigned long code = length == 1 ? c : c & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        out += code <= 0xFF ? static_cast<char>(code) : '?';
        i += static_cast<std::size_t>(length);
    }
    return out;
}

// A server time stamp for XSetSelectionOwner: the time of a property change of our own.
Time ServerTime(Display* display, Window window, Atom stamp) {
    XSelectInput(display, window, PropertyChangeMask);
    XChangeProperty(display, window, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    do {
        XWindowEvent(display, window, PropertyChangeMask, &event);
    } while (event.xproperty.atom != stamp);
    return event.xproperty.time;
}

class Keeper {
  public:
    Keeper(Display* display, std::string utf8)
        : display_(display),
          atoms_(InternAtoms(display)),
          utf8_(std::move(utf8)),
          latin1_(Utf8ToLatin1(utf8_)) {
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    }

    bool TakeOwnership() {
        ownedSince_ = ServerTime(display_, window_, atoms_.stamp);
        XSetSelectionOwner(display_, atoms_.clipboard, window_, ownedSince_);
        return XGetSelectionOwner(display_, atoms_.clipboard) == window_;
    }

    // Asks a clipboard manager, if one runs, to save our targets. The request's property names
    // the text targets to save, UTF-8 first; left unnamed, a manager saves what TARGETS lists
    // in its own way, and some then answer UTF8_STRING with the Latin-1 of STRING.
    void HandToManager() {
        if (XGetSelectionOwner(display_, atoms_.manager) == None) {
            return;
        }
        Atom save[] = {atoms_.utf8, XA_STRING, atoms_.text};
        XChangeProperty(display_, window_, atoms_.saveProp, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(save), 3);
        XConvertSelection(display_, atoms_.manager, atoms_.save, atoms_.saveProp, window_,
                          ownedSince_);
        XFlush(display_);
    }

    // Serves requests until the selection is lost or, when forMs >= 0, that time has passed.
    void Run(int forMs = -1) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(forMs);
        for (;;) {
            if (XPending(display_) == 0 && forMs >= 0 && !WaitForEvents(deadline)) {
                return;
            }
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == SelectionClear &&
                event.xselectionclear.selection == atoms_.clipboard) {
                return;
            }
            if (event.type == SelectionRequest) {
                Answer(event.xselectionrequest);
            }
        }
    }

    void Close() {
        XCloseDisplay(display_);
        display_ = nullptr;
    }

  private:
    // False once the deadline has passed with nothing to read.
    bool WaitForEvents(std::chrono::steady_clock::time_point deadline) {
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd p{ConnectionNumber(display_), POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) > 0 && XPending(display_) > 0) {
                return true;
            }
        }
    }

    void Answer(const XSelectionRequestEvent& request) {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = request.display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        // Old clients give no property: the target's name is then the property.
        Atom property = request.property == None ? request.target : request.property;
        bool served = request.selection == atoms_.clipboard && Serve(request, property);
        reply.property = served ? property : None;
        XSendEvent(display_, request.requestor, False, NoEventMask,
                   reinterpret_cast<XEvent*>(&reply));
        XFlush(display_);
    }

    bool Serve(const XSelectionRequestEvent& request, Atom property) {
        if (request.time != CurrentTime && request.time < ownedSince_) {
            return false;
        }
        if (request.target == atoms_.multiple) {
            return ServeMultiple(request.requestor, property);
        }
        return ServeOne(request.requestor, request.target, property);
    }

    bool ServeOne(Window requestor, Atom target, Atom property) {
        if (target == atoms_.targets) {
            // TIMESTAMP first, as every owner must offer it: managers that save the targets
            // in turn and lose the first one they save (as some do) then lose only that.
            Atom list[] = {atoms_.timestamp, atoms_.targets, atoms_.multiple,
                           atoms_.utf8,      XA_STRING,      atoms_.text};
            Put(requestor, property, XA_ATOM, 32, list, 6);
            return true;
        }
        if (target == atoms_.timestamp) {
            // Format-32 properties are given as longs, whatever the size of long.
            long since = static_cast<long>(ownedSince_);
            Put(requestor, property, XA_INTEGER, 32, &since, 1);
            return true;
        }
        if (target == atoms_.utf8 || target == atoms_.text) {
            Put(requestor, property, atoms_.utf8, 8, utf8_.data(), static_cast<int>(utf8_.size()));
            return true;
        }
        if (target == XA_STRING) {
            Put(requestor, property, XA_STRING, 8, latin1_.data(),
                static_cast<int>(latin1_.size()));
            return true;
        }
        return false;
    }

    // MULTIPLE: the requestor's property lists (target, property) pairs; each is served, and
    // a target we cannot give is replaced by None in the list, as the convention asks.
    bool ServeMultiple(Window requestor, Atom property) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, requestor, property, 0, 1024, False, AnyPropertyType,
                               &type, &format, &count, &after, &data) != Success ||
            !data || format != 32 || count % 2 != 0) {
            if (data) {
                XFree(data);
            }
            return false;
        }
        // Format-32 properties come back as longs, whatever the size of long.
        auto* pairs = reinterpret_cast<Atom*>(data);
        for (unsigned long i = 0; i + 1 < count; i += 2) {
            if (pairs[i + 1] == None || !ServeOne(requestor, pairs[i], pairs[i + 1])) {
                pairs[i] = None;
            }
        }
        XChangeProperty(display_, requestor, property, type, 32, PropModeReplace, data,
                        static_cast<int>(count));
        XFree(data);
        return true;
    }

    void Put(Window requestor, Atom property, Atom type, int format, const void* data, int count) {
        XChangeProperty(display_, requestor, property, type, format, PropModeReplace,
                        static_cast<const unsigned char*>(data), count);
    }

    Display* display_;
    Atoms atoms_;
    std::string utf8_;
    std::string latin1_;
    Window window_ = None;
    Time ownedSince_ = CurrentTime;
};

// The display went away: nothing left to keep.
int OnDisplayLost(Display*) {
    _exit(0);
}

// A requestor that vanished before its answer must not end the keeper (and lose the text).
int OnProtocolError(Display*, XErrorEvent*) {
    return 0;
}

// Standard input and output were only for the hand-over; keep nothing of the parent's.
void DropInheritedDescriptors() {
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        if (null > STDERR_FILENO) {
            close(null);
        }
    }
}

// The text the program serves itself when no keeper took it.
std::unique_ptr<Keeper> ownKeeper;

}  // namespace

bool IsClipboardKeeperCall(int argc, char** argv) {
    return argc == 2 && std::strcmp(argv[1], kKeeperArgument) == 0;
}

int RunClipboardKeeper() {
    signal(SIGHUP, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    std::string text;
    if (!ReadAll(STDIN_FILENO, text)) {
        return 2;
    }

    XSetIOErrorHandler(OnDisplayLost);
    XSetErrorHandler(OnProtocolError);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return 3;
    }
    Keeper keeper(display, std::move(text));
    if (!keeper.TakeOwnership()) {
        return 4;
    }

    // Our end of the pipes goes first, so that when the program reads the answer and then the
    // pipe's end, the keeper holds nothing of the program's any more.
    int answer = dup(STDOUT_FILENO);
    DropInheritedDescriptors();
    const char ready = '1';
    if (answer >= 0 && write(answer, &ready, 1) != 1) {
        // Nobody waits for the answer any more; the text is still worth keeping.
    }
    if (answer >= 0) {
        close(answer);
    }
    keeper.HandToManager();
    keeper.Run();
    keeper.Close();
    return 0;
}

bool OwnClipboardText(const std::string& utf8) {
    if (ownKeeper) {
        ownKeeper->Close();
    }
    ownKeeper.reset();
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return false;
    }
    auto keeper = std::make_unique<Keeper>(display, utf8);
    if (!keeper->TakeOwnership()) {
        keeper->Close();
        return false;
    }
    keeper->HandToManager();
    ownKeeper = std::move(keeper);
    return true;
}

void ServeOwnClipboard(int forMs) {
    if (!ownKeeper) {
        return;
    }
    // The program is ending: a lost display leaves nothing to serve, a vanished requestor
    // must not end the serving.
    XIOErrorHandler previousIo = XSetIOErrorHandler(OnDisplayLost);
    XErrorHandler previous = XSetErrorHandler(OnProtocolError);
    ownKeeper->Run(forMs);
    ownKeeper->Close();
    ownKeeper.reset();
    XSetErrorHandler(previous);
    XSetIOErrorHandler(previousIo);
}

}  // namespace lx::desktop
