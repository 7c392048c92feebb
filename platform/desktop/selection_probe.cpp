// Selection helpers for the tests.
#include "platform/desktop/selection_probe.h"

#include "platform/desktop/x11_events.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace lx::desktop {
namespace {

using Clock = std::chrono::steady_clock;

// The property's bytes, format and type; removes it, as a requestor does.
bool ReadProperty(Display* display, Window window, Atom property, std::string& bytes, int& format,
                  Atom* type = nullptr) {
    Atom actual = None;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1 << 16, True, AnyPropertyType, &actual,
                           &format, &count, &after, &data) != Success ||
        !data) {
        return false;
    }
    std::size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
    bytes.assign(reinterpret_cast<const char*>(data), count * unit);
    XFree(data);
    if (type) {
        *type = actual;
    }
    return true;
}

std::string AtomName(Display* display, Atom atom) {
    char* name = XGetAtomName(display, atom);
    std::string out = name ? name : "";
    if (name) {
        XFree(name);
    }
    return out;
}

bool Convert(Display* display, Window window, Atom target, Clock::time_point deadline,
             std::string& bytes, int& format) {
    Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    Atom property = XInternAtom(display, "LX_PROBE", False);
    XConvertSelection(display, clipboard, target, property, window, CurrentTime);
    XFlush(display);
    XEvent event;
    if (!NextEvent(display, deadline, event,
                   [](const XEvent& e) { return e.type == SelectionNotify; })) {
        return false;
    }
    return event.xselection.property != None &&
           ReadProperty(display, window, property, bytes, format);
}

struct Connection {
    Display* display = nullptr;
    Window window = None;
    bool Open() {
        display = XOpenDisplay(nullptr);
        if (!display) {
            return false;
        }
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        return true;
    }
    ~Connection() {
        if (display) {
            XCloseDisplay(display);
        }
    }
};

}  // namespace

struct ClipboardManagerStandIn::Impl {
    Connection x;
    std::vector<std::string> named;  // what the last SAVE_TARGETS request named
};

ClipboardManagerStandIn::ClipboardManagerStandIn() : impl_(std::make_unique<Impl>()) {}
ClipboardManagerStandIn::~ClipboardManagerStandIn() = default;

bool ClipboardManagerStandIn::Open() {
    if (!impl_->x.Open()) {
        return false;
    }
    Atom manager = XInternAtom(impl_->x.display, "CLIPBOARD_MANAGER", False);
    XSetSelectionOwner(impl_->x.display, manager, impl_->x.window, CurrentTime);
    return XGetSelectionOwner(impl_->x.display, manager) == impl_->x.window;
}

namespace {

// The owner's SAVE_TARGETS request to the manager, once it arrives.
bool WaitForSaveRequest(Display* display, Clock::time_point deadline,
                        XSelectionRequestEvent& request) {
    Atom save = XInternAtom(display, "SAVE_TARGETS", False);
    XEvent event;
    if (!NextEvent(display, deadline, event, [save](const XEvent& e) {
            return e.type == SelectionRequest && e.xselectionrequest.target == save;
        })) {
        return false;
    }
    request = event.xselectionrequest;
    return true;
}

bool ReadTargets(Display* display, Window window, Clock::time_point deadline,
                 std::vector<std::string>& targets) {
    std::string bytes;
    int format = 0;
    if (!Convert(display, window, XInternAtom(display, "TARGETS", False), deadline, bytes,
                 format) ||
        format != 32) {
        return false;
    }
    auto* atoms = reinterpret_cast<const long*>(bytes.data());
    for (std::size_t i = 0; i < bytes.size() / sizeof(long); ++i) {
        targets.push_back(AtomName(display, static_cast<Atom>(atoms[i])));
    }
    return true;
}

void AnswerSave(Display* display, const XSelectionRequestEvent& request, bool saved) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.property = saved ? request.property : None;
    reply.time = request.time;
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
}

