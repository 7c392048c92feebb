// What SDL does not say to the window manager, said through Xlib. Kept apart from the layer's
// headers: X11's macros (None, Status, CursorShape...) clash with our names.
#pragma once

#include <SDL_video.h>

#include <string>

namespace lx::desktop {

// Protocol errors about windows that vanished meanwhile (another client's, or one of ours the
// window manager already let go) are expected in X; Xlib's default would end the program.
void IgnoreProtocolErrors();

// Protocol errors about windows that vanished meanwhile are ignored (above); a lost connection
// (the server went away, the session ended) ends the program at once, through onLost, without
// the program's own ending: nothing of it is saved, as when a session ends under it.
void EndProgramWhenDisplayLost(void (*onLost)());
[[noreturn]] void EndForLostDisplay();

// Why no display could be opened, for the user: DISPLAY unset, no server there, or a server
// that refused the connection. Empty when a connection can be made after all.
std::string WhyNoDisplay();

// Before the window is first shown: the class (WM_CLASS) that launchers match against the
// desktop entry's StartupWMClass.
void SetWindowClass(SDL_Window* window, const char* name, const char* className);
// Before the window is first shown: no window group in WM_HINTS (SDL names a group leader
// that is no window at all).
void LeaveWindowGroup(SDL_Window* window);
// Before the window is first shown: transient for the owner (kept above it, no taskbar entry
// of its own); a modal one is also a dialog in _NET_WM_WINDOW_TYPE, _NET_WM_STATE_MODAL, and
// has no taskbar entry.
void MakeTransientFor(SDL_Window* window, SDL_Window* owner, bool modal);
// The always-on-top state written on the window before it is mapped: a window manager forgets
// _NET_WM_STATE when a window is withdrawn and reads it again only when the window is mapped.
void SetAboveBeforeMapping(SDL_Window* window, bool above);
// The icon in the old hints as well (WM_HINTS' icon pixmap and mask), for window managers and
// taskbars that do not read _NET_WM_ICON. rgba is width x height pixels.
void SetIconHints(SDL_Window* window, const unsigned char* rgba, int width, int height);
// The name under the minimised window (WM_ICON_NAME and _NET_WM_ICON_NAME).
void SetIconName(SDL_Window* window, const std::string& utf8);
// Positions name the client area's top-left corner, as the layer's rectangles do, so that a
// position read back from a moved window opens the next window at the same place.
// A window of fixed size (fixedWidth and fixedHeight above 0) is given FixSize's hints at the
// same time.
void UseClientPositions(SDL_Window* window, int x, int y, int fixedWidth = 0, int fixedHeight = 0);
void MoveClientTo(SDL_Window* window, int x, int y);
// The same with the size in one request: a manager that applies the gravity to a resize alone
// would move the window.
void PlaceClient(SDL_Window* window, int x, int y, int width, int height);
// Where the client area is on the screen now, asked of the server: SDL's move events carry
// positions from the moment of the event, and a window passed between managers (reparented to
// the root, then put back in place) reports a corner it never stayed at.
bool ClientPosition(SDL_Window* window, int& x, int& y);
// What the window manager's frame adds on each side of the client (_NET_FRAME_EXTENTS).
struct FrameExtents {
    int left, right, top, bottom;
};
// The frame's extents as the manager has written them, or, for a window not yet mapped, as it
// answers _NET_REQUEST_FRAME_EXTENTS within timeoutMs (managers that do not offer it are not
// asked). False when the manager says nothing.
bool AskFrameExtents(SDL_Window* window, int timeoutMs, FrameExtents& extents);
// Whether the window has the server's input focus now.
bool HasInputFocus(SDL_Window* window);
// Whether the window's parent is the root: no window manager frames it (none runs, one has
// just let it go, or the next has not yet taken it).
bool ParentedToRoot(SDL_Window* window);
// Hides a window whatever SDL believes its state to be (an iconified window counts as hidden
// to SDL, which then leaves it on the desktop as an icon).
void Withdraw(SDL_Window* window);
// The window manager's buttons and functions (_MOTIF_WM_HINTS): move and close always,
// minimise and maximise when the window has their boxes, resize when it has a sizing border.
struct FrameStyle {
    bool minimizeBox;
    bool maximizeBox;
    bool sizingBorder;
};
void SetFrameFunctions(SDL_Window* window, const FrameStyle& style);
// A window without a sizing border keeps the size it is given: the least and the greatest
// size of WM_NORMAL_HINTS are that size, so that no manager offers to resize or maximise it.
void FixSize(SDL_Window* window, int width, int height);
// Asks the window manager to take back a full-screen or maximised state it gave a window of
// fixed size (icewm offers full screen to every window, whatever its hints); false when the
// window is in neither.
bool LeaveSizeStates(SDL_Window* window);
// Whether the window is in a full-screen or maximised state, without asking anything.
bool InSizeState(SDL_Window* window);
// Whether the window manager has made the window an icon (_NET_WM_STATE_HIDDEN or WM_STATE
// Iconic). A window that a manager lets go on its way out is unmapped and mapped again, which
// SDL takes for a minimise; only the manager's own word counts.
bool IconifiedByManager(SDL_Window* window);
// Whether a window manager runs (the EWMH check window is there).
bool ManagerRuns(SDL_Window* window);
// The display wakes the program when the running manager goes (its check window is
// destroyed): a manager killed leaves no other word, and SDL passes on nothing of it.
void WatchManager(SDL_Window* window);
void FlushDisplay(SDL_Window* window);
// Blocks until the display connection of the window has something to read; false when the
// connection is gone. (Waiting here rather than in SDL_WaitEvent keeps SDL from waking itself
// with events sent to windows that may no longer exist.)
// timeoutMs < 0 waits for as long as it takes; false also when the time ran out (*timedOut).
bool WaitForDisplay(SDL_Window* window, int timeoutMs = -1, bool* timedOut = nullptr);
// Maps the window, raised, without waiting for it to show; again when a request that reached a
// window manager as it was going away was lost with it.
void MapAgain(SDL_Window* window);
void RingBell(SDL_Window* window);

}  // namespace lx::desktop
