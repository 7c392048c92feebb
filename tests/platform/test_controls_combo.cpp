// The drop-down list combo box: prefix search, keyboard choice, the drop-down and drawing.
#include <algorithm>

#include "tests/platform/test_controls_support.h"

namespace lxtest {
namespace {

constexpr int kComboId = 101;
constexpr int kCreatedHeight = 120;
constexpr DWORD kComboStyle = DWORD{CBS_DROPDOWNLIST} | WS_TABSTOP | WS_VSCROLL;

class ComboTest : public ControlsTest {
  protected:
    HWND MakeCombo(const std::vector<std::string>& items, DWORD style = kComboStyle) {
        HWND h = Make("COMBOBOX", style, 20, 20, 120, kCreatedHeight, kComboId);
        // As in a dialog: a font other than the system font of new top-level windows.
        SendMessage(h, WM_SETFONT, static_cast<WPARAM>(lx::FontId::Dialog), 0);
        for (const std::string& item : items) {
            SendMessage(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        }
        SetFocus(h);
        driver.RunUntilIdle();
        ClearNotes();
        return h;
    }
    HWND MakeLanguages() { return MakeCombo({"Euskara", "Ingelesa", "Frantsesa", "Gaztelania"}); }
    // The pop-up window of the dropped-down list, if one is shown.
    HWND DropWindow() {
        for (HWND h : driver.TopLevels()) {
            if (h != hHost && driver.Visible(h) && GetWindowOwner(h) == hHost) {
                return h;
            }
        }
        return nullptr;
    }
    static int RowHeight(HWND hCombo) {
        return lx::CurrentBackend().GetFontMetrics(lx::WindowFont(hCombo)).height;
    }
    std::string Selected(HWND h) { return TextOf(h); }
};

// ---------------------------------------------------------------------------------------------
// Prefix search
// ---------------------------------------------------------------------------------------------
TEST_F(ComboTest, FindAndSelectStringMatchPrefixesIgnoringCase) {
    const std::vector<std::string> kItems = {"Euskara",   "Ingelesa",  "espainiera",
                                             "Frantsesa", "ingelesa2", "\xc9lan"};
    struct Case {
        int nStart;
        const char* szPrefix;
        LRESULT nExpected;
    };
    const Case kCases[] = {
        {-1, "e", 0},
        {0, "e", 2},    // starts after the given index
        {2, "E", 0},    // E acute is another letter: the search wraps round to Euskara
        {5, "eus", 0},  // wraps round to the top
        {-1, "ING", 1},
        {1, "ing", 4},
        {4, "inGELESA", 1},
        {-1, "Euskara", 0},  // the whole text is a prefix too
        {-1, "Euskarak", CB_ERR},
        {-1, "x", CB_ERR},
        {-1, "\xe9l", 5},  // small e acute finds capital E acute
        {-1, "", 0},
        {3, "", 4},
    };
    for (const Case& c : kCases) {
        HWND h = MakeCombo(kItems);
        SendMessage(h, CB_SETCURSEL, 3, 0);
        LRESULT nFound = SendMessage(h, CB_FINDSTRING, static_cast<WPARAM>(c.nStart),
                                     reinterpret_cast<LPARAM>(c.szPrefix));
        SCOPED_TRACE(testing::Message()
                     << "start " << c.nStart << ", prefix \"" << c.szPrefix << "\"");
        EXPECT_EQ(nFound, c.nExpected);
        EXPECT_EQ(driver.CurSel(h), 3) << "find does not select";
        LRESULT nSelected = SendMessage(h, CB_SELECTSTRING, static_cast<WPARAM>(c.nStart),
                                        reinterpret_cast<LPARAM>(c.szPrefix));
        EXPECT_EQ(nSelected, c.nExpected);
        EXPECT_EQ(driver.CurSel(h), c.nExpected == CB_ERR ? 3 : static_cast<int>(c.nExpected));
        EXPECT_EQ(CountNotes(kComboId, CBN_SELCHANGE), 0) << "the program's choice";
        DestroyWindow(h);
    }
}

TEST_F(ComboTest, ItemsCountAndTexts) {
    HWND h = MakeLanguages();
    EXPECT_EQ(SendMessage(h, CB_GETCOUNT, 0, 0), 4);
    char sz[32] = {};
    EXPECT_EQ(SendMessage(h, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(sz)), 9);
    EXPECT_STREQ(sz, "Frantsesa");
    EXPECT_EQ(SendMessage(h, CB_GETLBTEXTLEN, 1, 0), 8);
    EXPECT_EQ(SendMessage(h, CB_GETLBTEXTLEN, 4, 0), CB_ERR);
    EXPECT_EQ(SendMessage(h, CB_GETLBTEXT, 4, reinterpret_cast<LPARAM>(sz)), CB_ERR);
    EXPECT_EQ(SendMessage(h, CB_SETCURSEL, 7, 0), CB_ERR);
    EXPECT_EQ(driver.CurSel(h), -1);
    EXPECT_EQ(Selected(h), "");

    EXPECT_EQ(SendMessage(h, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(Selected(h), "Ingelesa") << "the window text is the chosen item";
    SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(driver.CurSel(h), -1);
    SendMessage(h, CB_SETCURSEL, 1, 0);
    SendMessage(h, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(h, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(driver.CurSel(h), -1);
    EXPECT_EQ(Selected(h), "");
    EXPECT_EQ(CountNotes(kComboId, CBN_SELCHANGE), 0);
}

TEST_F(ComboTest, DeletingItemsKeepsTheChoiceOnItsItem) {
    HWND h = MakeLanguages();
    SendMessage(h, CB_SETCURSEL, 2, 0);
    EXPECT_EQ(SendMessage(h, CB_DELETESTRING, 0, 0), 3);
    EXPECT_EQ(driver.CurSel(h), 1);
    EXPECT_EQ(Selected(h), "Frantsesa");
    EXPECT_EQ(SendMessage(h, CB_DELETESTRING, 1, 0), 2);
    EXPECT_EQ(driver.CurSel(h), -1);
    EXPECT_EQ(Selected(h), "");
    EXPECT_EQ(SendMessage(h, CB_DELETESTRING, 5, 0), CB_ERR);
    EXPECT_EQ(driver.Items(h), (std::vector<std::string>{"Ingelesa", "Gaztelania"}));
}

TEST_F(ComboTest, SetTextChoosesTheItemWithThatText) {
    HWND h = MakeLanguages();
    EXPECT_TRUE(SetWindowText(h, "frantsesa"));
    EXPECT_EQ(driver.CurSel(h), 2);
    EXPECT_EQ(SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Alemana")), CB_ERR);
    EXPECT_EQ(driver.CurSel(h), 2);
    EXPECT_EQ(CountNotes(kComboId, CBN_SELCHANGE), 0);
}

TEST_F(ComboTest, SortedComboPlacesItemsIgnoringCase) {
    HWND h = MakeCombo({"ingelesa", "Euskara", "frantsesa"}, kComboStyle | CBS_SORT);
    EXPECT_EQ(driver.Items(h), (std::vector<std::string>{"Euskara", "frantsesa", "ingelesa"}));
}

TEST_F(ComboTest, FieldIsOneLineHighWhateverItWasCreatedWith) {
    HWND h = MakeLanguages();
    RECT rc{0, 0, 0, 0};
    GetWindowRect(h, &rc);
    EXPECT_LT(rc.bottom - rc.top, kCreatedHeight);
    EXPECT_GE(rc.bottom - rc.top, RowHeight(h));
}

// ---------------------------------------------------------------------------------------------
// Keyboard
// ---------------------------------------------------------------------------------------------
TEST_F(ComboTest, KeysChooseAndNotify) {
    struct Case {
        int nStart;
        WPARAM vk;  // a key, or a typed character when ch is set
        char ch;
        int nExpected;
        bool bNotified;
    };
    const Case kCases[] = {
        {-1, VK_DOWN, 0, 0, true},
        {0, VK_DOWN, 0, 1, true},
        {2, VK_UP, 0, 1, true},
        {0, VK_UP, 0, 0, false},
        {3, VK_DOWN, 0, 3, false},
        {1, VK_HOME, 0, 0, true},
        {1, VK_END, 0, 3, true},
        {0, 0, 'f', 2, true},
        {0, 0, 'G', 3, true},
        {2, 0, 'e', 0, true},
        {0, 0, 'e', 0, false},  // the only item with that letter is
                                // already chosen
        {0, 0, 'z', 0, false},
    };
    for (const Case& c : kCases) {
        HWND h = MakeLanguages();
        SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(c.nStart), 0);
        ClearNotes();
        if (c.ch) {
            driver.Type(std::string(1, c.ch));
        } else {
            driver.Key(c.vk);
        }
        SCOPED_TRACE(testing::Message() << "start " << c.nStart << ", key " << c.vk << " char "
                                        << (c.ch ? c.ch : ' '));
        EXPECT_EQ(driver.CurSel(h), c.nExpected);
        EXPECT_EQ(CountNotes(kComboId, CBN_SELCHANGE), c.bNotified ? 1 : 0);
        EXPECT_FALSE(SendMessage(h, CB_GETDROPPEDSTATE, 0, 0));
        DestroyWindow(h);
    }
}

// ---------------------------------------------------------------------------------------------
// The drop-down
// ---------------------------------------------------------------------------------------------
TEST_F(ComboTest, DropDownOpensBelowTheFieldOwnedByTheTopLevel) {
    HWND h = MakeLanguages();
    driver.Key(VK_F4);
    ASSERT_TRUE(SendMessage(h, CB_GETDROPPEDSTATE, 0, 0));
    HWND hDrop = DropWindow();
    ASSERT_NE(hDrop, nullptr);
    RECT field{0, 0, 0, 0};
    RECT drop{0, 0, 0, 0};
    GetWindowRect(h, &field);
    GetWindowRect(hDrop, &drop);
    EXPECT_EQ(drop.left, field.left);
    EXPECT_EQ(drop.top, field.bottom);
    EXPECT_EQ(drop.right - drop.left, field.right - field.left);
    EXPECT_EQ(drop.bottom - drop.top, kCreatedHeight - (field.bottom - field.top));
    EXPECT_EQ(driver.Focus(), h) << "the field keeps the focus";
    EXPECT_EQ(CountNotes(kComboId, CBN_DROPDOWN), 1);
    // Every item is drawn in the pop-up.
    int nTexts = 0;
    for (const lx::DrawCommand& c : driver.Drawing(hDrop)) {
        if (c.kind == lx::DrawKind::Text) {
            ++nTexts;
            EXPECT_EQ(c.font, lx::FontId::Dialog) << "the items in the field's font: " << c.text;
        }
    }
    EXPECT_EQ(nTexts, 4);

    driver.Key(VK_ESCAPE);
    EXPECT_FALSE(SendMessage(h, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_FALSE(IsWindow(hDrop));
    EXPECT_EQ(CountNotes(kComboId, CBN_CLOSEUP), 1);
}

TEST_F(ComboTest, DropDownChoiceByKeys) {
    struct Case {
        const char* szName;
        Press open;
        std::vector<WPARAM> moves;
        WPARAM close;
        int nExpected;
        bool bNotified;
    };
    const Case kCases[] = {
        {"enter chooses", {VK_F4, 0}, {VK_DOWN, VK_DOWN}, VK_RETURN, 3, true},
        {"escape keeps", {VK_F4, 0}, {VK_DOWN, VK_DOWN}, VK_ESCAPE, 1, false},
        {"alt+down opens", {VK_DOWN, lx::kModAlt}, {VK_UP}, VK_RETURN, 0, true},
        {"enter on the same item", {VK_F4, 0}, {}, VK_RETURN, 1, false},
        {"moves stop at the end",
         {VK_F4, 0},
         {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN},
         VK_RETURN,
         3,
         true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.szName);
        HWND h = MakeLanguages();
        SendMessage(h, CB_SETCURSEL, 1, 0);
        driver.Key(c.open.vk, c.open.mods);
        ASSERT_TRUE(SendMessage(h, CB_GETDROPPEDSTATE, 0, 0));
        for (WPARAM vk : c.moves) {
            driver.Key(vk);
        }
        EXPECT_EQ(driver.CurSel(h), 1) << "moves in the list change nothing yet";
        EXPECT_EQ(CountNotes(kComboId, CBN_SELCHANGE), 0);
        driver.Key(c.close);
        EXPECT_FALSE(SendMessage(h, CB_GETDROPPEDSTATE, 0, 0));
        EXPECT_EQ(driver.CurSel(h), c.nExpected);
        EXPECT_EQ(CountNotes(kComboId, CBN_SELCHANGE), c.bNotified ? 1 : 0);
        DestroyWindow(h);
    }
}

TEST_F(ComboTest, ClickOnAnItemChoosesIt) {
    HWND h = MakeLanguages();
    SetFocus(hHost);
    driver.Click(h);
    EXPECT_EQ(driver.Focus(), h);
    ASSERT_TRUE(SendMessage(h, CB_GETDROPPEDSTATE, 0, 0));
    HWND hDrop = DropWindow();
    ASSERT_NE(hDrop, nullptr);
    int nRow = RowHeight(h);
    driver.ClickAt(hDrop, 10, 1 + 2 * nRow + nRow / 2);
    EXPECT_FALSE(SendMessage(h, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(driver.CurSel(h), 2);
    EXPECT_EQ(Selected(h), "Frantsesa");
    EXPECT_EQ(CountNotes(kComboId, CBN_SELCHANGE), 1);
}

TEST_F(ComboTest, LongListScrollsInsideTheDropDown) {
    std::vector<std::string> items;
    for (char ch = 'a'; ch <= 'l'; ++ch) {
        items.push_back(std::string(3, ch));
    }
    HWND h = MakeCombo(items);
    SendMessage(h, CB_SETCURSEL, 0, 0);
    driver.Key(VK_F4);
    HWND hDrop = DropWindow();
    ASSERT_NE(hDrop, nullptr);
    auto Shown = [&](const std::string& text) {
        for (const lx::DrawCommand& c : driver.Drawing(hDrop)) {
            if (c.kind == lx::DrawKind::Text && c.text == text) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(Shown("aaa"));
    EXPECT_FALSE(Shown("lll")) << "more items than rows";
    // The highlight pulls the list along.
    driver.Key(VK_END);
    EXPECT_TRUE(Shown("lll"));
    EXPECT_FALSE(Shown("aaa"));
    // The drop-down's own scroll bar moves it back without moving the highlight.
    for (int i = 0; i < 12; ++i) {
        driver.ClickScrollArrow(hDrop, SB_VERT, true);
    }
    EXPECT_TRUE(Shown("aaa"));
    EXPECT_TRUE(SendMessage(h, CB_GETDROPPEDSTATE, 0, 0)) << "scrolling keeps the list down";
    driver.Key(VK_RETURN);
    EXPECT_EQ(driver.CurSel(h), 11);
    EXPECT_EQ(CountNotes(kComboId, CBN_SELCHANGE), 1);
}

TEST_F(ComboTest, ClickElsewhereClosesUnchanged) {
    HWND h = MakeLanguages();
    SendMessage(h, CB_SETCURSEL, 0, 0);
    driver.Key(VK_F4);
    driver.Key(VK_DOWN);
    driver.ClickAt(hHost, 400, 300);
    EXPECT_FALSE(SendMessage(h, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(DropWindow(), nullptr);
    EXPECT_EQ(driver.CurSel(h), 0);
    EXPECT_EQ(CountNotes(kComboId, CBN_SELCHANGE), 0);
}

TEST_F(ComboTest, ClickOnTheFieldClosesAnOpenList) {
    HWND h = MakeLanguages();
    driver.Click(h);
    ASSERT_TRUE(SendMessage(h, CB_GETDROPPEDSTATE, 0, 0));
    driver.Click(h);
    EXPECT_FALSE(SendMessage(h, CB_GETDROPPEDSTATE, 0, 0));
}

TEST_F(ComboTest, LosingTheFocusClosesTheList) {
    HWND h = MakeLanguages();
    SendMessage(h, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(SendMessage(h, CB_GETDROPPEDSTATE, 0, 0));
    SetFocus(hHost);
    EXPECT_FALSE(SendMessage(h, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(DropWindow(), nullptr);
}

TEST_F(ComboTest, DestroyingTheComboTakesTheListAlong) {
    HWND h = MakeLanguages();
    SendMessage(h, CB_SHOWDROPDOWN, TRUE, 0);
    HWND hDrop = DropWindow();
    ASSERT_NE(hDrop, nullptr);
    DestroyWindow(h);
    EXPECT_FALSE(IsWindow(hDrop));
}

TEST_F(ComboTest, DestroyingTheTopLevelWhileDroppedTakesBothAlong) {
    HWND h = MakeLanguages();
    SendMessage(h, CB_SHOWDROPDOWN, TRUE, 0);
    HWND hDrop = DropWindow();
    ASSERT_NE(hDrop, nullptr);
    DestroyWindow(hHost);
    driver.RunUntilIdle();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(IsWindow(hDrop));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ComboTest, AsksForAllKeysOnlyWhileDropped) {
    HWND h = MakeLanguages();
    EXPECT_EQ(SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, 0);
    SendMessage(h, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_NE(SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, 0);
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------
TEST_F(ComboTest, FieldShowsTheChoiceHighlightedWhenFocused) {
    HWND h = MakeLanguages();
    SendMessage(h, CB_SETCURSEL, 1, 0);
    driver.RunUntilIdle();
    auto t = TextCommands("Ingelesa");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].color, lx::kColorSelectionText);
    EXPECT_EQ(CommandsOf(lx::DrawKind::Arrow).size(), 1u) << "the drop-down button";

    SetFocus(hHost);
    driver.RunUntilIdle();
    t = TextCommands("Ingelesa");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].color, lx::kColorText);
    EnableWindow(h, FALSE);
    driver.RunUntilIdle();
    t = TextCommands("Ingelesa");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].color, lx::kColorGrayText);
}

}  // namespace
}  // namespace lxtest
