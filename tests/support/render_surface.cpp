/*
 * Paints a drawing list in memory with SDL's software renderer and hands back the surface, which
 * outlives the renderer.
 */
#include "tests/support/render_surface.h"

#include "platform/desktop/painter.h"

namespace lxtest {

SDL_Surface* RenderToSurface(const lx::DrawList& list, const lx::desktop::Fonts& fonts, int width,
                             int height) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    {
        // The inner block ends the painter's life before the renderer it draws with is destroyed.
        lx::desktop::Painter painter(renderer, fonts);
        painter.Render(list);
    }
    SDL_DestroyRenderer(renderer);
    return surface;
}

}  // namespace lxtest
