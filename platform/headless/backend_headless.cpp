// The in-memory backend and the choice of backend.
#include "platform/headless/backend_headless.h"

namespace lx {

void HeadlessBackend::WindowChanged(const TopLevelInfo& info) {
    windows_[info.hwnd] = info;
}
void HeadlessBackend::WindowDestroyed(HWND hwnd) {
    windows_.erase(hwnd);
}
void HeadlessBackend::Invalidate(HWND) {}

FontMetrics HeadlessBackend::GetFontMetrics(FontId font) {
    if (font == FontId::Dialog) {
        return FontMetrics{6, 13, 10};
    }
    return FontMetrics{8, 16, 13};
}

SIZE HeadlessBackend::MeasureText(FontId font, const char* text, int length) {
    FontMetrics fm = GetFontMetrics(font);
    if (!text || length < 0) {
        length = 0;
    }
    return SIZE{length * fm.averageWidth, fm.height};
}

bool HeadlessBackend::ReadClipboardText(std::string& text) {
    if (!hasClipboard_) {
        return false;
    }
    text = clipboard_;
    return true;
}

bool HeadlessBackend::WriteClipboardText(const std::string& text) {
    SetClipboard(text);
    return true;
}

void HeadlessBackend::SetCursorShape(CursorShape shape) {
    cursor_ = shape;
}
void HeadlessBackend::Beep() {
    ++beeps_;
}

bool HeadlessBackend::WaitForInput() {
    return wait_ ? wait_() : false;
}

void HeadlessBackend::SetWaitHandler(std::function<bool()> handler) {
    wait_ = std::move(handler);
}

void HeadlessBackend::Reset() {
    windows_.clear();
    clipboard_.clear();
    hasClipboard_ = false;
    cursor_ = CursorShape::Arrow;
    beeps_ = 0;
}

void HeadlessBackend::SetClipboard(const std::string& text) {
    clipboard_ = text;
    hasClipboard_ = true;
}

void HeadlessBackend::ClearClipboard() {
    clipboard_.clear();
    hasClipboard_ = false;
}

HeadlessBackend& Headless() {
    // Never destroyed: windows left at exit are destroyed after static objects go.
    static HeadlessBackend& backend = *new HeadlessBackend;
    return backend;
}

namespace {
Backend*& Current() {
    static Backend* current = nullptr;
    return current;
}
}  // namespace

Backend& CurrentBackend() {
    return Current() ? *Current() : Headless();
}
void SetBackend(Backend* backend) {
    Current() = backend;
}

}  // namespace lx
