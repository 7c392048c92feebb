// Where windows are: the Z order of the top-level windows (owned ones in front of their owner,
// topmost ones in a band of their own), positions and sizes, and coordinates.
#include <algorithm>

#include "platform/window/window_internal.h"
#include "platform/window/window_table.h"

namespace lx::core {

void RemoveFromZ(HWND hwnd) {
    auto& z = T().zOrder;
    z.erase(std::remove(z.begin(), z.end(), hwnd), z.end());
}

// Owned windows always lie in front of their owner: after a window moved in the Z order, its
// owned windows are put back directly in front of it, keeping their own order.
void RaiseOwned(HWND owner) {
    auto& z = T().zOrder;
    std::vector<HWND> owned;
    for (HWND h : z) {
        Window* w = Find(h);
        if (w && w->owner == owner) {
            owned.push_back(h);
        }
    }
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        Window* w = Find(*it);
        auto pos = std::find(z.begin(), z.end(), owner);
        if (pos == z.end()) {
            return;
        }
        // An owned window must not leave its owner's band: a non-topmost one stays behind
        // the topmost windows.
        RemoveFromZ(*it);
        pos = std::find(z.begin(), z.end(), owner);
        if (!w->topmost) {
            auto band = std::find_if(z.begin(), z.end(), [](HWND h) {
                Window* x = Find(h);
                return x && !x->topmost;
            });
            if (band > pos) {
                pos = band;
            }
        }
        z.insert(pos, *it);
        RaiseOwned(*it);
    }
}

// Puts hwnd at the front of its band (the topmost windows, or the others).
void BringToFront(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || !IsTopLevel(*w)) {
        return;
    }
    RemoveFromZ(hwnd);
    auto& z = T().zOrder;
    auto pos = z.begin();
    if (!w->topmost) {
        pos = std::find_if(z.begin(), z.end(), [](HWND h) {
            Window* x = Find(h);
            return x && !x->topmost;
        });
    }
    z.insert(pos, hwnd);
    RaiseOwned(hwnd);
}

void PlaceInZ(HWND hwnd, HWND insertAfter) {
    Window* w = Find(hwnd);
    if (!w || !IsTopLevel(*w)) {
        return;
    }
    if (insertAfter == HWND_TOPMOST) {
        w->topmost = true;
        BringToFront(hwnd);
    } else if (insertAfter == HWND_NOTOPMOST) {
        w->topmost = false;
        BringToFront(hwnd);
    } else if (insertAfter == HWND_TOP) {
        BringToFront(hwnd);
    } else if (insertAfter == HWND_BOTTOM) {
        w->topmost = false;
        RemoveFromZ(hwnd);
        T().zOrder.push_back(hwnd);
    } else {
        Window* after = Find(insertAfter);
        if (!after || !IsTopLevel(*after) || insertAfter == hwnd) {
            return;
        }
        // A window placed behind a topmost one becomes topmost, and behind another one
        // stops being topmost, so the bands stay whole.
        w->topmost = after->topmost;
        RemoveFromZ(hwnd);
        auto& z = T().zOrder;
        z.insert(std::find(z.begin(), z.end(), insertAfter) + 1, hwnd);
    }
    NotifyChanged(hwnd);
}

void SendMoveAndSize(HWND hwnd, const RECT& before) {
    Window* w = Find(hwnd);
    if (!w) {
        return;
    }
    RECT r = w->rect;
    if (r.left != before.left || r.top != before.top) {
        SendMessage(hwnd, WM_MOVE, 0,
                    MAKELPARAM(static_cast<WORD>(r.left), static_cast<WORD>(r.top)));
    }
    w = Find(hwnd);
    if (!w) {
        return;
    }
    if (r.right - r.left != before.right - before.left ||
        r.bottom - r.top != before.bottom - before.top) {
        SendMessage(
            hwnd, WM_SIZE, 0,
            MAKELPARAM(static_cast<WORD>(r.right - r.left), static_cast<WORD>(r.bottom - r.top)));
    }
}

const std::vector<HWND>& ZOrder() {
    return T().zOrder;
}

}  // namespace lx::core

using lx::core::Find;
using lx::core::T;
using lx::core::Window;

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = Find(hwnd);
    if (!w) {
        return FALSE;
    }
    RECT before = w->rect;
    if (!(flags & SWP_NOMOVE)) {
        w->rect.right = x + (w->rect.right - w->rect.left);
        w->rect.bottom = y + (w->rect.bottom - w->rect.top);
        w->rect.left = x;
        w->rect.top = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        w->rect.right = w->rect.left + std::max(cx, 0);
        w->rect.bottom = w->rect.top + std::max(cy, 0);
    }
    bool top = lx::core::IsTopLevel(*w);
    if (top && !(flags & SWP_NOZORDER)) {
        lx::core::PlaceInZ(hwnd, insertAfter);
    }
    if (top) {
        lx::core::NotifyChanged(hwnd);
    }
    lx::core::NotifyRedraw(top ? hwnd : w->parent);
    lx::core::SendMoveAndSize(hwnd, before);
    if (flags & SWP_SHOWWINDOW) {
        ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    } else if (flags & SWP_HIDEWINDOW) {
        ShowWindow(hwnd, SW_HIDE);
    }
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetWindowRect(HWND hwnd, RECT* rc) {
    Window* w = Find(hwnd);
    if (!w || !rc) {
        return FALSE;
    }
    POINT o = lx::core::ClientOrigin(hwnd);
    *rc =
        RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rc) {
    Window* w = Find(hwnd);
    if (!w || !rc) {
        return FALSE;
    }
    *rc = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
    if (!Find(hwnd) || !pt) {
        return FALSE;
    }
    POINT o = lx::core::ClientOrigin(hwnd);
    pt->x += o.x;
    pt->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
    if (!Find(hwnd) || !pt) {
        return FALSE;
    }
    POINT o = lx::core::ClientOrigin(hwnd);
    pt->x -= o.x;
    pt->y -= o.y;
    return TRUE;
}
