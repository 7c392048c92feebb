// The "BUTTON" class: push buttons (the default one with a dark frame), automatic check boxes
// and group boxes. A press is a mouse button going down and up over the button, or Space
// going down and up while it has the focus; hidden or disabled buttons take no input.
#include <algorithm>

#include "platform/controls/controls_internal.h"

namespace lx::ctl {

namespace {

constexpr int kCheckBoxGap = 4;  // between the box and its label
constexpr UINT kStatePushed = 0x0004;
constexpr UINT kStateFocus = 0x0008;

struct Button {
    bool bChecked = false;
    bool bPushed = false;    // drawn pressed
    bool bTracking = false;  // the mouse button went down on it and is still down
    bool bSpace = false;     // Space went down on it and is still down
    bool bFocus = false;
};

Button* StateOf(HWND hwnd) {
    return static_cast<Button*>(GetControlData(hwnd));
}
DWORD TypeOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & BS_TYPEMASK;
}
bool IsCheckBox(HWND hwnd) {
    DWORD type = TypeOf(hwnd);
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX;
}
bool TakesInput(HWND hwnd) {
    return IsWindowVisible(hwnd) && IsWindowEnabled(hwnd);
}

void SetPushed(HWND hwnd, Button& b, bool bPushed) {
    if (b.bPushed != bPushed) {
        b.bPushed = bPushed;
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

void Click(HWND hwnd, Button& b) {
    if (TypeOf(hwnd) == BS_AUTOCHECKBOX) {
        b.bChecked = !b.bChecked;
        InvalidateRect(hwnd, nullptr, FALSE);
    }
    NotifyParent(hwnd, BN_CLICKED);
}

void OnButtonDown(HWND hwnd, Button& b) {
    if (!TakesInput(hwnd)) {
        return;
    }
    if (GetFocus() != hwnd) {
        SetFocus(hwnd);
    }
    b.bTracking = true;
    SetCapture(hwnd);
    SetPushed(hwnd, b, true);
}

void OnMouseMove(HWND hwnd, Button& b, POINT pt) {
    if (b.bTracking) {
        SetPushed(hwnd, b, PointInRect(ClientRectOf(hwnd), pt));
    }
}

void OnButtonUp(HWND hwnd, Button& b, POINT pt) {
    if (!b.bTracking) {
        return;
    }
    b.bTracking = false;
    if (GetCapture() == hwnd) {
        ReleaseCapture();
    }
    bool bInside = PointInRect(ClientRectOf(hwnd), pt);
    SetPushed(hwnd, b, b.bSpace);
    if (bInside) {
        Click(hwnd, b);
    }
}

void OnKey(HWND hwnd, Button& b, WPARAM vk, bool bDown) {
    if (vk != VK_SPACE) {
        return;
    }
    if (bDown) {
        if (TakesInput(hwnd)) {
            b.bSpace = true;
            SetPushed(hwnd, b, true);
        }
        return;
    }
    if (b.bSpace) {
        b.bSpace = false;
        SetPushed(hwnd, b, b.bTracking);
        Click(hwnd, b);
    }
}

// Losing the focus or being disabled cancels a press under way.
void CancelPress(HWND hwnd, Button& b) {
    b.bSpace = false;
    if (b.bTracking) {
        b.bTracking = false;
        if (GetCapture() == hwnd) {
            ReleaseCapture();
        }
    }
    SetPushed(hwnd, b, false);
}

LRESULT SetStyle(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    auto style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    style = (style & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
    SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style));
    if (lParam) {
        InvalidateRect(hwnd, nullptr, FALSE);
    }
    return 0;
}

LRESULT DialogCode(HWND hwnd) {
    switch (TypeOf(hwnd)) {
        case BS_DEFPUSHBUTTON:
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_GROUPBOX:
            return DLGC_STATIC;
        default:
            return DLGC_BUTTON;
    }
}

// The width of a label as drawn: "&&" shows one '&', a single '&' nothing.
int LabelWidth(HWND hwnd, const std::string& label) {
    std::string shown;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '&' && i + 1 < label.size()) {
            ++i;
        }
        shown.push_back(label[i]);
    }
    return TextWidth(hwnd, shown, shown.size());
}

void DrawPushButton(HWND hwnd, const Button& b, const DrawContext& dc, bool bEnabled) {
    RECT rc = ClientRectOf(hwnd);
    dc.Fill(rc, kColorFace);
    if (TypeOf(hwnd) == BS_DEFPUSHBUTTON) {
        dc.Frame(rc, kColorDarkShadow);
        rc = Inflated(rc, -Px(1), -Px(1));
    }
    dc.Bevel(rc, b.bPushed ? kBevelPressed : kBevelRaised);
    RECT textRc = Inflated(rc, -BorderSize(), -BorderSize());
    if (b.bPushed) {
        textRc.left += Px(1);
        textRc.top += Px(1);
        textRc.right += Px(1);
        textRc.bottom += Px(1);
    }
    std::string label = RecordText(hwnd);
    dc.Text(textRc, label.data(), static_cast<int>(label.size()),
            bEnabled ? kColorText : kColorGrayText, kTextCenter | kTextVCenter | kTextPrefix);
    if (b.bFocus) {
        dc.FocusRect(Inflated(rc, -Px(4), -Px(4)));
    }
}

