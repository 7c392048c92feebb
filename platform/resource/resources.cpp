// LoadString and LoadIcon over the compiled resources of an instance.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/resource/icon.h"
#include "platform/resource/instance.h"
#include "platform/winapi.h"

namespace lx {
namespace {

// Icon handles start above zero so that a null or small stray value is never a valid one.
constexpr std::uintptr_t kFirstIcon = 0x100;

std::vector<const res::Icon*>& IconSlots() {
    static std::vector<const res::Icon*> slots;
    return slots;
}

// One handle per icon, as loading the same icon twice gives the same handle.
HICON HandleFor(const res::Icon* icon) {
    auto& slots = IconSlots();
    const auto found = std::find(slots.begin(), slots.end(), icon);
    const auto index = static_cast<std::uintptr_t>(found - slots.begin());
    if (found == slots.end()) {
        slots.push_back(icon);
    }
    return reinterpret_cast<HICON>(kFirstIcon + index);
}

const res::Icon* StandardIcon(LPCSTR name) {
    if (!IS_INTRESOURCE(name)) {
        return nullptr;
    }
    std::string wanted = "#";
    wanted += std::to_string(reinterpret_cast<std::uintptr_t>(name));
    for (std::size_t i = 0; i < kStandardIconCount; ++i) {
        if (wanted == kStandardIcons[i].name) {
            return &kStandardIcons[i];
        }
    }
    return nullptr;
}

}  // namespace

const res::Icon* IconResource(HICON hIcon) {
    const auto value = reinterpret_cast<std::uintptr_t>(hIcon);
    const auto& slots = IconSlots();
    if (value < kFirstIcon || value - kFirstIcon >= slots.size()) {
        return nullptr;
    }
    return slots[value - kFirstIcon];
}

std::string IconName(HICON hIcon) {
    const res::Icon* icon = IconResource(hIcon);
    return icon != nullptr ? icon->name : std::string();
}

void ResetIconHandles() {
    IconSlots().clear();
}

}  // namespace lx

int LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int nBufferMax) {
    if (lpBuffer == nullptr || nBufferMax <= 0) {
        return 0;
    }
    lpBuffer[0] = '\0';
    const lx::res::Module* module = lx::InstanceResources(hInstance);
    if (module == nullptr) {
        return 0;
    }
    for (std::size_t i = 0; i < module->stringCount; ++i) {
        if (module->strings[i].id == uID) {
            const std::size_t room = static_cast<std::size_t>(nBufferMax) - 1;
            const std::size_t length = std::min(std::strlen(module->strings[i].text), room);
            std::memcpy(lpBuffer, module->strings[i].text, length);
            lpBuffer[length] = '\0';
            return static_cast<int>(length);
        }
    }
    return 0;
}

HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName) {
    if (lpIconName == nullptr) {
        return nullptr;
    }
    const lx::res::Icon* icon =
        hInstance == nullptr ? lx::StandardIcon(lpIconName) : lx::FindIcon(hInstance, lpIconName);
    return icon != nullptr ? lx::HandleFor(icon) : nullptr;
}
