// SDL keys to the layer's keys: which shortcuts are Alt, and which typing stays text.
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/desktop/input_map.h"

namespace lx::desktop {
namespace {

TEST(MapKey, KeysAndModifiers) {
    struct Case {
        const char* what;
        SDL_Keycode sym;
        Uint16 mod;
        WPARAM vk;
        unsigned modifiers;
        bool shortcut;
    };
    const Case cases[] = {
        // The dialog's navigation keys.
        {"Tab", SDLK_TAB, KMOD_NONE, VK_TAB, 0, false},
        {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, VK_TAB, kModShift, false},
        {"Enter", SDLK_RETURN, KMOD_NONE, VK_RETURN, 0, false},
        {"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, VK_RETURN, 0, false},
        {"Escape", SDLK_ESCAPE, KMOD_NONE, VK_ESCAPE, 0, false},
        {"Up", SDLK_UP, KMOD_NONE, VK_UP, 0, false},
        {"Down", SDLK_DOWN, KMOD_NONE, VK_DOWN, 0, false},
        {"Left", SDLK_LEFT, KMOD_NONE, VK_LEFT, 0, false},
        {"Right", SDLK_RIGHT, KMOD_NONE, VK_RIGHT, 0, false},
        {"Page Up", SDLK_PAGEUP, KMOD_NONE, VK_PRIOR, 0, false},
        {"Page Down", SDLK_PAGEDOWN, KMOD_NONE, VK_NEXT, 0, false},
        {"Home", SDLK_HOME, KMOD_NONE, VK_HOME, 0, false},
        {"End", SDLK_END, KMOD_NONE, VK_END, 0, false},
        {"Backspace", SDLK_BACKSPACE, KMOD_NONE, VK_BACK, 0, false},
        {"Delete", SDLK_DELETE, KMOD_NONE, VK_DELETE, 0, false},
        {"F1", SDLK_F1, KMOD_NONE, VK_F1, 0, false},
        // Access keys: left Alt only.
        {"left Alt+L", SDLK_l, KMOD_LALT, 'L', kModAlt, true},
        {"left Alt+Shift+B", SDLK_b, KMOD_LALT | KMOD_LSHIFT, 'B', kModAlt | kModShift, true},
        {"left Alt+digit", SDLK_1, KMOD_LALT, '1', kModAlt, true},
        {"right Alt is AltGr", SDLK_q, KMOD_RALT, 'Q', 0, false},
        {"mode switch is AltGr", SDLK_2, KMOD_MODE, '2', 0, false},
        {"AltGr with left Alt still types", SDLK_q, KMOD_RALT | KMOD_LALT, 'Q', 0, false},
        // Ctrl shortcuts produce no typed text.
        {"Ctrl+C", SDLK_c, KMOD_LCTRL, 'C', kModCtrl, true},
        {"right Ctrl+V", SDLK_v, KMOD_RCTRL, 'V', kModCtrl, true},
        // Plain letters are keys and text at once.
        {"plain a", SDLK_a, KMOD_NONE, 'A', 0, false},
        {"Shift+z", SDLK_z, KMOD_LSHIFT, 'Z', kModShift, false},
        // Keys the layer has no use for.
        {"an accented letter key", 0xF1, KMOD_NONE, 0, 0, false},
        {"Caps Lock", SDLK_CAPSLOCK, KMOD_NONE, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyMapping got = MapKey(c.sym, c.mod);
        EXPECT_EQ(got.vk, c.vk);
        EXPECT_EQ(got.modifiers, c.modifiers);
        EXPECT_EQ(got.shortcut, c.shortcut);
    }
}

}  // namespace
}  // namespace lx::desktop
