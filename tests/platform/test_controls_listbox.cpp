// The list box: items, keys, notifications, top index, scroll bars and what it draws.
#include <algorithm>
#include <cstdio>

#include "platform/controls/controls_internal.h"
#include "tests/platform/test_controls_support.h"

namespace lxtest {
namespace {

using lx::kBorderSize;
using lx::kScrollBarSize;

constexpr int kListId = 401;
constexpr int kRows = 5;  // visible rows of the lists made below
constexpr int kWidth = 120;
constexpr DWORD kProgramStyle = DWORD{WS_VSCROLL} | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
                                LBS_DISABLENOSCROLL | WS_BORDER | WS_TABSTOP;

std::string ItemName(int i) {
    char sz[16];
    std::snprintf(sz, sizeof sz, "item%02d", i);
    return sz;
}

class ListBoxTest : public ControlsTest {
  protected:
    // A list with kRows full rows above its horizontal bar, holding nItems items.
    HWND MakeList(int nItems, DWORD style = kProgramStyle) {
        HWND hProbe = Make("LISTBOX", 0, 0, 0, 10, 10, 999);
        int h = ItemHeight(hProbe);
        DestroyWindow(hProbe);
        int nHeight = 2 * kBorderSize + kRows * h + ((style & WS_HSCROLL) ? kScrollBarSize : 0);
        HWND hList = Make("LISTBOX", style, 10, 10, kWidth, nHeight, kListId);
        Fill(hList, nItems);
        return hList;
    }
    void Fill(HWND hList, int nItems) {
        for (int i = 0; i < nItems; ++i) {
            SendMessage(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ItemName(i).c_str()));
        }
    }
    static RECT Client(HWND hwnd) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        return rc;
    }
    // The middle of row nVisibleRow, in the list's client coordinates.
    POINT RowPoint(HWND hList, int nVisibleRow) {
        int h = ItemHeight(hList);
        return POINT{kBorderSize + 10, kBorderSize + nVisibleRow * h + h / 2};
    }
    // The middle of the vertical bar at offset y from the list's top.
    int BarX(HWND hList) { return Client(hList).right - kBorderSize - kScrollBarSize / 2; }
};

