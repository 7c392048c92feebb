// Waiting for one X event with a deadline, on a connection of our own (clipboard traffic that
// SDL's event queue must never see).
#pragma once

#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>

namespace lx::desktop {

// The next event that `want` accepts, or false once the deadline has passed.
template <typename Want>
bool NextEvent(Display* display, std::chrono::steady_clock::time_point deadline, XEvent& event,
               Want want) {
    for (;;) {
        while (XPending(display) > 0) {
            XNextEvent(display, &event);
            if (want(event)) {
                return true;
            }
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd p{ConnectionNumber(display), POLLIN, 0};
        poll(&p, 1, static_cast<int>(left.count()));
    }
}

}  // namespace lx::desktop