// The targets a SAVE_TARGETS request names in its property (none: "save everything").
std::vector<std::string> NamedInRequest(Display* display, const XSelectionRequestEvent& request) {
    std::vector<std::string> named;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* list = nullptr;
    if (request.property != None &&
        XGetWindowProperty(display, request.requestor, request.property, 0, 64, False, XA_ATOM,
                           &type, &format, &count, &after, &list) == Success &&
        list && format == 32) {
        for (unsigned long i = 0; i < count; ++i) {
            named.push_back(AtomName(display, reinterpret_cast<Atom*>(list)[i]));
        }
    }
    if (list) {
        XFree(list);
    }
    return named;
}

// What a manager never saves: the targets about the selection rather than its contents.
bool IsMetaTarget(const std::string& target) {
    static const char* const kMeta[] = {"TARGETS",         "MULTIPLE",         "DELETE",
                                        "INSERT_PROPERTY", "INSERT_SELECTION", "PIXMAP"};
    for (const char* meta : kMeta) {
        if (target == meta) {
            return true;
        }
    }
    return false;
}

}  // namespace

const std::vector<std::string>& ClipboardManagerStandIn::NamedForSaving() const {
    return impl_->named;
}

bool ClipboardManagerStandIn::WaitForSave(int timeoutMs, std::vector<std::string>& targets,
                                          std::string& utf8) {
    Display* display = impl_->x.display;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    XSelectionRequestEvent request{};
    if (!WaitForSaveRequest(display, deadline, request)) {
        return false;
    }
    impl_->named = NamedInRequest(display, request);
    int format = 0;
    bool ok = ReadTargets(display, impl_->x.window, deadline, targets) &&
              Convert(display, impl_->x.window, XInternAtom(display, "UTF8_STRING", False),
                      deadline, utf8, format);
    AnswerSave(display, request, ok);
    return ok;
}

bool ClipboardManagerStandIn::SaveInTurn(int timeoutMs, std::vector<SavedTarget>& kept) {
    Display* display = impl_->x.display;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    XSelectionRequestEvent request{};
    std::vector<std::string> targets;
    if (!WaitForSaveRequest(display, deadline, request) ||
        !ReadTargets(display, impl_->x.window, deadline, targets)) {
        return false;
    }
    std::vector<SavedTarget> saved;
    Atom property = XInternAtom(display, "LX_PROBE", False);
    for (const std::string& target : targets) {
        if (IsMetaTarget(target)) {
            continue;
        }
        XConvertSelection(display, XInternAtom(display, "CLIPBOARD", False),
                          XInternAtom(display, target.c_str(), False), property, impl_->x.window,
                          CurrentTime);
        XFlush(display);
        XEvent event;
        if (!NextEvent(display, deadline, event,
                       [](const XEvent& e) { return e.type == SelectionNotify; })) {
            return false;
        }
        SavedTarget one{target, "", ""};
        int format = 0;
        Atom type = None;
        if (event.xselection.property == None ||
            !ReadProperty(display, impl_->x.window, property, one.bytes, format, &type)) {
            continue;
        }
        one.type = AtomName(display, type);
        saved.push_back(one);
    }
    AnswerSave(display, request, true);
    kept.assign(saved.empty() ? saved.end() : saved.begin() + 1, saved.end());
    return true;
}

struct SilentClipboardOwner::Impl {
    Connection x;
    int requests = 0;
};

SilentClipboardOwner::SilentClipboardOwner() : impl_(std::make_unique<Impl>()) {}
SilentClipboardOwner::~SilentClipboardOwner() = default;

bool SilentClipboardOwner::Open() {
    if (!impl_->x.Open()) {
        return false;
    }
    Atom clipboard = XInternAtom(impl_->x.display, "CLIPBOARD", False);
    XSetSelectionOwner(impl_->x.display, clipboard, impl_->x.window, CurrentTime);
    bool owner = XGetSelectionOwner(impl_->x.display, clipboard) == impl_->x.window;
    XFlush(impl_->x.display);
    return owner;
}

int SilentClipboardOwner::RequestsSeen() {
    Display* display = impl_->x.display;
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionRequest) {
            ++impl_->requests;
        }
    }
    return impl_->requests;
}

