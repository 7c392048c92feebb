// The default window procedure: what a window does with a message its own procedure passes on.
#include <algorithm>
#include <cstring>

#include "platform/window/window_internal.h"
#include "platform/window/window_table.h"

using lx::core::Find;
using lx::core::T;
using lx::core::Window;

namespace {

// Answers the messages that a window's own procedure leaves over, working on the window record
// that Find returns for the handle. An unknown handle gets 0 before the message is looked at. Text
// and font are kept in that record, and setting either asks for a redraw. System commands are
// turned back into ordinary calls: SC_CLOSE sends WM_CLOSE to the window's own procedure first,
// and the window is destroyed when that message is passed on to here, so a procedure that keeps
// WM_CLOSE to itself keeps its window.
LRESULT CopyTextOut(const std::string& text, WPARAM room, LPARAM lParam) {
    char* out = reinterpret_cast<char*>(lParam);
    if (!out || room == 0) {
        return 0;
    }
    // The room includes the terminating zero. With room 4 and the text "Hello", n is 3: "Hel" is
    // copied, out[3] takes the zero and 3 is returned.
    std::size_t n = std::min<std::size_t>(text.size(), room - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<LRESULT>(n);
}

LRESULT DefSysCommand(HWND hwnd, WPARAM sc, LPARAM lParam) {
    // The low four bits are masked off, so a command that carries extra bits there still matches
    // its case.
    switch (sc & 0xFFF0) {
        case SC_CLOSE:
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            return 0;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            return 0;
        case SC_MOVE: {
            // The window manager has dragged the window: lParam carries the new top-left
            // corner of the client area in screen coordinates (signed words).
            int x = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)));
            // The cast to short keeps the sign: a high word of 0xFFF6 gives -10, a corner above
            // the top edge of the screen.
            int y = static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)));
            SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        default:
            return 0;
    }
}

}  // namespace

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(hwnd);
    if (!w) {
        return 0;
    }
    switch (msg) {
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SYSCOMMAND:
            return DefSysCommand(hwnd, wParam, lParam);
        case WM_SETTEXT: {
            const char* s = reinterpret_cast<const char*>(lParam);
            // A null pointer empties the text.
            w->text = s ? s : "";
            if (lx::core::IsTopLevel(*w)) {
                lx::core::NotifyChanged(hwnd);
            }
            lx::core::NotifyRedraw(hwnd);
            return TRUE;
        }
        case WM_GETTEXT:
            return CopyTextOut(w->text, wParam, lParam);
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_SETFONT:
            w->font = static_cast<lx::FontId>(wParam);
            lx::core::NotifyRedraw(hwnd);
            return 0;
        case WM_GETFONT:
            return static_cast<LRESULT>(w->font);
        case WM_ACTIVATE:
            // An activated window takes the focus unless one of its own windows has it.
            if (LOWORD(wParam) != 0 && !lx::core::IsDescendant(hwnd, GetFocus()) && !w->minimized) {
                SetFocus(hwnd);
            }
            return 0;
        case lx::LXM_DRAW: {
            const auto* dc = reinterpret_cast<const lx::DrawContext*>(lParam);
            if (dc && lx::core::IsTopLevel(*w)) {
                // The rectangle starts at 0,0 because the context adds its own origin.
                dc->Fill(RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top},
                         lx::kColorFace);
            }
            return 0;
        }
        case WM_SYSKEYDOWN:
            if (wParam == VK_F4) {
                // Sent to the top-level window, so that Alt+F4 pressed in a child control closes
                // the whole window and not the control.
                SendMessage(lx::core::TopLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_SYSCHAR:
            // An Alt+letter that nothing took.
            lx::CurrentBackend().Beep();
            return 0;
        case WM_GETDLGCODE:
            return 0;
        default:
            return 0;
    }
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!proc) {
        return 0;
    }
    return proc(hwnd, msg, wParam, lParam);
}