// ---------------------------------------------------------------------------------------------
// Items
// ---------------------------------------------------------------------------------------------
TEST_F(ListBoxTest, ItemOperationsKeepTextsCountAndSelection) {
    HWND hList = MakeList(3);
    EXPECT_EQ(SendMessage(hList, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(hList, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("new")), 1);
    EXPECT_EQ(SendMessage(hList, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("far")), LB_ERR);
    EXPECT_EQ(driver.Items(hList), (std::vector<std::string>{"item00", "new", "item01", "item02"}));

    char sz[32] = {};
    EXPECT_EQ(SendMessage(hList, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(sz)), 3);
    EXPECT_STREQ(sz, "new");
    EXPECT_EQ(SendMessage(hList, LB_GETTEXTLEN, 2, 0), 6);
    EXPECT_EQ(SendMessage(hList, LB_GETTEXTLEN, 4, 0), LB_ERR);
    EXPECT_EQ(SendMessage(hList, LB_GETTEXT, -1, reinterpret_cast<LPARAM>(sz)), LB_ERR);

    // The selection follows its item when rows are inserted or deleted before it.
    SendMessage(hList, LB_SETCURSEL, 2, 0);
    SendMessage(hList, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("first"));
    EXPECT_EQ(SendMessage(hList, LB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(SendMessage(hList, LB_DELETESTRING, 0, 0), 4);
    EXPECT_EQ(SendMessage(hList, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessage(hList, LB_DELETESTRING, 2, 0), 3);
    EXPECT_EQ(SendMessage(hList, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessage(hList, LB_DELETESTRING, 7, 0), LB_ERR);

    SendMessage(hList, LB_SETCURSEL, 0, 0);
    EXPECT_EQ(SendMessage(hList, LB_RESETCONTENT, 0, 0), 0);
    EXPECT_EQ(SendMessage(hList, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessage(hList, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessage(hList, LB_GETTOPINDEX, 0, 0), 0);
}

TEST_F(ListBoxTest, SortedListPlacesItemsIgnoringCase) {
    HWND hList = Make("LISTBOX", DWORD{LBS_SORT} | WS_VSCROLL, 10, 10, 100, 100, kListId);
    for (const char* sz : {"beta", "Alpha", "gamma", "alpha2", "Beta0"}) {
        SendMessage(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(sz));
    }
    EXPECT_EQ(driver.Items(hList),
              (std::vector<std::string>{"Alpha", "alpha2", "beta", "Beta0", "gamma"}));
}

TEST_F(ListBoxTest, SetCurSelClearsWithMinusOneAndRefusesOutOfRange) {
    HWND hList = MakeList(4);
    EXPECT_EQ(SendMessage(hList, LB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessage(hList, LB_SETCURSEL, 9, 0), LB_ERR);
    EXPECT_EQ(SendMessage(hList, LB_GETCURSEL, 0, 0), 2);
    SendMessage(hList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(SendMessage(hList, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_TRUE(notes.empty());
}

TEST_F(ListBoxTest, HeightShowsWholeRowsUnlessToldOtherwise) {
    struct Case {
        DWORD style;
        int nRowsAndAHalf;  // asked for this many rows and half of one more
        int nRowsShown;
    };
    const Case kCases[] = {
        {WS_VSCROLL, 4, 4},
        {WS_VSCROLL, 0, 1},  // never less than one row
        {DWORD{WS_VSCROLL} | WS_HSCROLL | LBS_DISABLENOSCROLL, 3, 3},
        {DWORD{WS_VSCROLL} | LBS_NOINTEGRALHEIGHT, 4, -1},  // -1: the height as given
    };
    for (const Case& c : kCases) {
        HWND hProbe = Make("LISTBOX", 0, 0, 0, 10, 10, 999);
        int h = ItemHeight(hProbe);
        DestroyWindow(hProbe);
        bool bHBar = (c.style & WS_HSCROLL) != 0;
        int nFrame = 2 * kBorderSize + (bHBar ? kScrollBarSize : 0);
        int nAsked = nFrame + c.nRowsAndAHalf * h + h / 2;
        HWND hList = Make("LISTBOX", c.style, 10, 10, 100, nAsked, kListId);
        RECT rc = Client(hList);
        int nExpected = c.nRowsShown < 0 ? nAsked : nFrame + c.nRowsShown * h;
        EXPECT_EQ(rc.bottom - rc.top, nExpected)
            << "style " << c.style << ", rows " << c.nRowsAndAHalf;
        DestroyWindow(hList);
    }
}

TEST_F(ListBoxTest, ProgramsSelectionIsScrolledIntoView) {
    struct Case {
        int nTop;
        int nSel;
        int nExpectedTop;
    };
    const Case kCases[] = {
        {0, 12, 12 - kRows + 1},  // below the view: it becomes the last visible row
        {8, 2, 2},                // above: the first
        {3, 5, 3},                // in view: nothing moves
        {0, 14, 15 - kRows},
    };
    for (const Case& c : kCases) {
        HWND hList = MakeList(15);
        SendMessage(hList, LB_SETTOPINDEX, static_cast<WPARAM>(c.nTop), 0);
        SendMessage(hList, LB_SETCURSEL, static_cast<WPARAM>(c.nSel), 0);
        EXPECT_EQ(driver.TopIndex(hList), c.nExpectedTop) << "top " << c.nTop << ", row " << c.nSel;
        DestroyWindow(hList);
    }
}

// ---------------------------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------------------------
TEST_F(ListBoxTest, NavigationKeysMoveTheSelection) {
    struct Case {
        int nStart;  // -1: nothing selected
        WPARAM vk;
        int nExpected;
        bool bNotified;
    };
    const Case kCases[] = {
        // one step
        {3, VK_DOWN, 4, true},
        {3, VK_UP, 2, true},
        {4, VK_DOWN, 5, true},
        // a page is one row less than the visible rows
        {0, VK_NEXT, kRows - 1, true},
        {12, VK_NEXT, 14, true},
        {9, VK_PRIOR, 9 - (kRows - 1), true},
        {2, VK_PRIOR, 0, true},
        {7, VK_HOME, 0, true},
        {7, VK_END, 14, true},
        // at the ends the selection stays and nothing is said
        {0, VK_UP, 0, false},
        {0, VK_PRIOR, 0, false},
        {0, VK_HOME, 0, false},
        {14, VK_DOWN, 14, false},
        {14, VK_NEXT, 14, false},
        {14, VK_END, 14, false},
        // with nothing selected a step selects the caret row
        {-1, VK_DOWN, 0, true},
        {-1, VK_UP, 0, true},
        {-1, VK_END, 14, true},
        // other keys leave it alone
        {5, VK_LEFT, 5, false},
        {5, VK_RETURN, 5, false},
    };
    for (const Case& c : kCases) {
        HWND hList = MakeList(15);
        if (c.nStart >= 0) {
            SendMessage(hList, LB_SETCURSEL, static_cast<WPARAM>(c.nStart), 0);
        }
        SetFocus(hList);
        ClearNotes();
        driver.Key(c.vk);
        int nSel = driver.CurSel(hList);
        int nTop = driver.TopIndex(hList);
        SCOPED_TRACE(testing::Message() << "start " << c.nStart << ", key " << c.vk);
        EXPECT_EQ(nSel, c.nExpected);
        EXPECT_EQ(CountNotes(kListId, LBN_SELCHANGE), c.bNotified ? 1 : 0);
        EXPECT_TRUE(nTop <= nSel && nSel < nTop + kRows) << "top " << nTop;
        DestroyWindow(hList);
    }
}

TEST_F(ListBoxTest, TypedLetterSelectsNextItemStartingWithIt) {
    HWND hList = Make("LISTBOX", DWORD{LBS_NOTIFY} | WS_VSCROLL, 10, 10, 100, 100, kListId);
    for (const char* sz : {"apple", "Banana", "berry", "cherry"}) {
        SendMessage(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(sz));
    }
    SetFocus(hList);
    driver.Type("b");
    EXPECT_EQ(driver.CurSel(hList), 1);
    driver.Type("B");
    EXPECT_EQ(driver.CurSel(hList), 2);
    driver.Type("b");
    EXPECT_EQ(driver.CurSel(hList), 1);
    EXPECT_EQ(CountNotes(kListId, LBN_SELCHANGE), 3);
}

// ---------------------------------------------------------------------------------------------
// Notifications
// ---------------------------------------------------------------------------------------------
TEST_F(ListBoxTest, SelChangeOnlyForTheUsersChanges) {
    HWND hList = MakeList(15);
    SendMessage(hList, LB_SETCURSEL, 1, 0);
    SendMessage(hList, LB_SETTOPINDEX, 0, 0);
    EXPECT_EQ(CountNotes(kListId, LBN_SELCHANGE), 0) << "program's change";

    POINT pt = RowPoint(hList, 3);
    driver.ClickAt(hList, pt.x, pt.y);
    EXPECT_EQ(driver.CurSel(hList), 3);
    EXPECT_EQ(driver.Focus(), hList);
    EXPECT_EQ(CountNotes(kListId, LBN_SELCHANGE), 1) << "click";

    driver.ClickAt(hList, pt.x, pt.y);
    EXPECT_EQ(CountNotes(kListId, LBN_SELCHANGE), 1) << "click on the selected row";

    driver.Key(VK_DOWN);
    EXPECT_EQ(CountNotes(kListId, LBN_SELCHANGE), 2) << "key";

    // The notification names the list in the low word of lParam.
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back().hwnd, hList);
}

TEST_F(ListBoxTest, SelectionFollowsThePointerWhileTheButtonIsHeld) {
    HWND hList = MakeList(15);
    POINT a = RowPoint(hList, 1);
    POINT b = RowPoint(hList, 3);
    Mouse(hList, a.x, a.y, lx::MouseAction::Down);
    Mouse(hList, b.x, b.y, lx::MouseAction::Move);
    EXPECT_EQ(driver.CurSel(hList), 3);
    Mouse(hList, b.x, b.y + 500, lx::MouseAction::Move);
    EXPECT_EQ(driver.CurSel(hList), kRows - 1) << "below the list: the last visible row";
    Mouse(hList, b.x, b.y + 500, lx::MouseAction::Up);
    EXPECT_EQ(CountNotes(kListId, LBN_SELCHANGE), 3);
    EXPECT_EQ(GetCapture(), nullptr);
    Mouse(hList, a.x, a.y, lx::MouseAction::Move);
    EXPECT_EQ(driver.CurSel(hList), kRows - 1) << "with the button up, moves select nothing";
    EXPECT_EQ(driver.TopIndex(hList), 0);
}

TEST_F(ListBoxTest, ClickBelowTheLastItemSelectsNothing) {
    HWND hList = MakeList(2);
    POINT pt = RowPoint(hList, 3);
    driver.ClickAt(hList, pt.x, pt.y);
    EXPECT_EQ(driver.CurSel(hList), -1);
    EXPECT_EQ(CountNotes(kListId, LBN_SELCHANGE), 0);
}

TEST_F(ListBoxTest, WithoutNotifyStyleNothingIsSaid) {
    HWND hList = MakeList(15, WS_VSCROLL);
    POINT pt = RowPoint(hList, 2);
    driver.ClickAt(hList, pt.x, pt.y);
    driver.Key(VK_DOWN);
    driver.DoubleClick(hList, pt.x, pt.y);
    EXPECT_EQ(driver.CurSel(hList), 2);
    EXPECT_EQ(CountNotes(kListId, LBN_SELCHANGE), 0);
    EXPECT_EQ(CountNotes(kListId, LBN_DBLCLK), 0);
}

TEST_F(ListBoxTest, DoubleClickSendsDblClk) {
    HWND hList = MakeList(15);
    POINT pt = RowPoint(hList, 4);
    driver.DoubleClick(hList, pt.x, pt.y);
    EXPECT_EQ(driver.CurSel(hList), 4);
    EXPECT_EQ(CountNotes(kListId, LBN_DBLCLK), 1);
}

// ---------------------------------------------------------------------------------------------
// Top index and scroll bars
// ---------------------------------------------------------------------------------------------
TEST_F(ListBoxTest, SetTopIndexKeepsTheLastPageFull) {
    struct Case {
        int nIndex;
        LRESULT nResult;
        int nTop;
    };
    const Case kCases[] = {
        {3, 0, 3},           {15 - kRows, 0, 15 - kRows},
        {12, 0, 15 - kRows},                   // clamped: the last page stays full
        {14, 0, 15 - kRows}, {15, LB_ERR, 2},  // past the items: refused, top unchanged
        {-1, LB_ERR, 2},
    };
    for (const Case& c : kCases) {
        HWND hList = MakeList(15);
        SendMessage(hList, LB_SETTOPINDEX, 2, 0);
        LRESULT r = SendMessage(hList, LB_SETTOPINDEX, static_cast<WPARAM>(c.nIndex), 0);
        SCOPED_TRACE(testing::Message() << "index " << c.nIndex);
        EXPECT_EQ(r, c.nResult);
        EXPECT_EQ(SendMessage(hList, LB_GETTOPINDEX, 0, 0), c.nTop);
        EXPECT_EQ(GetScrollPos(hList, SB_VERT), c.nTop) << "the position is the top index";
        DestroyWindow(hList);
    }
}

TEST_F(ListBoxTest, VerticalRangeCoversTheRowsOutOfView) {
    struct Case {
        int nItems;
        int nMax;
    };
    const Case kCases[] = {
        {0, 0},  // the empty list reports 0 .. 0
        {3, 0}, {kRows, 0}, {kRows + 1, 1}, {15, 15 - kRows},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.nItems) + " items");
        HWND hList = MakeList(c.nItems);
        int nMin = -7;
        int nMax = -7;
        GetScrollRange(hList, SB_VERT, &nMin, &nMax);
        EXPECT_EQ(nMin, 0);
        EXPECT_EQ(nMax, c.nMax);
        DestroyWindow(hList);
    }
}

// A list lays itself out when something asks, not at every row it gets: the bars read at any
// moment of a fill, emptying or removal are those of the rows it has then, and a position set
// from outside right after a change holds.
TEST_F(ListBoxTest, TheBarsAreUpToDateWheneverTheyAreRead) {
    HWND hList = MakeList(0);
    for (int n = 1; n <= 12; ++n) {
        SendMessage(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ItemName(n).c_str()));
        int nMin = -7;
        int nMax = -7;
        ASSERT_TRUE(GetScrollRange(hList, SB_VERT, &nMin, &nMax));
        EXPECT_EQ(nMax, std::max(0, n - kRows)) << n << " rows";
    }
    SendMessage(hList, LB_SETTOPINDEX, 12 - kRows, 0);
    SendMessage(hList, LB_DELETESTRING, 11, 0);
    EXPECT_EQ(GetScrollPos(hList, SB_VERT), 11 - kRows) << "a removed row pulls the top in";
    SendMessage(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("last"));
    SetScrollPos(hList, SB_VERT, 1, TRUE);
    EXPECT_EQ(GetScrollPos(hList, SB_VERT), 1) << "set after the change, not overwritten by it";
    SendMessage(hList, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(hList, LB_GETTOPINDEX, 0, 0), 0);
    int nMin = -7;
    int nMax = -7;
    GetScrollRange(hList, SB_VERT, &nMin, &nMax);
    EXPECT_EQ(nMax, 0);
    EXPECT_EQ(GetScrollPos(hList, SB_VERT), 0);
    DestroyWindow(hList);
}

TEST_F(ListBoxTest, ArrowClicksSendCodesToTheControlItself) {
    struct Case {
        int nStartTop;
        bool bUp;
        WORD code;
        int nTop;
    };
    const Case kCases[] = {
        {4, true, SB_LINEUP, 3},
        {4, false, SB_LINEDOWN, 5},
        // at the limits the codes still come, and the top stays
        {0, true, SB_LINEUP, 0},
        {15 - kRows, false, SB_LINEDOWN, 15 - kRows},
    };
    for (const Case& c : kCases) {
        HWND hList = MakeList(15);
        SendMessage(hList, LB_SETTOPINDEX, static_cast<WPARAM>(c.nStartTop), 0);
        RecordScrolls(hList);
        scrolls.clear();
        driver.ClickScrollArrow(hList, SB_VERT, c.bUp);
        SCOPED_TRACE(testing::Message() << "top " << c.nStartTop << (c.bUp ? " up" : " down"));
        ASSERT_EQ(scrolls.size(), 2u);
        EXPECT_EQ(scrolls[0].msg, static_cast<UINT>(WM_VSCROLL));
        EXPECT_EQ(scrolls[0].code, c.code);
        EXPECT_EQ(scrolls[1].code, SB_ENDSCROLL);
        EXPECT_EQ(driver.TopIndex(hList), c.nTop);
        EXPECT_EQ(driver.ScrollPos(hList, SB_VERT), c.nTop);
        DestroyWindow(hList);
    }
}

TEST_F(ListBoxTest, ScrollBarPressLeavesTheFocusWhereItWas) {
    HWND hList = MakeList(15);
    SetFocus(hHost);
    driver.ClickScrollArrow(hList, SB_VERT, false);
    EXPECT_EQ(driver.TopIndex(hList), 1);
    EXPECT_EQ(driver.Focus(), hHost);
    POINT pt = RowPoint(hList, 0);
    driver.ClickAt(hList, pt.x, pt.y);
    EXPECT_EQ(driver.Focus(), hList);
}

TEST_F(ListBoxTest, SubclassThatTakesTheCodeStopsTheScroll) {
    HWND hList = MakeList(15);
    SendMessage(hList, LB_SETTOPINDEX, 3, 0);
    RecordScrolls(hList);
    bSwallowScroll = true;
    driver.ClickScrollArrow(hList, SB_VERT, false);
    EXPECT_FALSE(scrolls.empty());
    EXPECT_EQ(driver.TopIndex(hList), 3);
}

TEST_F(ListBoxTest, BarWithNothingToScrollIsDisabled) {
    HWND hList = MakeList(2);
    RecordScrolls(hList);
    driver.ClickScrollArrow(hList, SB_VERT, false);
    driver.ClickScrollArrow(hList, SB_VERT, true);
    EXPECT_TRUE(scrolls.empty());
    // Shown, but greyed and without a thumb.
    int nArrows = 0;
    for (const lx::DrawCommand& c : CommandsOf(lx::DrawKind::Arrow)) {
        if (c.flags == lx::kArrowUp || c.flags == lx::kArrowDown) {
            ++nArrows;
            EXPECT_EQ(c.color, lx::kColorGrayText);
        }
    }
    EXPECT_EQ(nArrows, 2);
}

TEST_F(ListBoxTest, TrackClicksPageAndTheThumbDrags) {
    HWND hList = MakeList(15);
    RecordScrolls(hList);
    RECT rc = Client(hList);
    int x = BarX(hList);
    int nTrackEnd = rc.bottom - kBorderSize - kScrollBarSize - kScrollBarSize - 2;
    driver.ClickAt(hList, x, nTrackEnd);
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_EQ(scrolls[0].code, SB_PAGEDOWN);
    EXPECT_EQ(driver.TopIndex(hList), kRows);

    // Grab the thumb and pull it to the bottom of the track.
    SendMessage(hList, LB_SETTOPINDEX, 0, 0);
    scrolls.clear();
    int yThumb = kBorderSize + kScrollBarSize + kScrollBarSize / 2;
    Mouse(hList, x, yThumb, lx::MouseAction::Down);
    Mouse(hList, x, yThumb + 200, lx::MouseAction::Move);
    Mouse(hList, x, yThumb + 200, lx::MouseAction::Up);
    ASSERT_GE(scrolls.size(), 3u);
    EXPECT_EQ(scrolls[scrolls.size() - 3].code, SB_THUMBTRACK);
    EXPECT_EQ(scrolls[scrolls.size() - 2].code, SB_THUMBPOSITION);
    EXPECT_EQ(scrolls[scrolls.size() - 2].pos, 15 - kRows);
    EXPECT_EQ(scrolls.back().code, SB_ENDSCROLL);
    EXPECT_EQ(driver.TopIndex(hList), 15 - kRows);
}

TEST_F(ListBoxTest, OwnScrollCodesMoveTheTopIndex) {
    struct Case {
        WORD code;
        int nThumb;
        int nTop;
    };
    const Case kCases[] = {
        {SB_LINEDOWN, 0, 5},
        {SB_LINEUP, 0, 3},
        {SB_PAGEDOWN, 0, 4 + kRows},
        {SB_PAGEUP, 0, 0},
        {SB_TOP, 0, 0},
        {SB_BOTTOM, 0, 15 - kRows},
        {SB_THUMBTRACK, 7, 7},
        {SB_THUMBPOSITION, 99, 15 - kRows},
        {SB_ENDSCROLL, 0, 4},
    };
    for (const Case& c : kCases) {
        HWND hList = MakeList(15);
        SendMessage(hList, LB_SETTOPINDEX, 4, 0);
        SendMessage(hList, WM_VSCROLL, static_cast<WPARAM>(MAKELONG(c.code, c.nThumb)), 0);
        EXPECT_EQ(driver.TopIndex(hList), c.nTop) << "code " << c.code;
        DestroyWindow(hList);
    }
}

TEST_F(ListBoxTest, WheelScrollsThreeRows) {
    HWND hList = MakeList(15);
    driver.Wheel(hList, -1);
    EXPECT_EQ(driver.TopIndex(hList), 3);
    driver.Wheel(hList, -5);
    EXPECT_EQ(driver.TopIndex(hList), 15 - kRows);
    driver.Wheel(hList, 1);
    EXPECT_EQ(driver.TopIndex(hList), 15 - kRows - 3);
}

TEST_F(ListBoxTest, HorizontalExtentGivesTheHorizontalRange) {
    int nContentWidth = kWidth - 2 * kBorderSize - kScrollBarSize;
    struct Case {
        int nExtent;
        int nMax;
    };
    const Case kCases[] = {
        {0, 0}, {nContentWidth, 0}, {nContentWidth + 1, 1}, {300, 300 - nContentWidth}};
    for (const Case& c : kCases) {
        SCOPED_TRACE("extent " + std::to_string(c.nExtent));
        HWND hList = MakeList(3);
        SendMessage(hList, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(c.nExtent), 0);
        EXPECT_EQ(SendMessage(hList, LB_GETHORIZONTALEXTENT, 0, 0), c.nExtent);
        int nMin = -1;
        int nMax = -1;
        GetScrollRange(hList, SB_HORZ, &nMin, &nMax);
        EXPECT_EQ(nMin, 0);
        EXPECT_EQ(nMax, c.nMax);
        DestroyWindow(hList);
    }
}

TEST_F(ListBoxTest, HorizontalArrowShiftsTheText) {
    HWND hList = MakeList(3);
    SendMessage(hList, LB_SETHORIZONTALEXTENT, 300, 0);
    auto before = TextCommands("item00");
    ASSERT_EQ(before.size(), 1u);
    RecordScrolls(hList);
    driver.ClickScrollArrow(hList, SB_HORZ, false);
    ASSERT_FALSE(scrolls.empty());
    EXPECT_EQ(scrolls[0].msg, static_cast<UINT>(WM_HSCROLL));
    EXPECT_EQ(scrolls[0].code, SB_LINERIGHT);
    int nPos = driver.ScrollPos(hList, SB_HORZ);
    EXPECT_GT(nPos, 0);
    auto after = TextCommands("item00");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].rc.left, before[0].rc.left - nPos);
    // Back at the left edge, the left arrow still reports its code and nothing moves.
    driver.ClickScrollArrow(hList, SB_HORZ, true);
    driver.ClickScrollArrow(hList, SB_HORZ, true);
    EXPECT_EQ(driver.ScrollPos(hList, SB_HORZ), 0);
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------
TEST_F(ListBoxTest, SelectedRowIsHighlightedAndTheFocusRowFramed) {
    HWND hList = MakeList(4);
    SendMessage(hList, LB_SETCURSEL, 1, 0);
    SetFocus(hList);
    driver.RunUntilIdle();
    auto sel = TextCommands("item01");
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_EQ(sel[0].color, lx::kColorSelectionText);
    bool bFilled = false;
    for (const lx::DrawCommand& c : CommandsOf(lx::DrawKind::FillRect)) {
        bFilled |= c.color == lx::kColorSelection && c.rc.top == sel[0].rc.top &&
                   c.rc.bottom == sel[0].rc.bottom;
    }
    EXPECT_TRUE(bFilled);
    auto other = TextCommands("item02");
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0].color, lx::kColorText);
    auto focus = CommandsOf(lx::DrawKind::FocusRect);
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(focus[0].rc.top, sel[0].rc.top);
    EXPECT_EQ(focus[0].color, lx::kColorSelectionText) << "dots that show on the selection";
    // The caret row without the selection: dots in the text's colour on the window's.
    SendMessage(hList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    driver.RunUntilIdle();
    focus = CommandsOf(lx::DrawKind::FocusRect);
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(focus[0].rc.top, sel[0].rc.top);
    EXPECT_EQ(focus[0].color, lx::kColorText);

    SetFocus(hHost);
    driver.RunUntilIdle();
    EXPECT_TRUE(CommandsOf(lx::DrawKind::FocusRect).empty());
    bool bSunken = false;
    for (const lx::DrawCommand& c : CommandsOf(lx::DrawKind::Bevel)) {
        bSunken |= c.flags == lx::kBevelSunken;
    }
    EXPECT_TRUE(bSunken);
}

TEST_F(ListBoxTest, DisabledListDrawsGreyText) {
    HWND hList = MakeList(3);
    SendMessage(hList, LB_SETCURSEL, 0, 0);
    EnableWindow(hList, FALSE);
    driver.RunUntilIdle();
    for (int i = 0; i < 3; ++i) {
        auto t = TextCommands(ItemName(i));
        ASSERT_EQ(t.size(), 1u) << ItemName(i);
        EXPECT_EQ(t[0].color, lx::kColorGrayText) << ItemName(i);
    }
}

TEST_F(ListBoxTest, RowsOutOfViewAreNotDrawn) {
    HWND hList = MakeList(15);
    SendMessage(hList, LB_SETTOPINDEX, 6, 0);
    EXPECT_TRUE(TextCommands(ItemName(5)).empty());
    EXPECT_EQ(TextCommands(ItemName(6)).size(), 1u);
    EXPECT_EQ(TextCommands(ItemName(6 + kRows - 1)).size(), 1u);
    EXPECT_TRUE(TextCommands(ItemName(6 + kRows + 1)).empty());
}

}  // namespace
}  // namespace lxtest

// The key rule both lists share, on its own: where a navigation key moves a selection.
namespace lxtest {
namespace {

TEST(RowNavigationTest, KeysMoveWithinTheRows) {
    struct Case {
        WPARAM vk;
        int nFrom, nCount, nPage;
        int nExpected;
    };
    const Case kCases[] = {
        // Steps, clamped at either end
        {VK_DOWN, 3, 10, 4, 4},
        {VK_UP, 3, 10, 4, 2},
        {VK_UP, 0, 10, 4, 0},
        {VK_DOWN, 9, 10, 4, 9},
        // Pages
        {VK_NEXT, 3, 10, 4, 7},
        {VK_NEXT, 8, 10, 4, 9},
        {VK_PRIOR, 2, 10, 4, 0},
        // Ends, whatever the selection
        {VK_HOME, 7, 10, 4, 0},
        {VK_END, -1, 10, 4, 9},
        // Nothing selected: a step starts from before the first row
        {VK_DOWN, -1, 10, 4, 0},
        {VK_UP, -1, 10, 4, 0},
        // Not a navigation key, or no rows
        {VK_RETURN, 3, 10, 4, -1},
        {VK_DOWN, -1, 0, 4, -1},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(lx::ctl::NavigationTarget(c.vk, c.nFrom, c.nCount, c.nPage), c.nExpected)
            << "key " << c.vk << " from " << c.nFrom << " of " << c.nCount;
    }
}

TEST(RowNavigationTest, TheTopRowMovesTheLeastThatShowsARow) {
    struct Case {
        int nRow, nTop, nRows, nExpected;
    };
    const Case kCases[] = {
        {5, 3, 4, 3},  // already shown
        {1, 3, 4, 1},  // above: it becomes the top row
        {9, 3, 4, 6},  // below: it becomes the last row
        {6, 3, 4, 3},  // the last visible row
        {7, 3, 4, 4},  // just below
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(lx::ctl::TopShowing(c.nRow, c.nTop, c.nRows), c.nExpected)
            << "row " << c.nRow << " top " << c.nTop;
    }
}

}  // namespace
}  // namespace lxtest
