// The "STATIC" class: text (left, centred or right, wrapped at word breaks, '&' marking an
// access key) or an icon named by the window's text.
#include "platform/controls/controls_internal.h"

namespace lx::ctl {

namespace {

struct Static {
    HICON hIcon = nullptr;  // as given by STM_SETICON
};

Static* StateOf(HWND hwnd) {
    return static_cast<Static*>(GetControlData(hwnd));
}
DWORD TypeOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & SS_TYPEMASK;
}

// Greedy word wrap: a line ends at a line break or before the word that would overflow.
std::vector<std::string> WrapLines(HWND hwnd, const std::string& text, int nWidth) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t i = 0;
    while (i <= text.size()) {
        if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
            lines.push_back(line);
            line.clear();
            if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') {
                ++i;
            }
            ++i;
            continue;
        }
        std::size_t nEnd = text.find_first_of(" \r\n", i);
        if (nEnd == std::string::npos) {
            nEnd = text.size();
        }
        std::string word = text.substr(i, nEnd - i);
        std::string candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && TextWidth(hwnd, candidate, candidate.size()) > nWidth) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        i = nEnd;
        if (i < text.size() && text[i] == ' ') {
            ++i;
        }
    }
    return lines;
}

void DrawText(HWND hwnd, const DrawContext& dc) {
    RECT rc = ClientRectOf(hwnd);
    bool bEnabled = IsWindowEnabled(hwnd) != FALSE;
    unsigned align = kTextLeft;
    if (TypeOf(hwnd) == SS_CENTER) {
        align = kTextCenter;
    } else if (TypeOf(hwnd) == SS_RIGHT) {
        align = kTextRight;
    }
    dc.Fill(rc, kColorFace);
    int h = LineHeight(hwnd);
    int y = rc.top;
    for (const std::string& line : WrapLines(hwnd, RecordText(hwnd), rc.right - rc.left)) {
        if (y >= rc.bottom) {
            break;
        }
        dc.Text(RECT{rc.left, y, rc.right, y + h}, line.data(), static_cast<int>(line.size()),
                bEnabled ? kColorText : kColorGrayText, align | kTextPrefix);
        y += h;
    }
}

// An icon static takes the icon's own size, at its template place.
void FitIcon(HWND hwnd) {
    RECT rc = ClientRectOf(hwnd);
    if (rc.right - rc.left != IconSize() || rc.bottom - rc.top != IconSize()) {
        SetWindowPos(hwnd, nullptr, 0, 0, IconSize(), IconSize(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

}  // namespace

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        SetControlData(hwnd, new Static);
        if (TypeOf(hwnd) == SS_ICON) {
            FitIcon(hwnd);
        }
        return 0;
    }
    Static* s = StateOf(hwnd);
    if (!s) {
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
        case WM_DESTROY:
            delete s;
            SetControlData(hwnd, nullptr);
            return 0;
        case LXM_DRAW: {
            const auto& dc = *reinterpret_cast<const DrawContext*>(lParam);
            if (TypeOf(hwnd) == SS_ICON) {
                std::string name = RecordText(hwnd);
                if (!name.empty()) {
                    dc.Icon(0, 0, name.c_str());
                }
            } else {
                DrawText(hwnd, dc);
            }
            return 0;
        }
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case WM_SETTEXT:
        case WM_ENABLE: {
            LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
            InvalidateRect(hwnd, nullptr, FALSE);
            return r;
        }
        case STM_SETICON: {
            HICON hOld = s->hIcon;
            s->hIcon = reinterpret_cast<HICON>(wParam);
            InvalidateRect(hwnd, nullptr, FALSE);
            return reinterpret_cast<LRESULT>(hOld);
        }
        case STM_GETICON:
            return reinterpret_cast<LRESULT>(s->hIcon);
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace lx::ctl
