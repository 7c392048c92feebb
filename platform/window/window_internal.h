// What the layer's own modules share beyond the public interface: how a window draws itself,
// and the metrics of the headless look. Not for the program's code.
#pragma once

#include "platform/backend.h"
#include "platform/winapi.h"

namespace lx {

// Sent by the layer to every visible window, parent before children, when a top-level window's
// drawing list is built. lParam is a DrawContext*. A window answers by emitting commands; the
// default procedure draws nothing for child windows and the face colour for top-level ones.
inline constexpr UINT LXM_DRAW = WM_USER + 900;

// Whether pt lies in rc: the right and bottom edges are outside, as everywhere in the layer.
inline bool PointInRect(const RECT& rc, POINT pt) {
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

// WM_SETFONT's wParam and WM_GETFONT's result carry a FontId.
FontId WindowFont(HWND hwnd);

// Emits drawing commands in the coordinates of one window's client area: the helpers add the
// window's origin within its top-level window and clip to the window.
struct DrawContext {
    DrawList* out;
    POINT origin;  // the window's client (0, 0) in top-level client coordinates
    RECT clip;     // in top-level client coordinates
    FontId font;

    void Fill(const RECT& rc, COLORREF color) const;
    void Frame(const RECT& rc, COLORREF color) const;
    void Bevel(const RECT& rc, unsigned bevelStyle) const;
    void Text(const RECT& rc, const char* text, int length, COLORREF color, unsigned flags) const;
    void Icon(int x, int y, const char* name) const;
    // In `color`: the selection's text colour where the frame lies on a selected row.
    void FocusRect(const RECT& rc, COLORREF color = kColorText) const;
    void Line(int x1, int y1, int x2, int y2, COLORREF color) const;
    void Arrow(const RECT& rc, unsigned direction, COLORREF color) const;
    void CheckMark(const RECT& rc) const;
};

// A control's own state lives behind GWL_USERDATA; these name that use.
void* GetControlData(HWND hwnd);
void SetControlData(HWND hwnd, void* data);

// A control that brings its scroll bars up to date later (a list box being filled row by row)
// marks them stale; whoever then reads or sets them first makes the layer send the control
// LXM_SETTLE, which it answers by bringing them up to date. Cleared by the control when it does.
inline constexpr UINT LXM_SETTLE = WM_USER + 901;
void SetScrollStale(HWND hwnd, bool bStale);

// Metrics of the look, in pixels at 96 dpi (the headless backend's).
inline constexpr int kScrollBarSize = 16;  // width of a vertical bar, height of a horizontal one
inline constexpr int kBorderSize = 2;      // the sunken border of fields and lists
inline constexpr int kIconSize = 32;
inline constexpr int kCheckBoxSize = 13;

// n pixels at 96 dpi in pixels at the backend's DPI. Every size of the look goes through here
// (the controls' metrics, the renderer's lines), so that all of it scales together.
int Px(int px96);
inline int ScrollBarSize() {
    return Px(kScrollBarSize);
}
inline int BorderSize() {
    return Px(kBorderSize);
}
inline int IconSize() {
    return Px(kIconSize);
}

// Registers the classic control classes ("BUTTON", "EDIT", "LISTBOX", "COMBOBOX", "STATIC");
// the window table calls it once when it starts or is reset.
void RegisterControlClasses();

}  // namespace lx
