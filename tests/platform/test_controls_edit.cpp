// The edit field: typing, the limit, selection, EN_UPDATE, the clipboard keys and drawing.
#include "tests/platform/test_controls_support.h"

namespace lxtest {
namespace {

constexpr int kEditId = 205;
constexpr DWORD kFieldStyle = DWORD{WS_BORDER} | ES_AUTOHSCROLL | WS_TABSTOP;

struct Sel {
    DWORD nStart;
    DWORD nEnd;
    bool operator==(const Sel&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Sel& s) {
    return os << "(" << s.nStart << ", " << s.nEnd << ")";
}

class EditTest : public ControlsTest {
  protected:
    HWND MakeEdit(const char* szText = "", int nWidth = 200) {
        HWND h = Make("EDIT", kFieldStyle, 10, 10, nWidth, 24, kEditId, szText);
        SetFocus(h);
        driver.RunUntilIdle();
        ClearNotes();
        return h;
    }
    static Sel GetSel(HWND h) {
        DWORD nStart = 99;
        DWORD nEnd = 99;
        LRESULT r = SendMessage(h, EM_GETSEL, reinterpret_cast<WPARAM>(&nStart),
                                reinterpret_cast<LPARAM>(&nEnd));
        EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(r)), nStart);
        EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(r)), nEnd);
        return Sel{nStart, nEnd};
    }
    static void SetSel(HWND h, long nStart, long nEnd) {
        SendMessage(h, EM_SETSEL, static_cast<WPARAM>(nStart), static_cast<LPARAM>(nEnd));
    }
};

// ---------------------------------------------------------------------------------------------
// Typing and the limit
// ---------------------------------------------------------------------------------------------
TEST_F(EditTest, LimitRefusesTypingPastIt) {
    struct Case {
        int nLimit;  // 0: the default
        const char* szStart;
        const char* szTyped;
        const char* szExpected;
        int nMaxText;  // EN_MAXTEXT notifications
    };
    const Case kCases[] = {
        {5, "", "abcdefg", "abcde", 2},
        {3, "ab", "xy", "abx", 1},
        {3, "abc", "z", "abc", 1},
        {80, "", "word", "word", 0},
        {0, "", "a long text well under the default limit",
         "a long text well under the default limit", 0},
    };
    for (const Case& c : kCases) {
        HWND h = MakeEdit(c.szStart);
        if (c.nLimit) {
            SendMessage(h, EM_LIMITTEXT, static_cast<WPARAM>(c.nLimit), 0);
        }
        SendMessage(h, EM_SETSEL, 100, 100);  // caret at the end
        ClearNotes();
        driver.Type(c.szTyped);
        SCOPED_TRACE(testing::Message() << "limit " << c.nLimit << ", typed " << c.szTyped);
        EXPECT_EQ(TextOf(h), c.szExpected);
        EXPECT_EQ(CountNotes(kEditId, EN_MAXTEXT), c.nMaxText);
        DestroyWindow(h);
    }
}

TEST_F(EditTest, TypingOverASelectionAtTheLimitReplacesIt) {
    HWND h = MakeEdit("abc");
    SendMessage(h, EM_LIMITTEXT, 3, 0);
    SetSel(h, 0, -1);
    driver.Type("z");
    EXPECT_EQ(TextOf(h), "z");
    EXPECT_EQ(CountNotes(kEditId, EN_MAXTEXT), 0);
}

TEST_F(EditTest, OnlyPrintableWindows1252BytesAreTyped) {
    HWND h = MakeEdit();
    driver.Type(std::string("a\x01\x7f\x81\x8d\x8f\x90\x9d\tb\xe9\x80\xff", 14));
    EXPECT_EQ(TextOf(h), "ab\xe9\x80\xff");
}

TEST_F(EditTest, CharactersTypedWithAltGrAreTaken) {
    HWND h = MakeEdit();
    // AltGr comes as Ctrl+Alt with the character on its own.
    lx::InputKey('Q', true, lx::kModCtrl | lx::kModAlt);
    lx::InputChar('@');
    lx::InputKey('Q', false, lx::kModCtrl | lx::kModAlt);
    driver.RunUntilIdle();
    EXPECT_EQ(TextOf(h), "@");
}