bool BindSpareKeycodes(const std::vector<std::string>& keysyms) {
    Connection x;
    if (!x.Open()) {
        return false;
    }
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(x.display, &minCode, &maxCode);
    KeySym* map = XGetKeyboardMapping(x.display, static_cast<KeyCode>(minCode),
                                      maxCode - minCode + 1, &perCode);
    if (!map) {
        return false;
    }
    std::size_t next = 0;
    for (int code = maxCode; code >= minCode && next < keysyms.size(); --code) {
        KeySym* row = map + (code - minCode) * perCode;
        bool empty = true;
        for (int i = 0; i < perCode; ++i) {
            empty = empty && row[i] == NoSymbol;
        }
        if (!empty) {
            continue;
        }
        KeySym sym = XStringToKeysym(keysyms[next].c_str());
        if (sym == NoSymbol) {
            break;
        }
        KeySym both[2] = {sym, sym};
        XChangeKeyboardMapping(x.display, code, 2, both, 1);
        ++next;
    }
    XFree(map);
    XSync(x.display, False);
    return next == keysyms.size();
}

bool ConvertMultiple(const std::vector<std::string>& targets,
                     std::vector<std::optional<std::string>>& values, int timeoutMs) {
    Connection x;
    if (!x.Open()) {
        return false;
    }
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<long> pairs;
    std::vector<Atom> properties;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        Atom property = XInternAtom(x.display, ("LX_PART" + std::to_string(i)).c_str(), False);
        properties.push_back(property);
        pairs.push_back(static_cast<long>(XInternAtom(x.display, targets[i].c_str(), False)));
        pairs.push_back(static_cast<long>(property));
    }
    Atom list = XInternAtom(x.display, "LX_MULTIPLE", False);
    XChangeProperty(x.display, x.window, list, XInternAtom(x.display, "ATOM_PAIR", False), 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(pairs.data()),
                    static_cast<int>(pairs.size()));
    Atom clipboard = XInternAtom(x.display, "CLIPBOARD", False);
    XConvertSelection(x.display, clipboard, XInternAtom(x.display, "MULTIPLE", False), list,
                      x.window, CurrentTime);
    XFlush(x.display);
    XEvent event;
    if (!NextEvent(x.display, deadline, event,
                   [](const XEvent& e) { return e.type == SelectionNotify; }) ||
        event.xselection.property == None) {
        return false;
    }
    std::string answer;
    int format = 0;
    if (!ReadProperty(x.display, x.window, list, answer, format) || format != 32) {
        return false;
    }
    auto* answered = reinterpret_cast<const long*>(answer.data());
    values.clear();
    for (std::size_t i = 0; i < targets.size(); ++i) {
        std::string bytes;
        if (2 * i < answer.size() / sizeof(long) && answered[2 * i] != None &&
            ReadProperty(x.display, x.window, properties[i], bytes, format)) {
            values.emplace_back(bytes);
        } else {
            values.emplace_back(std::nullopt);
        }
    }
    return true;
}

bool WindowManagerShowsAWindow(int timeoutMs) {
    Connection x;
    if (!x.Open()) {
        return false;
    }
    XSelectInput(x.display, x.window, StructureNotifyMask);
    XMapWindow(x.display, x.window);
    XFlush(x.display);
    XEvent event;
    Window probe = x.window;
    return NextEvent(
        x.display, Clock::now() + std::chrono::milliseconds(timeoutMs), event,
        [probe](const XEvent& e) { return e.type == MapNotify && e.xmap.window == probe; });
}

