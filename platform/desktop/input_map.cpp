// Key mapping.
#include "platform/desktop/input_map.h"

#include "platform/backend.h"

namespace lx::desktop {
namespace {

struct NamedKey {
    SDL_Keycode sym;
    WPARAM vk;
};

constexpr NamedKey kNamedKeys[] = {
    {SDLK_TAB, VK_TAB},       {SDLK_RETURN, VK_RETURN},  {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_BACKSPACE, VK_BACK}, {SDLK_DELETE, VK_DELETE},
    {SDLK_INSERT, VK_INSERT}, {SDLK_SPACE, VK_SPACE},    {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT}, {SDLK_HOME, VK_HOME},      {SDLK_END, VK_END},
    {SDLK_LEFT, VK_LEFT},     {SDLK_UP, VK_UP},          {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},     {SDLK_F1, VK_F1},          {SDLK_F2, VK_F1 + 1},
    {SDLK_F3, VK_F1 + 2},     {SDLK_F4, VK_F4},
};

WPARAM VirtualKey(SDL_Keycode sym) {
    if (sym >= SDLK_a && sym <= SDLK_z) {
        return static_cast<WPARAM>('A' + (sym - SDLK_a));
    }
    if (sym >= SDLK_0 && sym <= SDLK_9) {
        return static_cast<WPARAM>('0' + (sym - SDLK_0));
    }
    for (const NamedKey& key : kNamedKeys) {
        if (key.sym == sym) {
            return key.vk;
        }
    }
    return 0;
}

}  // namespace

KeyMapping MapKey(SDL_Keycode sym, Uint16 mod) {
    bool altGr = (mod & (KMOD_RALT | KMOD_MODE)) != 0;
    unsigned modifiers = 0;
    if (mod & KMOD_SHIFT) {
        modifiers |= kModShift;
    }
    if ((mod & KMOD_CTRL) && !altGr) {
        modifiers |= kModCtrl;
    }
    if ((mod & KMOD_LALT) && !altGr) {
        modifiers |= kModAlt;
    }
    bool shortcut = (modifiers & (kModCtrl | kModAlt)) != 0;
    return {VirtualKey(sym), modifiers, shortcut};
}

}  // namespace lx::desktop