void DrawCheckBox(HWND hwnd, const Button& b, const DrawContext& dc, bool bEnabled) {
    RECT rc = ClientRectOf(hwnd);
    dc.Fill(rc, kColorFace);
    int y = rc.top + (static_cast<int>(rc.bottom - rc.top) - Px(kCheckBoxSize)) / 2;
    RECT box{rc.left, y, rc.left + Px(kCheckBoxSize), y + Px(kCheckBoxSize)};
    dc.Fill(box, (bEnabled && !b.bPushed) ? kColorWindow : kColorFace);
    dc.Bevel(box, kBevelSunken);
    if (b.bChecked) {
        dc.CheckMark(Inflated(box, -BorderSize(), -BorderSize()));
    }
    std::string label = RecordText(hwnd);
    int x = box.right + Px(kCheckBoxGap);
    RECT textRc{x, rc.top, rc.right, rc.bottom};
    dc.Text(textRc, label.data(), static_cast<int>(label.size()),
            bEnabled ? kColorText : kColorGrayText, kTextLeft | kTextVCenter | kTextPrefix);
    if (b.bFocus) {
        int w = LabelWidth(hwnd, label);
        int h = LineHeight(hwnd);
        int top = rc.top + (static_cast<int>(rc.bottom - rc.top) - h) / 2;
        dc.FocusRect(RECT{x - 1, top, std::min(static_cast<int>(rc.right), x + w + 1), top + h});
    }
}

void DrawGroupBox(HWND hwnd, const DrawContext& dc, bool bEnabled) {
    RECT rc = ClientRectOf(hwnd);
    int h = LineHeight(hwnd);
    dc.Frame(RECT{rc.left, rc.top + h / 2, rc.right, rc.bottom}, kColorShadow);
    std::string label = RecordText(hwnd);
    if (!label.empty()) {
        int w = LabelWidth(hwnd, label);
        RECT textRc{rc.left + Px(8), rc.top, rc.left + Px(8) + w + Px(4), rc.top + h};
        dc.Fill(textRc, kColorFace);
        dc.Text(textRc, label.data(), static_cast<int>(label.size()),
                bEnabled ? kColorText : kColorGrayText, kTextCenter | kTextPrefix);
    }
}

void OnDraw(HWND hwnd, const Button& b, const DrawContext& dc) {
    bool bEnabled = IsWindowEnabled(hwnd) != FALSE;
    switch (TypeOf(hwnd)) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
            DrawCheckBox(hwnd, b, dc, bEnabled);
            break;
        case BS_GROUPBOX:
            DrawGroupBox(hwnd, dc, bEnabled);
            break;
        default:
            DrawPushButton(hwnd, b, dc, bEnabled);
            break;
    }
}

LRESULT OnButtonMessage(HWND hwnd, Button& b, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case BM_GETCHECK:
            return (IsCheckBox(hwnd) && b.bChecked) ? BST_CHECKED : BST_UNCHECKED;
        case BM_SETCHECK:
            if (IsCheckBox(hwnd)) {
                b.bChecked = wParam != 0;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            return 0;
        case BM_GETSTATE:
            return static_cast<LRESULT>((b.bChecked ? BST_CHECKED : 0) |
                                        (b.bPushed ? kStatePushed : 0) |
                                        (b.bFocus ? kStateFocus : 0));
        case BM_SETSTATE:
            SetPushed(hwnd, b, wParam != 0);
            return 0;
        case BM_SETSTYLE:
            return SetStyle(hwnd, wParam, lParam);
        case BM_CLICK:
            // As a press by the user: nothing happens to a button the user could not press.
            if (IsWindowEnabled(hwnd)) {
                Click(hwnd, b);
            }
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        SetControlData(hwnd, new Button);
        return 0;
    }
    Button* b = StateOf(hwnd);
    if (!b) {
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
        case WM_DESTROY:
            delete b;
            SetControlData(hwnd, nullptr);
            return 0;
        case LXM_DRAW:
            OnDraw(hwnd, *b, *reinterpret_cast<const DrawContext*>(lParam));
            return 0;
        case WM_GETDLGCODE:
            return DialogCode(hwnd);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            OnButtonDown(hwnd, *b);
            return 0;
        case WM_MOUSEMOVE:
            OnMouseMove(hwnd, *b, PointFromLParam(lParam));
            return 0;
        case WM_LBUTTONUP:
            OnButtonUp(hwnd, *b, PointFromLParam(lParam));
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
            OnKey(hwnd, *b, wParam, msg == WM_KEYDOWN);
            return 0;
        case WM_SETFOCUS:
            b->bFocus = true;
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_KILLFOCUS:
            b->bFocus = false;
            CancelPress(hwnd, *b);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_ENABLE:
            if (!wParam) {
                CancelPress(hwnd, *b);
            }
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_SETTEXT: {
            LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
            InvalidateRect(hwnd, nullptr, FALSE);
            return r;
        }
        default:
            if (msg >= BM_GETCHECK && msg <= BM_CLICK) {
                return OnButtonMessage(hwnd, *b, msg, wParam, lParam);
            }
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace lx::ctl