bool WindowManagerHasTakenEarlierRequests(int timeoutMs) {
    Connection x;
    if (!x.Open()) {
        return false;
    }
    Atom extents = XInternAtom(x.display, "_NET_FRAME_EXTENTS", False);
    XSelectInput(x.display, x.window, PropertyChangeMask);
    XEvent ask{};
    ask.xclient.type = ClientMessage;
    ask.xclient.window = x.window;
    ask.xclient.message_type = XInternAtom(x.display, "_NET_REQUEST_FRAME_EXTENTS", False);
    ask.xclient.format = 32;
    XSendEvent(x.display, DefaultRootWindow(x.display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &ask);
    XFlush(x.display);
    XEvent event;
    Window probe = x.window;
    return NextEvent(x.display, Clock::now() + std::chrono::milliseconds(timeoutMs), event,
                     [probe, extents](const XEvent& e) {
                         return e.type == PropertyNotify && e.xproperty.window == probe &&
                                e.xproperty.atom == extents;
                     });
}

namespace {

// The watched window may go at any moment (the program ends): its errors end nothing here.
int IgnoreWatchError(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

struct FirstFrameWatch::Impl {
    Display* display = nullptr;
};

FirstFrameWatch::FirstFrameWatch() : impl_(std::make_unique<Impl>()) {}

FirstFrameWatch::~FirstFrameWatch() {
    if (impl_->display) {
        XCloseDisplay(impl_->display);
    }
}

bool FirstFrameWatch::Open() {
    impl_->display = XOpenDisplay(nullptr);
    if (!impl_->display) {
        return false;
    }
    XSetErrorHandler(IgnoreWatchError);
    XSelectInput(impl_->display, DefaultRootWindow(impl_->display), SubstructureNotifyMask);
    XSync(impl_->display, False);
    return true;
}

bool FirstFrameWatch::WaitForFrame(int timeoutMs) {
    constexpr unsigned long kDialogFace = 0xC0C0C0;
    Display* d = impl_->display;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    XEvent event;
    if (!d || !NextEvent(d, deadline, event, [](const XEvent& e) { return e.type == MapNotify; })) {
        return false;
    }
    const Window window = event.xmap.window;
    while (Clock::now() < deadline) {
        XImage* image = XGetImage(d, window, 2, 2, 1, 1, AllPlanes, ZPixmap);
        const bool drawn = image && (XGetPixel(image, 0, 0) & 0xFFFFFF) == kDialogFace;
        if (image) {
            XDestroyImage(image);
        }
        if (drawn) {
            return true;
        }
        // Looked at again soon: the wait adds at most this much to the time measured.
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    return false;
}

struct GravityIgnoringManager::Impl {
    Display* display = nullptr;
    int left = 0, top = 0;
    std::map<Window, Window> frames;  // client -> frame
    std::atomic<bool> stop{false};
    std::thread thread;

    void Frame(Window client) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, client, &a)) {
            return;
        }
        if (a.override_redirect) {
            XMapWindow(display, client);
            return;
        }
        Window frame =
            XCreateSimpleWindow(display, DefaultRootWindow(display), a.x, a.y,
                                static_cast<unsigned>(a.width + 2 * left),
                                static_cast<unsigned>(a.height + top + left), 0, 0, 0x808080);
        frames[client] = frame;
        XSelectInput(display, frame, SubstructureRedirectMask | SubstructureNotifyMask);
        XAddToSaveSet(display, client);
        XReparentWindow(display, client, frame, left, top);
        XMapWindow(display, frame);
        XMapWindow(display, client);
        long state[2] = {NormalState, None};
        Atom wmState = XInternAtom(display, "WM_STATE", False);
        XChangeProperty(display, client, wmState, wmState, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(state), 2);
        XSetInputFocus(display, client, RevertToPointerRoot, CurrentTime);
        Tell(client, a.x + left, a.y + top, a.width, a.height);
    }
    // The synthetic ConfigureNotify a manager sends: where the client is on the root.
    void Tell(Window client, int x, int y, int width, int height) {
        XEvent e{};
        e.xconfigure.type = ConfigureNotify;
        e.xconfigure.event = client;
        e.xconfigure.window = client;
        e.xconfigure.x = x;
        e.xconfigure.y = y;
        e.xconfigure.width = width;
        e.xconfigure.height = height;
        XSendEvent(display, client, False, StructureNotifyMask, &e);
    }
    void Configure(const XConfigureRequestEvent& r) {
        auto found = frames.find(r.window);
        if (found == frames.end()) {
            XWindowChanges c{r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
            XConfigureWindow(display, r.window, static_cast<unsigned>(r.value_mask), &c);
            return;
        }
        XWindowAttributes a;
        Window child = 0;
        int fx = 0, fy = 0;
        XTranslateCoordinates(display, found->second, DefaultRootWindow(display), 0, 0, &fx, &fy,
                              &child);
        XGetWindowAttributes(display, r.window, &a);
        if (r.value_mask & CWX) {
            fx = r.x;  // the frame goes where the client asked to be: gravity ignored
        }
        if (r.value_mask & CWY) {
            fy = r.y;
        }
        XMoveWindow(display, found->second, fx, fy);
        Tell(r.window, fx + left, fy + top, a.width, a.height);
    }
    void Run() {
        while (!stop) {
            while (XPending(display) > 0) {
                XEvent e;
                XNextEvent(display, &e);
                if (e.type == MapRequest) {
                    Frame(e.xmaprequest.window);
                } else if (e.type == ConfigureRequest) {
                    Configure(e.xconfigurerequest);
                } else if (e.type == UnmapNotify && frames.count(e.xunmap.window) &&
                           e.xunmap.event == DefaultRootWindow(display)) {
                    XUnmapWindow(display, frames[e.xunmap.window]);  // a withdrawal
                }
            }
            XFlush(display);
            pollfd p{ConnectionNumber(display), POLLIN, 0};
            poll(&p, 1, 50);
        }
    }
};

GravityIgnoringManager::GravityIgnoringManager(int frameLeft, int frameTop)
    : impl_(std::make_unique<Impl>()) {
    impl_->left = frameLeft;
    impl_->top = frameTop;
}

GravityIgnoringManager::~GravityIgnoringManager() {
    impl_->stop = true;
    if (impl_->thread.joinable()) {
        impl_->thread.join();
    }
    if (impl_->display) {
        XCloseDisplay(impl_->display);
    }
}

bool GravityIgnoringManager::Start() {
    impl_->display = XOpenDisplay(nullptr);
    if (!impl_->display) {
        return false;
    }
    XSetErrorHandler(IgnoreWatchError);
    XSelectInput(impl_->display, DefaultRootWindow(impl_->display),
                 SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(impl_->display, False);
    impl_->thread = std::thread([impl = impl_.get()] { impl->Run(); });
    return true;
}

bool AskWindowState(unsigned long window, const std::string& state, const std::string& second,
                    const std::optional<std::pair<int, int>>& moveTo) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return false;
    }
    // With the server grabbed the manager gets both requests before anything it does about the
    // first can make the window's program ask for something in between.
    XGrabServer(display);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1;  // _NET_WM_STATE_ADD
    e.xclient.data.l[1] = static_cast<long>(XInternAtom(display, state.c_str(), False));
    e.xclient.data.l[2] =
        second.empty() ? 0 : static_cast<long>(XInternAtom(display, second.c_str(), False));
    e.xclient.data.l[3] = 2;  // from a pager, which managers always obey
    bool sent = XSendEvent(display, DefaultRootWindow(display), False,
                           SubstructureRedirectMask | SubstructureNotifyMask, &e) != 0;
    if (moveTo) {
        e.xclient.message_type = XInternAtom(display, "_NET_MOVERESIZE_WINDOW", False);
        e.xclient.data.l[0] = (1 << 8) | (1 << 9) | (2 << 12);  // x and y, from a pager
        e.xclient.data.l[1] = moveTo->first;
        e.xclient.data.l[2] = moveTo->second;
        e.xclient.data.l[3] = 0;
        sent = XSendEvent(display, DefaultRootWindow(display), False,
                          SubstructureRedirectMask | SubstructureNotifyMask, &e) != 0 &&
               sent;
    }
    XUngrabServer(display);
    XCloseDisplay(display);  // flushes the requests
    return sent;
}

}  // namespace lx::desktop
