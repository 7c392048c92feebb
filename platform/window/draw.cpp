// Drawing lists: the DrawContext helpers, GetDrawList, and the display contexts that measure
// text.
#include <algorithm>

#include "platform/window/window_internal.h"
#include "platform/window/window_table.h"

namespace lx {
namespace {

// Builds a window's picture as a list of commands instead of painting it. GetDrawList starts at
// the top-level window, and DrawTree goes down through the visible children, sending LXM_DRAW with
// a context that holds the window's origin, clip and font. The context's methods all end in Emit,
// which moves the shape into the top-level window's coordinates and adds it to the list. A
// parent's commands come before its children's, so children lie on top when the list is drawn in
// order.
RECT Offset(const RECT& rc, POINT o) {
    return RECT{rc.left + o.x, rc.top + o.y, rc.right + o.x, rc.bottom + o.y};
}

RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet collapse to zero size instead of a negative one: 0..10 and
    // 20..30 give left 20 and right 10, and right is raised to 20.
    if (r.right < r.left) {
        r.right = r.left;
    }
    if (r.bottom < r.top) {
        r.bottom = r.top;
    }
    return r;
}

bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

void Emit(const DrawContext& dc, DrawKind kind, const RECT& rc, COLORREF color, unsigned flags,
          std::string text = {}) {
    if (!dc.out) {
        return;
    }
    RECT placed = Offset(rc, dc.origin);
    // What lies wholly outside the clip is left out. The bounds count the last pixel, so that
    // lines (whose corners may come in any order) and thin boxes are judged by what they touch.
    RECT bounds{std::min(placed.left, placed.right), std::min(placed.top, placed.bottom),
                std::max(placed.left, placed.right) + 1, std::max(placed.top, placed.bottom) + 1};
    // Text drawn with kTextNoClip may reach into the clip from outside its rectangle or go beyond
    // it, so it is kept wherever it lies.
    bool unclipped = kind == DrawKind::Text && (flags & kTextNoClip);
    if (!unclipped && Empty(Intersect(bounds, dc.clip))) {
        return;
    }
    dc.out->push_back(DrawCommand{kind, placed, dc.clip, color, flags, dc.font, std::move(text)});
}

void DrawTree(HWND hwnd, POINT origin, const RECT& parentClip, DrawList& out) {
    core::Window* w = core::Find(hwnd);
    if (!w) {
        return;
    }
    int width = w->rect.right - w->rect.left;
    int height = w->rect.bottom - w->rect.top;
    // The clip is cut down further at each level, so a child's clip does not reach past its
    // parent's.
    RECT clip =
        Intersect(parentClip, RECT{origin.x, origin.y, origin.x + width, origin.y + height});
    DrawContext dc{&out, origin, clip, w->font};
    SendMessage(hwnd, LXM_DRAW, 0, reinterpret_cast<LPARAM>(&dc));
    // The window's own code has just run and may have destroyed the window or changed its
    // children. For the same reason the loop below goes through a copy of the list.
    if (!(w = core::Find(hwnd))) {
        return;
    }
    for (HWND c : std::vector<HWND>(w->children)) {
        core::Window* cw = core::Find(c);
        if (!cw || !(cw->style & WS_VISIBLE)) {
            continue;
        }
        // A child's rectangle is relative to its parent, so the origins add up: a parent at 10 and
        // a child at 5 give 15.
        DrawTree(c, POINT{origin.x + cw->rect.left, origin.y + cw->rect.top}, clip, out);
    }
}

}  // namespace

// Scales a size meant for 96 dpi and rounds to the nearest pixel by adding half of 96. At 120 dpi,
// 3 gives (360 + 48) / 96 = 4.
int Px(int px96) {
    return (px96 * CurrentBackend().Dpi() + 48) / 96;
}

void DrawContext::Fill(const RECT& rc, COLORREF color) const {
    Emit(*this, DrawKind::FillRect, rc, color, 0);
}
void DrawContext::Frame(const RECT& rc, COLORREF color) const {
    Emit(*this, DrawKind::Frame, rc, color, 0);
}
void DrawContext::Bevel(const RECT& rc, unsigned bevelStyle) const {
    Emit(*this, DrawKind::Bevel, rc, kColorFace, bevelStyle);
}
void DrawContext::Text(const RECT& rc, const char* text, int length, COLORREF color,
                       unsigned flags) const {
    if (!text) {
        return;
    }
    // A negative length means that the text ends at its zero. Emit gets a copy, so the caller's
    // buffer need not outlive the call.
    if (length < 0) {
        length = static_cast<int>(std::char_traits<char>::length(text));
    }
    Emit(*this, DrawKind::Text, rc, color, flags,
         std::string(text, static_cast<std::size_t>(length)));
}
void DrawContext::Icon(int x, int y, const char* name) const {
    Emit(*this, DrawKind::Icon, RECT{x, y, x + IconSize(), y + IconSize()}, 0, 0, name ? name : "");
}
void DrawContext::FocusRect(const RECT& rc, COLORREF color) const {
    Emit(*this, DrawKind::FocusRect, rc, color, 0);
}
void DrawContext::Line(int x1, int y1, int x2, int y2, COLORREF color) const {
    Emit(*this, DrawKind::Line, RECT{x1, y1, x2, y2}, color, 0);
}
void DrawContext::Arrow(const RECT& rc, unsigned direction, COLORREF color) const {
    Emit(*this, DrawKind::Arrow, rc, color, direction);
}
void DrawContext::CheckMark(const RECT& rc) const {
    Emit(*this, DrawKind::CheckMark, rc, kColorText, 0);
}

// The list belongs to the window's record: the reference is good until the next call for the same
// window replaces the contents, or the window goes.
const DrawList& GetDrawList(HWND topLevel) {
    static const DrawList kEmpty;
    HWND top = core::TopLevelOf(topLevel);
    core::Window* w = core::Find(top);
    if (!w) {
        return kEmpty;
    }
    // Built in a local list and stored only after the window has been looked up again, because the
    // drawing code may destroy it on the way.
    DrawList fresh;
    int width = w->rect.right - w->rect.left;
    int height = w->rect.bottom - w->rect.top;
    DrawTree(top, POINT{0, 0}, RECT{0, 0, width, height}, fresh);
    if (!(w = core::Find(top))) {
        return kEmpty;
    }
    w->drawList = std::move(fresh);
    return w->drawList;
}

}  // namespace lx

// A display context stands for its window and always measures in the system font: the
// window's own font is never selected into it.
HDC GetDC(HWND hwnd) {
    if (hwnd && !IsWindow(hwnd)) {
        return nullptr;
    }
    // The added bit keeps the context from being null when hwnd is null, since callers take a null
    // context for a failure.
    return reinterpret_cast<HDC>(0x10000u | HandleToWord(hwnd));
}

int ReleaseDC(HWND, HDC hdc) {
    return hdc ? 1 : 0;
}

DWORD GetTextExtent(HDC hdc, LPCSTR text, int count) {
    if (!hdc || !text || count <= 0) {
        return 0;
    }
    SIZE s = lx::CurrentBackend().MeasureText(lx::FontId::System, text, count);
    // The width goes into the low word and the height into the high word, each cut to 16 bits.
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(s.cx), static_cast<WORD>(s.cy)));
}
