// LoadString and LoadIcon over the compiled resources of an instance.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/icon.h"
#include "platform/instance.h"
#include "platform/winapi.h"

namespace lx {
namespace {

// Icon handles start above zero so that a null or small stray value is never a valid one.
constexpr std::uintptr_t kFirstIcon = 0x100;

struct IconSlot {
    std::string name;
    const res::Icon* resource;  // null for a standard icon
};

std::vector<IconSlot>& IconSlots() {
    static std::vector<IconSlot> slots;
    return slots;
}

// One handle per icon, as loading the same icon twice gives the same handle.
HICON HandleFor(const std::string& name, const res::Icon* resource) {
    auto& slots = IconSlots();
    std::size_t index = 0;
    while (index < slots.size() &&
           !(slots[index].resource == resource && slots[index].name == name)) {
        ++index;
    }
    if (index == slots.size()) {
        slots.push_back({name, resource});
    }
    return reinterpret_cast<HICON>(kFirstIcon + index);
}

const IconSlot* SlotOf(HICON hIcon) {
    const auto value = reinterpret_cast<std::uintptr_t>(hIcon);
    const auto& slots = IconSlots();
    if (value < kFirstIcon || value - kFirstIcon >= slots.size()) {
        return nullptr;
    }
    return &slots[value - kFirstIcon];
}

bool IsStandardIcon(std::uintptr_t id) {
    return id >= 32512 && id <= 32516;
}

}  // namespace

std::string IconName(HICON hIcon) {
    const IconSlot* slot = SlotOf(hIcon);
    return slot != nullptr ? slot->name : std::string();
}

const res::Icon* IconResource(HICON hIcon) {
    const IconSlot* slot = SlotOf(hIcon);
    return slot != nullptr ? slot->resource : nullptr;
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
    if (hInstance == nullptr) {
        const auto id = reinterpret_cast<std::uintptr_t>(lpIconName);
        if (!IS_INTRESOURCE(lpIconName) || !lx::IsStandardIcon(id)) {
            return nullptr;
        }
        return lx::HandleFor("#" + std::to_string(id), nullptr);
    }
    const lx::res::Icon* icon = lx::FindIcon(hInstance, lpIconName);
    if (icon == nullptr) {
        return nullptr;
    }
    return lx::HandleFor(icon->name, icon);
}
