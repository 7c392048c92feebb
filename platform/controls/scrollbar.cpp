// Scroll bars drawn inside a control's own rectangle. The bar keeps no state of its own: the
// range and position live in the window record, and every press turns into WM_VSCROLL or
// WM_HSCROLL sent to the control itself, so that a subclass sees the codes before the control.
#include <algorithm>

#include "platform/controls/controls_internal.h"

namespace lx::ctl {

namespace {

constexpr RECT kEmpty{0, 0, 0, 0};

int AlongStart(const RECT& bar, bool vertical) {
    return vertical ? bar.top : bar.left;
}
int AlongEnd(const RECT& bar, bool vertical) {
    return vertical ? bar.bottom : bar.right;
}
int Along(POINT pt, bool vertical) {
    return vertical ? pt.y : pt.x;
}

// The track between the two arrows.
int TrackStart(const RECT& bar, bool vertical) {
    return AlongStart(bar, vertical) + ScrollBarSize();
}
int TrackEnd(const RECT& bar, bool vertical) {
    return AlongEnd(bar, vertical) - ScrollBarSize();
}

// The span of the bar measured along its axis, as a rectangle.
RECT Span(const RECT& bar, bool vertical, int from, int to) {
    return vertical ? RECT{bar.left, from, bar.right, to} : RECT{from, bar.top, to, bar.bottom};
}

int ThumbOffset(const RECT& bar, bool vertical, const ScrollState& s) {
    int nRoom = TrackEnd(bar, vertical) - TrackStart(bar, vertical) - ScrollBarSize();
    if (nRoom <= 0 || !s.Scrollable()) {
        return 0;
    }
    int pos = std::clamp(s.pos, s.min, s.max);
    return static_cast<int>(static_cast<long long>(pos - s.min) * nRoom / (s.max - s.min));
}

void DrawArrowButton(const DrawContext& dc, const RECT& rc, unsigned direction, bool enabled) {
    dc.Fill(rc, kColorFace);
    dc.Bevel(rc, kBevelRaised);
    dc.Arrow(rc, direction, enabled ? kColorText : kColorGrayText);
}

}  // namespace

ScrollLayout LayoutScrollBars(const RECT& client, int border, bool showV, bool showH) {
    ScrollLayout l;
    l.content = RECT{client.left + border, client.top + border, client.right - border,
                     client.bottom - border};
    l.vbar = l.hbar = l.vhit = l.hhit = kEmpty;
    l.hasV = showV;
    l.hasH = showH;
    int nBottom = l.content.bottom - (showH ? ScrollBarSize() : 0);
    if (showV) {
        l.vbar = RECT{l.content.right - ScrollBarSize(), l.content.top, l.content.right, nBottom};
        l.vhit = RECT{l.vbar.left, client.top, client.right, showH ? nBottom : client.bottom};
        l.content.right = l.vbar.left;
    }
    if (showH) {
        l.hbar = RECT{l.content.left, nBottom, l.content.right, l.content.bottom};
        l.hhit = RECT{client.left, nBottom, showV ? l.content.right : client.right, client.bottom};
        l.content.bottom = nBottom;
    }
    if (l.content.right < l.content.left) {
        l.content.right = l.content.left;
    }
    if (l.content.bottom < l.content.top) {
        l.content.bottom = l.content.top;
    }
    return l;
}

RECT ThumbRect(const RECT& bar, bool vertical, const ScrollState& s) {
    if (!s.Scrollable() || TrackEnd(bar, vertical) - TrackStart(bar, vertical) < ScrollBarSize()) {
        return kEmpty;
    }
    int from = TrackStart(bar, vertical) + ThumbOffset(bar, vertical, s);
    return Span(bar, vertical, from, from + ScrollBarSize());
}

void DrawScrollBar(const DrawContext& dc, const RECT& bar, bool vertical, const ScrollState& s,
                   bool enabled) {
    bool bActive = enabled && s.Scrollable();
    dc.Fill(bar, kColorFace);
    int a = AlongStart(bar, vertical);
    int b = AlongEnd(bar, vertical);
    DrawArrowButton(dc, Span(bar, vertical, a, std::min(b, a + ScrollBarSize())),
                    vertical ? kArrowUp : kArrowLeft, bActive);
    DrawArrowButton(dc, Span(bar, vertical, std::max(a, b - ScrollBarSize()), b),
                    vertical ? kArrowDown : kArrowRight, bActive);
    RECT thumb = ThumbRect(bar, vertical, s);
    if (bActive && thumb.right > thumb.left) {
        dc.Fill(thumb, kColorFace);
        dc.Bevel(thumb, kBevelRaised);
    }
}

ScrollPart HitScrollBar(const RECT& bar, bool vertical, const ScrollState& s, POINT pt) {
    int a = std::clamp(Along(pt, vertical), AlongStart(bar, vertical), AlongEnd(bar, vertical) - 1);
    if (a < TrackStart(bar, vertical)) {
        return ScrollPart::LineUp;
    }
    if (a >= TrackEnd(bar, vertical)) {
        return ScrollPart::LineDown;
    }
    RECT thumb = ThumbRect(bar, vertical, s);
    int from = AlongStart(thumb, vertical);
    int to = AlongEnd(thumb, vertical);
    if (to <= from) {
        return ScrollPart::None;
    }
    if (a < from) {
        return ScrollPart::PageUp;
    }
    return a < to ? ScrollPart::Thumb : ScrollPart::PageDown;
}

int ScrollPosFromThumb(const RECT& bar, bool vertical, const ScrollState& s, int offset) {
    int nRoom = TrackEnd(bar, vertical) - TrackStart(bar, vertical) - ScrollBarSize();
    if (nRoom <= 0 || !s.Scrollable()) {
        return s.min;
    }
    offset = std::clamp(offset, 0, nRoom);
    long long span = s.max - s.min;
    // Rounded to the nearest position, so a thumb dropped where it was drawn stays put.
    return s.min + static_cast<int>((offset * span + nRoom / 2) / nRoom);
}

WORD ScrollCodeFor(ScrollPart part) {
    switch (part) {
        case ScrollPart::LineUp:
            return SB_LINEUP;
        case ScrollPart::PageUp:
            return SB_PAGEUP;
        case ScrollPart::PageDown:
            return SB_PAGEDOWN;
        case ScrollPart::LineDown:
            return SB_LINEDOWN;
        default:
            return SB_ENDSCROLL;
    }
}

ScrollState ReadScrollState(HWND hwnd, int bar) {
    ScrollState s;
    GetScrollRange(hwnd, bar, &s.min, &s.max);
    s.pos = GetScrollPos(hwnd, bar);
    return s;
}

void SendScroll(HWND hwnd, bool vertical, WORD code, int pos) {
    WPARAM wParam = static_cast<WPARAM>(
        static_cast<DWORD>(MAKELONG(code, static_cast<WORD>(static_cast<std::int16_t>(pos)))));
    SendMessage(hwnd, vertical ? WM_VSCROLL : WM_HSCROLL, wParam, 0);
}

bool ScrollBars::MouseDown(HWND hwnd, POINT pt) {
    bool bOnV = layout.hasV && PointInRect(layout.vhit, pt);
    bool bOnH = !bOnV && layout.hasH && PointInRect(layout.hhit, pt);
    if (!bOnV && !bOnH) {
        return false;
    }
    const RECT& bar = bOnV ? layout.vbar : layout.hbar;
    ScrollState s = ReadScrollState(hwnd, bOnV ? SB_VERT : SB_HORZ);
    // A bar with nothing to scroll is shown disabled and ignores presses.
    ScrollPart part = s.Scrollable() ? HitScrollBar(bar, bOnV, s, pt) : ScrollPart::None;
    if (part == ScrollPart::None) {
        return true;
    }
    track = ScrollTrack{true, bOnV, part, 0, s.pos};
    if (part == ScrollPart::Thumb) {
        track.grabOffset = Along(pt, bOnV) - AlongStart(ThumbRect(bar, bOnV, s), bOnV);
    }
    SetCapture(hwnd);
    if (part != ScrollPart::Thumb) {
        SendScroll(hwnd, bOnV, ScrollCodeFor(part), 0);
    }
    return true;
}

void ScrollBars::MouseMove(HWND hwnd, POINT pt) {
    if (!track.active || track.part != ScrollPart::Thumb) {
        return;
    }
    bool v = track.vertical;
    const RECT& bar = v ? layout.vbar : layout.hbar;
    ScrollState s = ReadScrollState(hwnd, v ? SB_VERT : SB_HORZ);
    int pos = ScrollPosFromThumb(bar, v, s, Along(pt, v) - TrackStart(bar, v) - track.grabOffset);
    if (pos != track.dragPos) {
        track.dragPos = pos;
        SendScroll(hwnd, v, SB_THUMBTRACK, pos);
    }
}

void ScrollBars::MouseUp(HWND hwnd, POINT pt) {
    if (!track.active) {
        return;
    }
    MouseMove(hwnd, pt);
    ScrollTrack done = track;
    track = ScrollTrack{};
    if (GetCapture() == hwnd) {
        ReleaseCapture();
    }
    if (done.part == ScrollPart::Thumb) {
        SendScroll(hwnd, done.vertical, SB_THUMBPOSITION, done.dragPos);
    }
    SendScroll(hwnd, done.vertical, SB_ENDSCROLL, 0);
}

}  // namespace lx::ctl
