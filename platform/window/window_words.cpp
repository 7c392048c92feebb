// What a window's record keeps besides its place: the window words (GWL_*), its text, its
// font, a control's private data and the scroll bars' state.
#include <algorithm>

#include "platform/window/window_internal.h"
#include "platform/window/window_table.h"

using lx::core::Find;
using lx::core::T;
using lx::core::Window;

LONG_PTR GetWindowLong(HWND hwnd, int index) {
    Window* w = Find(hwnd);
    if (!w) {
        return 0;
    }
    switch (index) {
        case GWL_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc);
        case GWL_ID:
            return w->id;
        case GWL_STYLE:
            return static_cast<LONG_PTR>(w->style);
        case GWL_USERDATA:
            return w->userData;
        default:
            return 0;
    }
}

LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value) {
    Window* w = Find(hwnd);
    if (!w) {
        return 0;
    }
    LONG_PTR old = GetWindowLong(hwnd, index);
    switch (index) {
        case GWL_WNDPROC:
            if (value) {
                w->proc = reinterpret_cast<WNDPROC>(value);
            }
            break;
        case GWL_ID:
            w->id = static_cast<int>(value);
            if (Window* p = Find(w->parent)) {
                std::fill(std::begin(p->itemMemo), std::end(p->itemMemo), Window::ItemMemo{});
            }
            break;
        case GWL_STYLE:
            w->style = static_cast<DWORD>(value);
            lx::core::NotifyChanged(lx::core::TopLevelOf(hwnd));
            break;
        case GWL_USERDATA:
            w->userData = value;
            break;
        default:
            return 0;
    }
    return old;
}

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
    if (!Find(hwnd)) {
        return FALSE;
    }
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE
                                                                                        : FALSE;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int room) {
    if (!buffer || room <= 0) {
        return 0;
    }
    buffer[0] = '\0';
    if (!Find(hwnd)) {
        return 0;
    }
    return static_cast<int>(
        SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(room), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
    if (!Find(hwnd)) {
        return 0;
    }
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && !lx::core::IsTopLevel(*w) ? w->id : 0;
}

namespace lx {

FontId WindowFont(HWND hwnd) {
    core::Window* w = core::Find(hwnd);
    return w ? w->font : FontId::System;
}

void* GetControlData(HWND hwnd) {
    return reinterpret_cast<void*>(GetWindowLong(hwnd, GWL_USERDATA));
}

void SetControlData(HWND hwnd, void* data) {
    SetWindowLong(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(data));
}

}  // namespace lx

// ---------------------------------------------------------------------------------------------
// Scroll state kept in the window record
// ---------------------------------------------------------------------------------------------
namespace {
// A bar of the window's record, brought up to date first when its control left it stale.
lx::core::ScrollInfo* Bar(HWND hwnd, int bar) {
    Window* w = Find(hwnd);
    if (w && w->scrollStale) {
        w->scrollStale = false;
        SendMessage(hwnd, lx::LXM_SETTLE, 0, 0);
        w = Find(hwnd);
    }
    if (!w || bar < SB_HORZ || bar > SB_CTL) {
        return nullptr;
    }
    return &w->scroll[bar];
}
}  // namespace

void lx::SetScrollStale(HWND hwnd, bool bStale) {
    if (Window* w = Find(hwnd)) {
        w->scrollStale = bStale;
    }
}

int GetScrollPos(HWND hwnd, int bar) {
    lx::core::ScrollInfo* s = Bar(hwnd, bar);
    return s ? s->pos : 0;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL) {
    lx::core::ScrollInfo* s = Bar(hwnd, bar);
    if (!s) {
        return 0;
    }
    int old = s->pos;
    s->pos = std::clamp(pos, std::min(s->min, s->max), std::max(s->min, s->max));
    if (s->pos != old) {
        lx::core::NotifyRedraw(hwnd);
    }
    return old;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
    lx::core::ScrollInfo* s = Bar(hwnd, bar);
    if (!s) {
        return FALSE;
    }
    if (minPos) {
        *minPos = s->min;
    }
    if (maxPos) {
        *maxPos = s->max;
    }
    return TRUE;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL) {
    lx::core::ScrollInfo* s = Bar(hwnd, bar);
    if (!s) {
        return FALSE;
    }
    const lx::core::ScrollInfo old = *s;
    s->min = minPos;
    s->max = maxPos;
    s->pos = std::clamp(s->pos, std::min(minPos, maxPos), std::max(minPos, maxPos));
    // The bar looks as it did when nothing changed: no redraw (a list asks at every row).
    if (s->min != old.min || s->max != old.max || s->pos != old.pos) {
        lx::core::NotifyRedraw(hwnd);
    }
    return TRUE;
}
