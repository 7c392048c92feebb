// Helpers on X11 for the desktop tests and benchmarks (only this folder may speak Xlib): a
// stand-in clipboard manager, a MULTIPLE requestor, spare keycodes, a window manager's
// readiness and a program's first frame.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lx::desktop {

class ClipboardManagerStandIn {
  public:
    ClipboardManagerStandIn();
    ~ClipboardManagerStandIn();
    ClipboardManagerStandIn(const ClipboardManagerStandIn&) = delete;
    ClipboardManagerStandIn& operator=(const ClipboardManagerStandIn&) = delete;

    // Owns CLIPBOARD_MANAGER on $DISPLAY.
    bool Open();
    // Waits for the CLIPBOARD owner's SAVE_TARGETS request, then saves as a manager does: asks
    // the owner for TARGETS and UTF8_STRING, and answers the request.
    bool WaitForSave(int timeoutMs, std::vector<std::string>& targets, std::string& utf8);
    // The targets the last SAVE_TARGETS request named in its property, in order (empty: none
    // named, "save everything").
    const std::vector<std::string>& NamedForSaving() const;

    struct SavedTarget {
        std::string target, type, bytes;
    };
    // Waits for the SAVE_TARGETS request, then saves the way the common managers do: asks for
    // TARGETS, then for each target in turn (but those about the selection itself), and keeps
    // what was given, except the first one saved, which those managers lose when they serve
    // the text again. `kept` is what the manager will then serve.
    bool SaveInTurn(int timeoutMs, std::vector<SavedTarget>& kept);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Owns the CLIPBOARD and never answers a request, like a hung program.
class SilentClipboardOwner {
  public:
    SilentClipboardOwner();
    ~SilentClipboardOwner();
    SilentClipboardOwner(const SilentClipboardOwner&) = delete;
    SilentClipboardOwner& operator=(const SilentClipboardOwner&) = delete;
    bool Open();
    // The conversion requests that have reached it so far (left unanswered).
    int RequestsSeen();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Binds each keysym (by name, "eacute") to a keycode of its own that had nothing, so that key
// tools type it without remapping the keyboard between key press and key release.
bool BindSpareKeycodes(const std::vector<std::string>& keysyms);

// Asks the CLIPBOARD owner for several targets in one MULTIPLE request; a refused target
// comes back empty.
bool ConvertMultiple(const std::vector<std::string>& targets,
                     std::vector<std::optional<std::string>>& values, int timeoutMs);

// Maps a small window of its own and waits for it to be shown. A window manager that has just
// announced itself may still drop a window mapped during its start: only once one such window
// shows will it manage the next.
bool WindowManagerShowsAWindow(int timeoutMs);

// Asks the window manager a question it answers on a window of the caller's own (the frame
// extents a window would have): managers take requests in turn, so once it has answered, it
// has handled every request sent before. False when it did not answer in time.
bool WindowManagerHasTakenEarlierRequests(int timeoutMs);

// Asks the window manager, as a pager or a user's key would, to add a state such as
// "_NET_WM_STATE_FULLSCREEN" to a top-level window (or both maximised ones, given twice).
// With moveTo, a move follows at once, as a manager's tile puts the window in a half: the
// manager has both before the window's program can answer the first.
bool AskWindowState(unsigned long window, const std::string& state, const std::string& second = "",
                    const std::optional<std::pair<int, int>>& moveTo = std::nullopt);

// A window manager that ignores the gravity hint, as some tiling managers do: it puts the
// frame (a border of frameLeft, a title of frameTop) where the client asked to be, so the
// client lands that far off. It frames every window mapped, gives it the focus and serves moves
// the same way, on a thread of its own until destroyed.
class GravityIgnoringManager {
  public:
    GravityIgnoringManager(int frameLeft, int frameTop);
    ~GravityIgnoringManager();
    GravityIgnoringManager(const GravityIgnoringManager&) = delete;
    GravityIgnoringManager& operator=(const GravityIgnoringManager&) = delete;
    // Takes the root's substructure redirection; false when another manager has it.
    bool Start();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Watches $DISPLAY's top-level windows from before a program starts, with no window manager
// between: the first window mapped has its first frame once its corner shows the dialog face
// (a window without background shows whatever was there before).
class FirstFrameWatch {
  public:
    FirstFrameWatch();
    ~FirstFrameWatch();
    FirstFrameWatch(const FirstFrameWatch&) = delete;
    FirstFrameWatch& operator=(const FirstFrameWatch&) = delete;
    bool Open();
    bool WaitForFrame(int timeoutMs);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace lx::desktop
