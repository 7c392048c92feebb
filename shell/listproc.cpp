// The headword list holds only the fifteen rows of the window, yet scrolls as if it held the
// whole dictionary: keys and scroll-bar actions that would run off either end move the window.
#include "engine/engine.h"
#include "shell/shell.h"

namespace {

constexpr LRESULT kLastRow = kWindowRows - 1;

LRESULT SelectedRow(HWND hwnd) {
    return SendMessage(hwnd, LB_GETCURSEL, 0, 0);
}

// The key is handled by the list afterwards, so the selection moves on from row 7.
void OnKeyDown(HWND hwnd, WPARAM vk) {
    if (vk == VK_PRIOR || vk == VK_UP) {
        if (SelectedRow(hwnd) == 0) {
            PageBack(TRUE);
        }
    } else if (vk == VK_NEXT || vk == VK_DOWN) {
        if (SelectedRow(hwnd) == kLastRow) {
            PageForward(TRUE);
        }
    }
}

// True when the scroll action moved the window and so is not passed on.
bool OnVScroll(HWND hwnd, WORD wCode) {
    if (wCode == SB_LINEUP || wCode == SB_PAGEUP) {
        if (GetScrollPos(hwnd, SB_VERT) == 0) {
            PageBack(FALSE);
            return true;
        }
    } else if (wCode == SB_LINEDOWN || wCode == SB_PAGEDOWN) {
        if (GetScrollPos(hwnd, SB_VERT) >= nScrollMax) {
            PageForward(FALSE);
            return true;
        }
    }
    return false;
}

}  // namespace

LRESULT HeadwordListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN:
            OnKeyDown(hwnd, wParam);
            break;
        case WM_VSCROLL:
            if (OnVScroll(hwnd, LOWORD(wParam))) {
                return 0;
            }
            break;
        default:
            break;
    }
    return CallWindowProc(lpfnOldListProc, hwnd, message, wParam, lParam);
}
