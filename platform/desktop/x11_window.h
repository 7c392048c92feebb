// What SDL does not say to the window manager, said through Xlib. Kept apart from the layer's
// headers: X11's macros (None, Status, CursorShape...) clash with our names.
#pragma once

#include <SDL_video.h>

#include <string>

namespace lx::desktop {

// Protocol errors about windows that vanished meanwhile (another client's, or one of ours the
// window manager already let go) are expected in X; Xlib's default would end the program.
void IgnoreProtocolErrors();

// Before the window is first shown: transient for the owner and _NET_WM_STATE_MODAL.
void MakeModalFor(SDL_Window* window, SDL_Window* owner);
// The name under the minimised window (WM_ICON_NAME and _NET_WM_ICON_NAME).
void SetIconName(SDL_Window* window, const std::string& utf8);
// Positions name the client area's top-left corner, as the layer's rectangles do, so that a
// position read back from a moved window opens the next window at the same place.
void UseClientPositions(SDL_Window* window, int x, int y);
void MoveClientTo(SDL_Window* window, int x, int y);
// Hides a window whatever SDL believes its state to be (an iconified window counts as hidden
// to SDL, which then leaves it on the desktop as an icon).
void Withdraw(SDL_Window* window);
// The window manager's buttons and functions: move and close always, minimise when the window
// has a minimise box; never maximise or resize (the layer's windows have a fixed size).
void SetFrameFunctions(SDL_Window* window, bool minimizeBox);
void FlushDisplay(SDL_Window* window);
// Blocks until the display connection of the window has something to read; false when the
// connection is gone. (Waiting here rather than in SDL_WaitEvent keeps SDL from waking itself
// with events sent to windows that may no longer exist.)
bool WaitForDisplay(SDL_Window* window);
void RingBell(SDL_Window* window);

}  // namespace lx::desktop