// ---------------------------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------------------------
TEST_F(EditTest, SetSelTakesBothEndsAndClampsToTheText) {
    struct Case {
        long nStart;
        long nEnd;
        Sel expected;
    };
    const Case
        kCases[] =
            {
                {0, -1, {0, 6}},  {0, 32767, {0, 6}}, {2, 4, {2, 4}}, {4, 2, {2, 4}},
                {10, 12, {6, 6}}, {3, 3, {3, 3}},     {0, 0, {0, 0}}, {6, -1, {6, 6}},
                {-1, 4, {3, 3}},  // -1 removes the selection; the caret stays where it was
            };
    for (const Case& c : kCases) {
        HWND h = MakeEdit("abcdef");
        SetSel(h, 1, 3);
        SetSel(h, c.nStart, c.nEnd);
        EXPECT_EQ(GetSel(h), c.expected) << "EM_SETSEL " << c.nStart << ", " << c.nEnd;
        DestroyWindow(h);
    }
}

TEST_F(EditTest, SetSelTakesThePackedFormToo) {
    HWND h = MakeEdit("abcdef");
    SendMessage(h, EM_SETSEL, 0, MAKELONG(1, 4));
    EXPECT_EQ(GetSel(h), (Sel{1, 4}));
    SendMessage(h, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
    EXPECT_EQ(GetSel(h), (Sel{0, 6}));
    SendMessage(h, EM_SETSEL, 0, MAKELONG(2, 3));
    SendMessage(h, EM_SETSEL, 0, 0x7FFFFFFF);  // the newer form with a large end
    EXPECT_EQ(GetSel(h), (Sel{0, 6}));
}

TEST_F(EditTest, RemovingTheSelectionKeepsTheCaret) {
    HWND h = MakeEdit("abcdef");
    SetSel(h, 1, 4);
    SetSel(h, -1, 0);
    EXPECT_EQ(GetSel(h), (Sel{4, 4}));
}

TEST_F(EditTest, EditingKeys) {
    struct Case {
        const char* szName;
        Sel start;
        std::vector<Press> keys;
        const char* szText;
        Sel sel;
    };
    const Case kCases[] = {
        {"left", {3, 3}, {{VK_LEFT, 0}}, "abcdef", {2, 2}},
        {"right", {3, 3}, {{VK_RIGHT, 0}}, "abcdef", {4, 4}},
        {"left at start", {0, 0}, {{VK_LEFT, 0}}, "abcdef", {0, 0}},
        {"right at end", {6, 6}, {{VK_RIGHT, 0}}, "abcdef", {6, 6}},
        {"home", {3, 3}, {{VK_HOME, 0}}, "abcdef", {0, 0}},
        {"end", {3, 3}, {{VK_END, 0}}, "abcdef", {6, 6}},
        {"left collapses", {2, 5}, {{VK_LEFT, 0}}, "abcdef", {2, 2}},
        {"right collapses", {2, 5}, {{VK_RIGHT, 0}}, "abcdef", {5, 5}},
        {"shift left",
         {3, 3},
         {{VK_LEFT, lx::kModShift}, {VK_LEFT, lx::kModShift}},
         "abcdef",
         {1, 3}},
        {"shift right", {3, 3}, {{VK_RIGHT, lx::kModShift}}, "abcdef", {3, 4}},
        {"shift home", {3, 3}, {{VK_HOME, lx::kModShift}}, "abcdef", {0, 3}},
        {"shift end", {3, 3}, {{VK_END, lx::kModShift}}, "abcdef", {3, 6}},
        {"backspace", {3, 3}, {{VK_BACK, 0}}, "abdef", {2, 2}},
        {"backspace at start", {0, 0}, {{VK_BACK, 0}}, "abcdef", {0, 0}},
        {"backspace selection", {1, 4}, {{VK_BACK, 0}}, "aef", {1, 1}},
        {"delete", {3, 3}, {{VK_DELETE, 0}}, "abcef", {3, 3}},
        {"delete at end", {6, 6}, {{VK_DELETE, 0}}, "abcdef", {6, 6}},
        {"delete selection", {1, 4}, {{VK_DELETE, 0}}, "aef", {1, 1}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.szName);
        HWND h = MakeEdit("abcdef");
        SetSel(h, static_cast<long>(c.start.nStart), static_cast<long>(c.start.nEnd));
        for (const Press& p : c.keys) {
            driver.Key(p.vk, p.mods);
        }
        EXPECT_EQ(TextOf(h), c.szText);
        EXPECT_EQ(GetSel(h), c.sel);
        DestroyWindow(h);
    }
}

TEST_F(EditTest, CtrlArrowsJumpByWords) {
    struct Case {
        DWORD nFrom;
        Press key;
        Sel sel;
    };
    // "one two three": the words start at 0, 4 and 8; the text ends at 13.
    const Case kCases[] = {
        {9, {VK_LEFT, lx::kModCtrl}, {8, 8}},
        {8, {VK_LEFT, lx::kModCtrl}, {4, 4}},
        {5, {VK_LEFT, lx::kModCtrl}, {4, 4}},
        {0, {VK_LEFT, lx::kModCtrl}, {0, 0}},
        {1, {VK_RIGHT, lx::kModCtrl}, {4, 4}},
        {4, {VK_RIGHT, lx::kModCtrl}, {8, 8}},
        {9, {VK_RIGHT, lx::kModCtrl}, {13, 13}},
        {0, {VK_RIGHT, lx::kModCtrl | lx::kModShift}, {0, 4}},
        {13, {VK_LEFT, lx::kModCtrl | lx::kModShift}, {8, 13}},
    };
    for (const Case& c : kCases) {
        HWND h = MakeEdit("one two three");
        SetSel(h, static_cast<long>(c.nFrom), static_cast<long>(c.nFrom));
        driver.Key(c.key.vk, c.key.mods);
        EXPECT_EQ(GetSel(h), c.sel)
            << "from " << c.nFrom << ", key " << c.key.vk << " mods " << c.key.mods;
        DestroyWindow(h);
    }
}

TEST_F(EditTest, TypedTextReplacesTheSelection) {
    HWND h = MakeEdit("abcdef");
    SetSel(h, 2, 4);
    driver.Type("XY");
    EXPECT_EQ(TextOf(h), "abXYef");
    EXPECT_EQ(GetSel(h), (Sel{4, 4}));
}

TEST_F(EditTest, LineLength) {
    HWND h = MakeEdit("hello");
    EXPECT_EQ(SendMessage(h, EM_LINELENGTH, 0, 0), 5);
    SetSel(h, 1, 3);
    EXPECT_EQ(SendMessage(h, EM_LINELENGTH, 0, 0), 5);
    EXPECT_EQ(SendMessage(h, EM_LINELENGTH, static_cast<WPARAM>(-1), 0), 3);
    SetWindowText(h, "");
    EXPECT_EQ(SendMessage(h, EM_LINELENGTH, 0, 0), 0);
}

TEST_F(EditTest, ReplaceSelRespectsTheLimit) {
    HWND h = MakeEdit("abcd");
    SendMessage(h, EM_LIMITTEXT, 6, 0);
    SetSel(h, 1, 2);
    SendMessage(h, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("WXYZ"));
    EXPECT_EQ(TextOf(h), "aWXYcd");
    EXPECT_EQ(CountNotes(kEditId, EN_MAXTEXT), 1);
    EXPECT_EQ(GetSel(h), (Sel{4, 4}));
}

// ---------------------------------------------------------------------------------------------
// Notifications of changes
// ---------------------------------------------------------------------------------------------
TEST_F(EditTest, EveryChangeOfTheTextSendsUpdateThenChange) {
    HWND h = MakeEdit();
    driver.Type("abc");
    EXPECT_EQ(Codes(kEditId), (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE,
                                                 EN_UPDATE, EN_CHANGE}));
    ClearNotes();
    driver.Key(VK_BACK);
    EXPECT_EQ(CountNotes(kEditId, EN_UPDATE), 1) << "backspace";
    ClearNotes();
    SetWindowText(h, "set by the program");
    EXPECT_EQ(CountNotes(kEditId, EN_UPDATE), 1) << "WM_SETTEXT";
    EXPECT_EQ(CountNotes(kEditId, EN_CHANGE), 1) << "WM_SETTEXT";
    ClearNotes();
    SetWindowText(h, "");
    EXPECT_EQ(CountNotes(kEditId, EN_UPDATE), 1) << "emptied by the program";
    EXPECT_EQ(notes.back().hwnd, h);
}

