// The in-memory backend: fixed metrics, clipboard text in memory, the last cursor shape, and a
// hook through which the test driver takes its turn whenever the program waits for input.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/backend.h"

namespace lx {

class HeadlessBackend : public Backend {
  public:
    void WindowChanged(const TopLevelInfo& info) override;
    void WindowDestroyed(HWND hwnd) override;
    void Invalidate(HWND hwnd) override;
    FontMetrics GetFontMetrics(FontId font) override;
    SIZE MeasureText(FontId font, const char* text, int length) override;
    bool ReadClipboardText(std::string& text) override;
    bool WriteClipboardText(const std::string& text) override;
    void SetCursorShape(CursorShape shape) override;
    void Beep() override;
    bool WaitForInput() override;

    // With no handler, no input will ever come: WaitForInput returns false.
    void SetWaitHandler(std::function<bool()> handler);
    void Reset();

    void SetClipboard(const std::string& text);
    void ClearClipboard();
    bool HasClipboard() const { return hasClipboard_; }
    const std::string& ClipboardText() const { return clipboard_; }
    CursorShape LastCursorShape() const { return cursor_; }
    int BeepCount() const { return beeps_; }
    // What the backend was last told about each top-level window.
    const std::map<HWND, TopLevelInfo>& Windows() const { return windows_; }

  private:
    std::function<bool()> wait_;
    std::map<HWND, TopLevelInfo> windows_;
    std::string clipboard_;
    bool hasClipboard_ = false;
    CursorShape cursor_ = CursorShape::Arrow;
    int beeps_ = 0;
};

HeadlessBackend& Headless();

}  // namespace lx
