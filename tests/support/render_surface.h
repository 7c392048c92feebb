// The desktop's painter drawing on a plain SDL surface instead of a window's, for the pixel
// tests: no display needed.
#pragma once

#include <SDL.h>

#include "platform/backend.h"
#include "platform/desktop/fonts.h"

namespace lxtest {

// A top-level window's drawing list drawn on a new 32-bit surface of the given size (the
// caller frees it). Null on failure.
SDL_Surface* RenderToSurface(const lx::DrawList& list, const lx::desktop::Fonts& fonts, int width,
                             int height);

}  // namespace lxtest
