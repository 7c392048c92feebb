// Cursors: the standard shapes, the current cursor and the display count.
#include <algorithm>

#include "platform/window/window_table.h"

namespace lx::core {
namespace {

// Cursor handles are the shapes numbered from 1, so that 0 stays "no cursor".
HCURSOR HandleFor(CursorShape shape) {
    return reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(shape) + 1);
}

bool ShapeOf(HCURSOR h, CursorShape& shape) {
    std::uintptr_t v = reinterpret_cast<std::uintptr_t>(h);
    if (v < 1 || v > 3) {
        return false;
    }
    shape = static_cast<CursorShape>(v - 1);
    return true;
}

struct CursorStateData {
    HCURSOR current = HandleFor(CursorShape::Arrow);
    int displayCount = 0;
    int maxDisplayCount = 0;
};

CursorStateData& C() {
    // Never destroyed: windows left at exit are destroyed after static objects go.
    static CursorStateData& state = *new CursorStateData;
    return state;
}

}  // namespace

void ResetCursors() {
    C() = CursorStateData{};
}
int CursorDisplayCount() {
    return C().displayCount;
}
int MaxCursorDisplayCount() {
    return C().maxDisplayCount;
}

CursorShape CurrentCursorShape() {
    CursorShape shape = CursorShape::Arrow;
    ShapeOf(C().current, shape);
    return shape;
}

}  // namespace lx::core

HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR name) {
    // Only the standard cursors exist; the program has none of its own.
    if (hInstance || !IS_INTRESOURCE(name)) {
        return nullptr;
    }
    switch (reinterpret_cast<std::uintptr_t>(name)) {
        case 32512:
            return lx::core::HandleFor(lx::CursorShape::Arrow);
        case 32513:
            return lx::core::HandleFor(lx::CursorShape::IBeam);
        case 32514:
            return lx::core::HandleFor(lx::CursorShape::Wait);
        default:
            return nullptr;
    }
}

HCURSOR SetCursor(HCURSOR hCursor) {
    auto& c = lx::core::C();
    HCURSOR old = c.current;
    lx::CursorShape shape;
    if (hCursor && !lx::core::ShapeOf(hCursor, shape)) {
        return old;
    }
    c.current = hCursor;
    if (hCursor) {
        lx::CurrentBackend().SetCursorShape(shape);
    }
    return old;
}

HCURSOR GetCursor() {
    return lx::core::C().current;
}

int ShowCursor(BOOL show) {
    auto& c = lx::core::C();
    c.displayCount += show ? 1 : -1;
    c.maxDisplayCount = std::max(c.maxDisplayCount, c.displayCount);
    return c.displayCount;
}
