// A host window for control tests: it records every WM_COMMAND its controls send, and the
// helpers below make controls on it and look at what it draws.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/testdriver.h"
#include "platform/winapi.h"
#include "platform/window/window_internal.h"

namespace lxtest {

struct Note {
    int id;
    WORD code;
    HWND hwnd;
};

// A subclass procedure that records the scroll codes a control sends itself.
struct ScrollRecord {
    UINT msg;
    WORD code;
    int pos;
};

// A key with its modifiers (lx::kModShift...).
struct Press {
    WPARAM vk;
    unsigned mods;
};

class ControlsTest : public ::testing::Test {
  protected:
    ControlsTest();
    ~ControlsTest() override;

    HWND Make(const char* szClass, DWORD style, int x, int y, int cx, int cy, int id,
              const char* szText = "");
    int CountNotes(int id, WORD code) const;
    std::vector<WORD> Codes(int id) const;
    void ClearNotes() { notes.clear(); }
    const lx::DrawList& Drawing() { return driver.Drawing(hHost); }
    // The text commands whose text is exactly text.
    std::vector<lx::DrawCommand> TextCommands(const std::string& text);
    std::vector<lx::DrawCommand> CommandsOf(lx::DrawKind kind);

    // Records WM_VSCROLL and WM_HSCROLL in scrolls, then passes everything on; when
    // bSwallowScroll is set the scroll messages stop in the subclass.
    void RecordScrolls(HWND hwnd);
    // Mouse actions in a control's client coordinates, through the layer's real input.
    void Mouse(HWND hwnd, int x, int y, lx::MouseAction action);

    lx::test::Driver driver;
    HWND hHost = nullptr;
    std::vector<Note> notes;
    std::vector<ScrollRecord> scrolls;
    bool bSwallowScroll = false;

  private:
    static LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT RecorderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static ControlsTest* current_;
    WNDPROC lpfnOldProc_ = nullptr;
};

inline int ItemHeight(HWND hList) {
    return static_cast<int>(SendMessage(hList, LB_GETITEMHEIGHT, 0, 0));
}

inline std::string TextOf(HWND hwnd) {
    char szBuffer[256] = {};
    GetWindowText(hwnd, szBuffer, sizeof szBuffer);
    return szBuffer;
}

}  // namespace lxtest
