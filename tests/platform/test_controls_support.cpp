#include "tests/platform/test_controls_support.h"

#include <filesystem>

namespace lxtest {

namespace {

constexpr const char* kHostClass = "LXCTLTESTHOST";

std::string TempPath(const char* name) {
    return (std::filesystem::path(::testing::TempDir()) / name).string();
}

}  // namespace

ControlsTest* ControlsTest::current_ = nullptr;

ControlsTest::ControlsTest() : driver(TempPath("LEXARO.EXE"), TempPath("windows")) {
    current_ = this;
    WNDCLASS wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = kHostClass;
    RegisterClass(&wc);
    hHost = CreateWindow(kHostClass, "host", WS_OVERLAPPED | WS_VISIBLE, 40, 30, 480, 360, nullptr,
                         nullptr, nullptr, nullptr);
    driver.Activate(hHost, true);
}

ControlsTest::~ControlsTest() {
    if (IsWindow(hHost)) {
        DestroyWindow(hHost);
    }
    current_ = nullptr;
}

HWND ControlsTest::Make(const char* szClass, DWORD style, int x, int y, int cx, int cy, int id,
                        const char* szText) {
    HWND h =
        CreateWindow(szClass, szText, style | WS_CHILD | WS_VISIBLE, x, y, cx, cy, hHost,
                     reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
    EXPECT_NE(h, nullptr) << szClass;
    return h;
}

int ControlsTest::CountNotes(int id, WORD code) const {
    int n = 0;
    for (const Note& note : notes) {
        n += (note.id == id && note.code == code) ? 1 : 0;
    }
    return n;
}

std::vector<WORD> ControlsTest::Codes(int id) const {
    std::vector<WORD> codes;
    for (const Note& note : notes) {
        if (note.id == id) {
            codes.push_back(note.code);
        }
    }
    return codes;
}

std::vector<lx::DrawCommand> ControlsTest::TextCommands(const std::string& text) {
    std::vector<lx::DrawCommand> found;
    for (const lx::DrawCommand& c : Drawing()) {
        if (c.kind == lx::DrawKind::Text && c.text == text) {
            found.push_back(c);
        }
    }
    return found;
}

std::vector<lx::DrawCommand> ControlsTest::CommandsOf(lx::DrawKind kind) {
    std::vector<lx::DrawCommand> found;
    for (const lx::DrawCommand& c : Drawing()) {
        if (c.kind == kind) {
            found.push_back(c);
        }
    }
    return found;
}

void ControlsTest::RecordScrolls(HWND hwnd) {
    lpfnOldProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLong(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&RecorderProc)));
}

void ControlsTest::Mouse(HWND hwnd, int x, int y, lx::MouseAction action) {
    POINT pt{x, y};
    ClientToScreen(hwnd, &pt);
    HWND hTop = hwnd;
    while (static_cast<DWORD>(GetWindowLong(hTop, GWL_STYLE)) & WS_CHILD) {
        hTop = GetParent(hTop);
    }
    ScreenToClient(hTop, &pt);
    lx::InputMouse(hTop, pt.x, pt.y, action);
    driver.RunUntilIdle();
}

LRESULT ControlsTest::HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && current_) {
        current_->notes.push_back(Note{static_cast<int>(LOWORD(wParam)),
                                       HIWORD(static_cast<std::uintptr_t>(lParam)),
                                       WordToHandle(LOWORD(static_cast<std::uintptr_t>(lParam)))});
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT ControlsTest::RecorderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ControlsTest* t = current_;
    if (t && (msg == WM_VSCROLL || msg == WM_HSCROLL)) {
        t->scrolls.push_back(
            ScrollRecord{msg, LOWORD(wParam), static_cast<std::int16_t>(HIWORD(wParam))});
        if (t->bSwallowScroll) {
            return 0;
        }
    }
    return CallWindowProc(t ? t->lpfnOldProc_ : nullptr, hwnd, msg, wParam, lParam);
}

}  // namespace lxtest
