// Showing and hiding, minimising and restoring (owned windows hide with their owner's
// minimising and come back with its restoring), enabling, and asking for a redraw.
#include <vector>

#include "platform/window/window_internal.h"
#include "platform/window/window_table.h"

namespace lx::core {
namespace {

void HideOwnedFor(HWND owner) {
    for (HWND h : std::vector<HWND>(T().zOrder)) {
        Window* w = Find(h);
        if (w && w->owner == owner && (w->style & WS_VISIBLE)) {
            ShowWindow(h, SW_HIDE);
            if ((w = Find(h))) {
                w->hiddenByOwner = true;
            }
        }
    }
}

void ShowOwnedFor(HWND owner) {
    for (HWND h : std::vector<HWND>(T().zOrder)) {
        Window* w = Find(h);
        if (w && w->owner == owner && w->hiddenByOwner) {
            w->hiddenByOwner = false;
            ShowWindow(h, SW_SHOWNA);
        }
    }
}

}  // namespace

void Minimize(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || !IsTopLevel(*w) || w->minimized) {
        return;
    }
    w->minimized = true;
    w->style |= WS_VISIBLE;  // shown as its icon
    w->everShown = true;
    HideOwnedFor(hwnd);
    if (T().focus && IsDescendant(hwnd, TopLevelOf(T().focus))) {
        SetFocus(nullptr);
    }
    if ((w = Find(hwnd))) {
        NotifyChanged(hwnd);
    }
    ActivateNextAfter(hwnd);
}

void Restore(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || !IsTopLevel(*w)) {
        return;
    }
    bool wasMin = w->minimized;
    w->minimized = false;
    w->style |= WS_VISIBLE;
    w->everShown = true;
    NotifyChanged(hwnd);
    if (wasMin) {
        ShowOwnedFor(hwnd);
    }
    // A window made active while still an icon took no focus then (the window manager may
    // report the activation before the restore): it hears its activation again now.
    if (GetActiveWindow() == hwnd) {
        if (!IsDescendant(hwnd, GetFocus())) {
            SendMessage(hwnd, WM_ACTIVATE, 1, 0);
        }
    } else {
        SetActiveWindow(hwnd);
    }
}

// Hides a visible window; the focus inside it goes back to its top-level window (or goes
// away with a hidden top-level window), and a hidden top-level window passes on activation.
void Hide(HWND hwnd, bool top) {
    Window* w = Find(hwnd);
    w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
    if (T().focus && IsDescendant(hwnd, T().focus)) {
        HWND owner = TopLevelOf(hwnd);
        SetFocus(owner != hwnd && IsWindowVisible(owner) ? owner : nullptr);
    }
    if (top) {
        NotifyChanged(hwnd);
        ActivateNextAfter(hwnd);
    } else {
        NotifyRedraw(hwnd);
    }
}

}  // namespace lx::core

using lx::core::Find;
using lx::core::T;
using lx::core::Window;

BOOL ShowWindow(HWND hwnd, int cmd) {
    Window* w = Find(hwnd);
    if (!w) {
        return FALSE;
    }
    BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    bool top = lx::core::IsTopLevel(*w);
    switch (cmd) {
        case SW_HIDE:
            if (wasVisible) {
                lx::core::Hide(hwnd, top);
            }
            return wasVisible;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            if (top) {
                lx::core::Minimize(hwnd);
            }
            return wasVisible;
        case SW_RESTORE:
            if (top) {
                lx::core::Restore(hwnd);
                return wasVisible;
            }
            break;
        default:
            break;
    }
    w->hiddenByOwner = false;
    if (!wasVisible) {
        w->style |= WS_VISIBLE;
        w->everShown = true;
        SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
    }
    if (!(w = Find(hwnd))) {
        return wasVisible;
    }
    if (top) {
        lx::core::NotifyChanged(hwnd);
        bool activate = cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && !w->popupKind &&
                        !(w->style & WS_DISABLED);
        if (activate) {
            SetActiveWindow(hwnd);
        } else if (!wasVisible) {
            lx::core::BringToFront(hwnd);
        }
    } else {
        lx::core::NotifyRedraw(hwnd);
    }
    return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) {
        return FALSE;
    }
    for (; w; w = Find(w->parent)) {
        if (!(w->style & WS_VISIBLE)) {
            return FALSE;
        }
        if (lx::core::IsTopLevel(*w)) {
            break;
        }
    }
    return TRUE;
}

BOOL IsIconic(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && w->minimized ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = Find(hwnd);
    if (!w) {
        return FALSE;
    }
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if ((enable != FALSE) == !wasDisabled) {
        return wasDisabled;
    }
    if (enable) {
        w->style &= ~static_cast<DWORD>(WS_DISABLED);
    } else {
        w->style |= WS_DISABLED;
        // A disabled window takes no keys, so it cannot keep the focus or the mouse.
        if (T().focus && lx::core::IsDescendant(hwnd, T().focus)) {
            SetFocus(nullptr);
        }
        if (T().capture && lx::core::IsDescendant(hwnd, T().capture)) {
            ReleaseCapture();
        }
    }
    SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    lx::core::NotifyRedraw(hwnd);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL) {
    if (!Find(hwnd)) {
        return FALSE;
    }
    lx::core::NotifyRedraw(hwnd);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    return Find(hwnd) ? TRUE : FALSE;
}
