// The desktop: the SDL2 + Xlib backend and the help engine, as main() and the tests see them.
// Nothing here includes SDL or X11 headers, so callers stay free of them.
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/resource/resource_data.h"

namespace lx::desktop {

struct DesktopOptions {
    // The program file started as the clipboard keeper; empty: the running program's own.
    std::string keeperPath;
    // Dots per inch for the fonts; 0: what the desktop asks for, brought down where the
    // largest of these dialogs would not fit on the screen.
    int dpi = 0;
    const res::Module* resources = nullptr;
};

class DesktopBackend : public Backend {
  public:
    // Ends the connection to the display; windows still shown disappear.
    virtual void Close() = 0;
};

enum class OpenFailure {
    None,
    NoDisplay,  // no X display can be opened: the program is outside the windowing system
    NoFont,     // the display is there, but no usable sans-serif font
};

// Opens the X display through SDL's x11 driver. Null, with the reason in *error and the kind
// in *failure, when the desktop cannot be used.
std::unique_ptr<DesktopBackend> OpenDesktopBackend(const DesktopOptions& options,
                                                   std::string* error,
                                                   OpenFailure* failure = nullptr);

}  // namespace lx::desktop
