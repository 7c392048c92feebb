// SDL keys to the layer's virtual keys and modifiers.
#pragma once

#include <SDL_keyboard.h>

#include "platform/winapi.h"

namespace lx::desktop {

struct KeyMapping {
    WPARAM vk;           // 0: a key the layer has no use for
    unsigned modifiers;  // kModShift, kModCtrl, kModAlt
    bool shortcut;       // an Alt or Ctrl combination: the text it also produces is not typed
};

// Only the left Alt key is Alt: AltGr (right Alt, mode switch) stays free to type characters
// such as '@' on layouts that need it.
KeyMapping MapKey(SDL_Keycode sym, Uint16 mod);

}  // namespace lx::desktop