TEST_F(EditTest, NoChangeNoUpdate) {
    HWND h = MakeEdit("abc");
    SetSel(h, 0, 0);
    driver.Key(VK_LEFT);
    driver.Key(VK_BACK);
    driver.Key(VK_END);
    driver.Key(VK_DELETE);
    SetSel(h, 0, -1);
    EXPECT_EQ(CountNotes(kEditId, EN_UPDATE), 0);
    EXPECT_EQ(CountNotes(kEditId, EN_CHANGE), 0);
}

TEST_F(EditTest, GetTextCutsToTheBuffer) {
    HWND h = MakeEdit("abcdef");
    char sz[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(GetWindowText(h, sz, sizeof sz), 3);
    EXPECT_STREQ(sz, "abc");
    EXPECT_EQ(GetWindowTextLength(h), 6);
}

// ---------------------------------------------------------------------------------------------
// Clipboard
// ---------------------------------------------------------------------------------------------
TEST_F(EditTest, PasteTakesTheFirstLineWithinTheLimit) {
    struct Case {
        const char* szClip;
        int nLimit;
        const char* szExpected;
        int nMaxText;
    };
    const Case kCases[] = {
        {"word", 80, "[word]", 0},           {"first line\r\nsecond", 80, "[first line]", 0},
        {"first\nsecond", 80, "[first]", 0}, {"tab\tbed", 80, "[tabbed]", 0},
        {"toolongtext", 6, "[tool]", 1},     {"", 80, "[]", 0},
    };
    for (const Case& c : kCases) {
        HWND h = MakeEdit("[]");
        SendMessage(h, EM_LIMITTEXT, static_cast<WPARAM>(c.nLimit), 0);
        SetSel(h, 1, 1);
        driver.SetClipboard(c.szClip);
        ClearNotes();
        driver.Key('V', lx::kModCtrl);
        SCOPED_TRACE(testing::Message() << "clipboard \"" << c.szClip << "\"");
        EXPECT_EQ(TextOf(h), c.szExpected);
        EXPECT_EQ(CountNotes(kEditId, EN_MAXTEXT), c.nMaxText);
        EXPECT_EQ(driver.Clipboard(), c.szClip) << "paste leaves the clipboard";
        DestroyWindow(h);
    }
}

TEST_F(EditTest, ClipboardKeys) {
    struct Case {
        const char* szName;
        Press key;
        const char* szText;
        const char* szClip;
    };
    const Case kCases[] = {
        {"ctrl+c", {'C', lx::kModCtrl}, "abcdef", "bcd"},
        {"ctrl+insert", {VK_INSERT, lx::kModCtrl}, "abcdef", "bcd"},
        {"ctrl+x", {'X', lx::kModCtrl}, "aef", "bcd"},
        {"shift+delete", {VK_DELETE, lx::kModShift}, "aef", "bcd"},
        {"ctrl+v", {'V', lx::kModCtrl}, "aCLIPef", "CLIP"},
        {"shift+insert", {VK_INSERT, lx::kModShift}, "aCLIPef", "CLIP"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.szName);
        HWND h = MakeEdit("abcdef");
        SetSel(h, 1, 4);
        driver.SetClipboard("CLIP");
        driver.Key(c.key.vk, c.key.mods);
        EXPECT_EQ(TextOf(h), c.szText);
        EXPECT_EQ(driver.Clipboard(), c.szClip);
        DestroyWindow(h);
    }
}

TEST_F(EditTest, CopyWithoutSelectionLeavesTheClipboard) {
    MakeEdit("abc");
    driver.SetClipboard("kept");
    driver.Key('C', lx::kModCtrl);
    driver.Key('X', lx::kModCtrl);
    EXPECT_EQ(driver.Clipboard(), "kept");
}

TEST_F(EditTest, PasteWithEmptyClipboardChangesNothing) {
    HWND h = MakeEdit("abc");
    driver.ClearClipboard();
    driver.Key('V', lx::kModCtrl);
    EXPECT_EQ(TextOf(h), "abc");
    EXPECT_EQ(CountNotes(kEditId, EN_UPDATE), 0);
}

// ---------------------------------------------------------------------------------------------
// Focus, mouse and drawing
// ---------------------------------------------------------------------------------------------
TEST_F(EditTest, AsksTheDialogForCharsArrowsAndSelectAll) {
    HWND h = MakeEdit();
    EXPECT_EQ(SendMessage(h, WM_GETDLGCODE, 0, 0),
              DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS);
}

TEST_F(EditTest, ClickPlacesTheCaret) {
    HWND h = MakeEdit("abcdef");
    SetFocus(hHost);
    int nChar = static_cast<int>(lx::CurrentBackend().MeasureText(lx::WindowFont(h), "a", 1).cx);
    driver.ClickAt(h, lx::kBorderSize + 1 + 2 * nChar + 1, 12);
    EXPECT_EQ(driver.Focus(), h);
    EXPECT_EQ(GetSel(h), (Sel{2, 2}));
}

TEST_F(EditTest, DragAndDoubleClickSelect) {
    HWND h = MakeEdit("abcdef");
    int nChar = static_cast<int>(lx::CurrentBackend().MeasureText(lx::WindowFont(h), "a", 1).cx);
    int x0 = lx::kBorderSize + 1;
    Mouse(h, x0 + nChar + 1, 12, lx::MouseAction::Down);
    Mouse(h, x0 + 4 * nChar + 1, 12, lx::MouseAction::Move);
    Mouse(h, x0 + 4 * nChar + 1, 12, lx::MouseAction::Up);
    EXPECT_EQ(GetSel(h), (Sel{1, 4}));
    Mouse(h, x0 + 6 * nChar + 1, 12, lx::MouseAction::Move);
    EXPECT_EQ(GetSel(h), (Sel{1, 4})) << "moves after the button is up select nothing";
    EXPECT_EQ(GetCapture(), nullptr);
    driver.DoubleClick(h, x0 + 2 * nChar, 12);
    EXPECT_EQ(GetSel(h), (Sel{0, 6}));
}

TEST_F(EditTest, SelectionIsDrawnHighlightedWhileFocused) {
    HWND h = MakeEdit("abcdef");
    SetSel(h, 1, 4);
    driver.RunUntilIdle();
    auto sel = TextCommands("bcd");
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_EQ(sel[0].color, lx::kColorSelectionText);
    bool bFilled = false;
    for (const lx::DrawCommand& c : CommandsOf(lx::DrawKind::FillRect)) {
        bFilled |= c.color == lx::kColorSelection;
    }
    EXPECT_TRUE(bFilled);
    EXPECT_EQ(CommandsOf(lx::DrawKind::Line).size(), 1u) << "the caret";

    SetFocus(hHost);
    driver.RunUntilIdle();
    EXPECT_TRUE(TextCommands("bcd").empty());
    EXPECT_TRUE(CommandsOf(lx::DrawKind::Line).empty());
}

TEST_F(EditTest, DisabledFieldDrawsGreyText) {
    HWND h = MakeEdit("abc");
    EnableWindow(h, FALSE);
    driver.RunUntilIdle();
    auto t = TextCommands("abc");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].color, lx::kColorGrayText);
}

TEST_F(EditTest, LongTextScrollsToKeepTheCaretInView) {
    HWND h = MakeEdit("", 60);
    std::string text(40, 'w');
    driver.Type(text);
    RECT field{0, 0, 0, 0};
    GetWindowRect(h, &field);
    POINT origin{0, 0};
    ClientToScreen(hHost, &origin);
    int nLeft = field.left - origin.x;
    int nRight = field.right - origin.x;
    auto t = TextCommands(text);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_LT(t[0].rc.left, nLeft) << "the start scrolled out at the left";
    auto caret = CommandsOf(lx::DrawKind::Line);
    ASSERT_EQ(caret.size(), 1u);
    EXPECT_GE(caret[0].rc.left, nLeft);
    EXPECT_LT(caret[0].rc.left, nRight);

    driver.Key(VK_HOME);
    t = TextCommands(text);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_GT(t[0].rc.left, nLeft) << "back at the start";
}

}  // namespace
}  // namespace lxtest
