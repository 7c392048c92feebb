// Input fed in by a backend or the test driver: keys to the focus window, mouse to the window
// under the pointer (or the capture), and the window manager's commands.
#include <array>

#include "platform/window/window_internal.h"
#include "platform/window/window_table.h"

namespace lx::core {
namespace {

constexpr LPARAM kAltContext = 0x20000000;  // lParam bit of a key pressed with Alt
constexpr WPARAM kLeftButton = 0x0001;

std::array<bool, 256>& Keys() {
    // Never destroyed: windows left at exit are destroyed after static objects go.
    static std::array<bool, 256>& keys = *new std::array<bool, 256>{};
    return keys;
}

// Keys go to the focus window; with no focus, to the active window.
HWND KeyTarget() {
    HWND h = GetFocus();
    if (!h) {
        h = GetActiveWindow();
    }
    return h;
}

// The deepest visible child under pt (client coordinates of hwnd); later children lie on top.
HWND ChildAt(HWND hwnd, POINT pt) {
    Window* w = Find(hwnd);
    if (!w) {
        return nullptr;
    }
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        Window* c = Find(*it);
        if (!c || !(c->style & WS_VISIBLE) || !PointInRect(c->rect, pt)) {
            continue;
        }
        return ChildAt(*it, POINT{pt.x - c->rect.left, pt.y - c->rect.top});
    }
    return hwnd;
}

// An owner disabled by a modal box hands activation to that box.
HWND EnabledOwned(HWND top) {
    for (HWND h : ZOrder()) {
        Window* w = Find(h);
        if (w && w->owner == top && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED)) {
            return h;
        }
    }
    return nullptr;
}

void ActivateFromInput(HWND top) {
    Window* w = Find(top);
    if (!w || w->popupKind || !(w->style & WS_VISIBLE)) {
        return;
    }
    if (w->style & WS_DISABLED) {
        if (HWND box = EnabledOwned(top)) {
            SetActiveWindow(box);
        }
        return;
    }
    if (GetActiveWindow() != top) {
        SetActiveWindow(top);
    }
}

UINT MouseMessage(MouseAction action) {
    switch (action) {
        case MouseAction::Down:
            return WM_LBUTTONDOWN;
        case MouseAction::Up:
            return WM_LBUTTONUP;
        case MouseAction::DoubleClick:
            return WM_LBUTTONDBLCLK;
        default:
            return WM_MOUSEMOVE;
    }
}

LPARAM PackPoint(POINT p) {
    return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

}  // namespace

void ResetKeyState() {
    Keys().fill(false);
}

}  // namespace lx::core

short GetKeyState(int vk) {
    if (vk < 0 || vk > 255) {
        return 0;
    }
    return lx::core::Keys()[static_cast<std::size_t>(vk)] ? static_cast<short>(0x8000) : 0;
}

namespace lx {

void InputKey(WPARAM vk, bool down, unsigned modifiers) {
    auto& keys = core::Keys();
    keys[VK_SHIFT] = (modifiers & kModShift) != 0;
    keys[VK_CONTROL] = (modifiers & kModCtrl) != 0;
    keys[VK_MENU] = (modifiers & kModAlt) != 0;
    if (vk < keys.size()) {
        keys[vk] = down;
    }
    HWND target = core::KeyTarget();
    if (!target) {
        return;
    }
    bool alt = (modifiers & kModAlt) != 0;
    UINT msg = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    PostMessage(target, msg, vk, 1 | (alt ? core::kAltContext : 0));
}

void InputChar(unsigned char ch) {
    HWND target = core::KeyTarget();
    if (target) {
        PostMessage(target, WM_CHAR, ch, 1);
    }
}

void InputMouse(HWND topLevel, int x, int y, MouseAction action) {
    if (!core::Find(topLevel)) {
        return;
    }
    POINT screen{x, y};
    ClientToScreen(topLevel, &screen);
    HWND target = GetCapture();
    if (!target) {
        if (!IsWindowVisible(topLevel)) {
            return;
        }
        if (action == MouseAction::Down || action == MouseAction::DoubleClick) {
            core::ActivateFromInput(topLevel);
        }
        // A disabled window (the owner of a modal box) takes no mouse input.
        if (!IsWindowEnabled(topLevel)) {
            return;
        }
        target = core::ChildAt(topLevel, POINT{x, y});
        if (!IsWindowEnabled(target)) {
            return;
        }
    }
    POINT local = screen;
    ScreenToClient(target, &local);
    PostMessage(target, core::MouseMessage(action),
                action == MouseAction::Up || action == MouseAction::Move ? 0 : core::kLeftButton,
                core::PackPoint(local));
}

void InputWheel(HWND topLevel, int x, int y, int notches) {
    if (!core::Find(topLevel) || !IsWindowEnabled(topLevel)) {
        return;
    }
    HWND target = GetCapture() ? GetCapture() : core::ChildAt(topLevel, POINT{x, y});
    POINT screen{x, y};
    ClientToScreen(topLevel, &screen);
    PostMessage(target, WM_MOUSEWHEEL,
                static_cast<WPARAM>(MAKELONG(0, static_cast<WORD>(notches * 120))),
                core::PackPoint(screen));
}

void InputSysCommand(HWND topLevel, WPARAM sc) {
    HWND top = core::TopLevelOf(topLevel);
    if (!top || !IsWindowEnabled(top)) {
        return;
    }
    PostMessage(top, WM_SYSCOMMAND, sc, 0);
}

void InputMoved(HWND topLevel, int x, int y) {
    HWND top = core::TopLevelOf(topLevel);
    if (!top) {
        return;
    }
    RECT rc;
    GetWindowRect(top, &rc);
    if (rc.left == x && rc.top == y) {
        return;
    }
    // The drag is the window's move command; its default handling moves the window there.
    PostMessage(top, WM_SYSCOMMAND, SC_MOVE,
                MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

void InputActivate(HWND topLevel, bool active) {
    HWND top = core::TopLevelOf(topLevel);
    if (!top) {
        return;
    }
    if (active) {
        core::ActivateFromInput(top);
        return;
    }
    if (GetActiveWindow() != top) {
        return;
    }
    // Another program took the focus: the focus goes, the dialogs keep their last control.
    if (GetFocus()) {
        HWND focus = GetFocus();
        SetFocus(nullptr);
        if (core::Window* w = core::Find(core::TopLevelOf(focus)); w && w->isDialog) {
            w->dialog.lastFocus = focus;
        }
    }
    SetActiveWindow(nullptr);
}

}  // namespace lx
