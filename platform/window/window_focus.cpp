// The focus, the active window and the mouse capture.
#include "platform/window/window_internal.h"
#include "platform/window/window_table.h"

namespace lx::core {

// Keeps the focus, active and capture handles of the shared table and tells windows when the first
// two change. SetFocus activates the target's top-level window before it moves the focus, and
// SetActiveWindow raises the window it activates. Both write the table before they send messages,
// so a handler that asks sees the new state, and both look handles up again afterwards. Capture
// changes send nothing. ActivateNextAfter hands activation on, to the owner first and otherwise
// down the Z order.
void ActivateNextAfter(HWND gone) {
    Table& t = T();
    if (t.active != gone) {
        return;
    }
    t.active = nullptr;
    Window* w = Find(gone);
    HWND owner = w ? w->owner : nullptr;
    if (owner && IsWindowVisible(owner) && IsWindowEnabled(owner) && !IsIconic(owner)) {
        SetActiveWindow(owner);
        return;
    }
    for (HWND h : t.zOrder) {
        Window* x = Find(h);
        if (h != gone && x && !x->destroying && (x->style & WS_VISIBLE) && !x->minimized &&
            !(x->style & WS_DISABLED) && !x->popupKind) {
            // SetActiveWindow reorders the zOrder being walked here, so the loop must end right
            // after it.
            SetActiveWindow(h);
            return;
        }
    }
}

}  // namespace lx::core

using lx::core::Find;
using lx::core::T;
using lx::core::Window;

HWND SetFocus(HWND hwnd) {
    lx::core::Table& t = T();
    HWND old = t.focus;
    if (hwnd && !Find(hwnd)) {
        return nullptr;
    }
    if (hwnd == old) {
        return old;
    }
    if (hwnd) {
        HWND top = lx::core::TopLevelOf(hwnd);
        if (Find(top)->minimized) {
            return nullptr;
        }
        if (t.active != top) {
            SetActiveWindow(top);
        }
        // Activation may already have moved the focus (a dialog gives it back to its control).
        if (!Find(hwnd)) {
            return nullptr;
        }
        if (t.focus == hwnd) {
            return old;
        }
        // Activation may have moved the focus, so WM_KILLFOCUS must go to its present holder.
        old = t.focus;
    }
    t.focus = hwnd;
    if (old && Find(old)) {
        SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    }
    // The WM_KILLFOCUS handler may have moved the focus or destroyed hwnd, which clears t.focus;
    // then WM_SETFOCUS is not sent.
    if (hwnd && t.focus == hwnd) {
        lx::core::DialogFocusChanged(hwnd);
        SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return old;
}

HWND GetFocus() {
    return T().focus;
}

HWND SetActiveWindow(HWND hwnd) {
    lx::core::Table& t = T();
    HWND old = t.active;
    if (hwnd) {
        hwnd = lx::core::TopLevelOf(hwnd);
        if (!hwnd) {
            return nullptr;
        }
    }
    if (hwnd == old) {
        if (hwnd) {
            lx::core::BringToFront(hwnd);
        }
        return old;
    }
    t.active = hwnd;
    if (old && Find(old)) {
        SendMessage(old, WM_ACTIVATE, 0, reinterpret_cast<LPARAM>(hwnd));
    }
    if (hwnd && Find(hwnd)) {
        lx::core::BringToFront(hwnd);
        lx::core::NotifyChanged(hwnd);
        SendMessage(hwnd, WM_ACTIVATE, 1, reinterpret_cast<LPARAM>(old));
    }
    return old;
}

HWND GetActiveWindow() {
    return T().active;
}

HWND SetCapture(HWND hwnd) {
    HWND old = T().capture;
    // Null or a stale handle ends the current capture.
    T().capture = Find(hwnd) ? hwnd : nullptr;
    return old;
}

BOOL ReleaseCapture() {
    T().capture = nullptr;
    return TRUE;
}

HWND GetCapture() {
    return T().capture;
}
