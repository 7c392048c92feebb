// The window table, the queue and the default window procedure, through the test driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/headless/testdriver.h"
#include "platform/winapi.h"
#include "platform/window/window_internal.h"

namespace {

// Runs the window calls against a headless driver, with windows whose shared procedure logs what
// it receives and then passes it to the default procedure. A fixture test creates windows through
// two helpers, acts through Win32 calls or the driver's simulated input, then filters the log by
// message or asks the driver for its state. The log outlives a single step, so tests empty it just
// before the action they want to observe. The later tests do without the fixture: two run a
// program function on a driver, and one ends a child process with a window still open.
struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// A function-local static, built on first use and handed out by reference, so the procedure, the
// fixture and the tests all work on the same vector.
std::vector<Seen>& Log() {
    static std::vector<Seen> log;
    return log;
}

// Records before forwarding, so messages sent from within the default handling are logged after
// the one that caused them. The forwarding is needed as well: tests rely on default behaviour,
// such as a close command ending in destruction.
LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Log().push_back(Seen{hwnd, msg, wParam, lParam});
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Returns copies in order of arrival, so a result stays valid when the log is cleared or grows
// afterwards.
std::vector<Seen> Of(UINT msg) {
    std::vector<Seen> out;
    for (const Seen& s : Log()) {
        if (s.msg == msg) {
            out.push_back(s);
        }
    }
    return out;
}

class WindowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log().clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = "LXTEST";
        // Succeeds in every test although the name is the same, because gtest builds a new fixture
        // each time and a new driver starts without classes. The driver is a member, so it exists
        // before SetUp runs.
        ASSERT_TRUE(RegisterClass(&wc));
    }
    void TearDown() override { Log().clear(); }

    // WS_POPUP is always added, which makes the last handle an owner rather than a parent. A style
    // argument replaces the default, so one without WS_VISIBLE gives a hidden window. The
    // rectangle holds edges while CreateWindow takes a size: the default becomes 100 by 60 at (10,
    // 20).
    HWND TopLevel(const char* title, HWND owner = nullptr, DWORD style = WS_CAPTION | WS_VISIBLE,
                  RECT rc = {10, 20, 110, 80}) {
        return CreateWindow("LXTEST", title, style | WS_POPUP, rc.left, rc.top, rc.right - rc.left,
                            rc.bottom - rc.top, owner, nullptr, nullptr, nullptr);
    }
    // For a child window the menu parameter carries the control id; it is widened to pointer size
    // before the cast. The rectangle is relative to the parent's client area.
    HWND Child(HWND parent, int id, RECT rc = {0, 0, 20, 10}) {
        return CreateWindow("LXTEST", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rc.left, rc.top,
                            rc.right - rc.left, rc.bottom - rc.top, parent,
                            reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr,
                            nullptr);
    }

    lx::test::Driver driver{"/tmp/lexaro-test/LEXARO.EXE", "/tmp/lexaro-test"};
};

TEST_F(WindowsTest, ClassNamesAreUniqueIgnoringCase) {
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "lxtest";
    // The name differs only in case from the one SetUp registered, so a case-sensitive table would
    // wrongly accept it.
    EXPECT_FALSE(RegisterClass(&wc));
    EXPECT_EQ(
        CreateWindow("NOSUCHCLASS", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
        nullptr);
}

// Builds an owner with one owned window, each having a child, to check that a single destroy call
// reaches all four and in which order.
TEST_F(WindowsTest, OwnedWindowsAndChildrenAreDestroyedWithTheirOwner) {
    HWND owner = TopLevel("owner");
    HWND owned = TopLevel("owned", owner);
    HWND ownedChild = Child(owned, 7);
    HWND ownerChild = Child(owner, 8);
    ASSERT_TRUE(owner && owned && ownedChild && ownerChild);
    EXPECT_EQ(GetWindowOwner(owned), owner);
    EXPECT_EQ(GetParent(ownedChild), owned);

    Log().clear();
    EXPECT_TRUE(DestroyWindow(owner));
    for (HWND h : {owner, owned, ownedChild, ownerChild}) {
        EXPECT_FALSE(IsWindow(h));
    }
    std::vector<HWND> order;
    // The handles are only compared here, never looked up, so it does not matter that their
    // windows are gone.
    for (const Seen& s : Of(WM_DESTROY)) {
        order.push_back(s.hwnd);
    }
    // The owned window goes before its owner; a parent hears WM_DESTROY before its children.
    std::vector<HWND> expected{owned, ownedChild, owner, ownerChild};
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(driver.TopLevels().empty());
}

TEST_F(WindowsTest, CloseFromTheSystemMenuDestroysTheWindow) {
    HWND w = TopLevel("w");
    // The command goes through the recording procedure to the default one, which turns it into
    // WM_CLOSE; the default handling of that message then destroys the window.
    driver.SysCommand(w, SC_CLOSE);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(Of(WM_CLOSE).size(), 1u);
}

TEST_F(WindowsTest, MinimisingAnOwnerHidesItsOwnedPopupsAndRestoringShowsThem) {
    // The style leaves out WS_VISIBLE, so the host starts hidden while it owns one visible and one
    // hidden pop-up. Minimising then has to show the host and hide the visible pop-up in the same
    // step.
    HWND host = TopLevel("LEXARO", nullptr, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    HWND shown = TopLevel("dialog", host);
    HWND hidden = TopLevel("hidden", host, WS_CAPTION);
    ASSERT_FALSE(driver.Visible(host));

    driver.SysCommand(host, SC_MINIMIZE);
    EXPECT_TRUE(driver.Minimized(host));
    EXPECT_TRUE(driver.Visible(host)) << "a minimised window shows as its icon";
    EXPECT_FALSE(driver.Visible(shown));
    EXPECT_FALSE(driver.Visible(hidden));

    driver.SysCommand(host, SC_RESTORE);
    EXPECT_FALSE(driver.Minimized(host));
    EXPECT_TRUE(driver.Visible(host));
    EXPECT_TRUE(driver.Visible(shown));
    EXPECT_FALSE(driver.Visible(hidden)) << "a pop-up hidden before stays hidden";
    // Owned windows stay in front of their owner.
    std::vector<HWND> z = driver.TopLevels();
    // Gives the index from the front, so a smaller number is nearer the user. A window missing
    // from the list would get the list's size.
    auto pos = [&](HWND h) { return std::find(z.begin(), z.end(), h) - z.begin(); };
    EXPECT_LT(pos(shown), pos(host));
}

TEST_F(WindowsTest, ZOrderAndTopmostBands) {
    HWND a = TopLevel("a");
    HWND b = TopLevel("b");
    HWND c = TopLevel("c");
    struct Case {
        const char* what;
        HWND hwnd;
        HWND after;
        std::vector<HWND> expected;
        std::vector<bool> topmost;  // of a, b, c
    };
    // The position and size arguments are ignored with these flags, so the zeros passed below do
    // no harm. Without SWP_NOACTIVATE the call would also activate the window, which could change
    // the order under test.
    const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    // The rows build on each other and cannot be reordered: each starts from the order and flags
    // the previous one left. For example, a and c are topmost in {a, c, b}; putting a behind the
    // ordinary window b gives {c, b, a} and clears a's flag. Sending c to the bottom then clears
    // the last flag and gives {b, a, c}.
    std::vector<Case> cases = {
        {"newest first", nullptr, nullptr, {c, b, a}, {false, false, false}},
        {"a topmost", a, HWND_TOPMOST, {a, c, b}, {true, false, false}},
        {"c to top stays below topmost", c, HWND_TOP, {a, c, b}, {true, false, false}},
        {"b topmost goes in front", b, HWND_TOPMOST, {b, a, c}, {true, true, false}},
        {"c behind a joins the topmost band", c, a, {b, a, c}, {true, true, true}},
        {"b not topmost goes behind the band", b, HWND_NOTOPMOST, {a, c, b}, {true, false, true}},
        {"a behind b leaves the band", a, b, {c, b, a}, {false, false, true}},
        {"c to the bottom", c, HWND_BOTTOM, {b, a, c}, {false, false, false}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The first row has no window and makes no call; it checks the order that creation alone
        // produced.
        if (k.hwnd) {
            SetWindowPos(k.hwnd, k.after, 0, 0, 0, 0, keep);
        }
        EXPECT_EQ(driver.TopLevels(), k.expected);
        EXPECT_EQ(driver.Topmost(a), k.topmost[0]);
        EXPECT_EQ(driver.Topmost(b), k.topmost[1]);
        EXPECT_EQ(driver.Topmost(c), k.topmost[2]);
    }
}

TEST_F(WindowsTest, PlacingAWindowBehindAnotherKeepsItsOwnedWindowInFront) {
    HWND host = TopLevel("host", nullptr, WS_CAPTION);
    HWND dlg = TopLevel("dlg", host);
    // The third window gives the adjacency check its meaning: with only two, any place behind the
    // dialog would be directly behind it.
    HWND other = TopLevel("other");
    // With no flags set, one call changes order, position and size together. A size of 100 by 50
    // at (5, 6) puts the right edge at 105 and the bottom at 56.
    SetWindowPos(host, dlg, 5, 6, 100, 50, 0);
    std::vector<HWND> z = driver.TopLevels();
    ASSERT_EQ(z.size(), 3u);
    auto pos = [&](HWND h) { return std::find(z.begin(), z.end(), h) - z.begin(); };
    EXPECT_EQ(pos(host), pos(dlg) + 1) << "directly behind the dialog";
    EXPECT_NE(other, nullptr);
    RECT rc = driver.Rect(host);
    EXPECT_EQ(rc.left, 5);
    EXPECT_EQ(rc.top, 6);
    EXPECT_EQ(rc.right, 105);
    EXPECT_EQ(rc.bottom, 56);
}

TEST_F(WindowsTest, MovesSendWmMoveOnlyWhenThePositionChanges) {
    HWND w = TopLevel("w");
    Log().clear();
    MoveWindow(w, 10, 20, 50, 50, TRUE);  // same place, new size
    EXPECT_TRUE(Of(WM_MOVE).empty());
    MoveWindow(w, 30, -4, 50, 50, TRUE);
    ASSERT_EQ(Of(WM_MOVE).size(), 1u);
    // WM_MOVE packs x into the low word and y into the high word, both signed 16-bit values. A y
    // of -4 travels as 0xFFFC, which reads as 65532 until it is cast to short.
    LPARAM lp = Of(WM_MOVE)[0].lParam;
    EXPECT_EQ(static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lp))), 30);
    EXPECT_EQ(static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lp))), -4);

    // The user's drag arrives as the move command, whose default handling moves the window.
    Log().clear();
    driver.UserMove(w, 200, 150);
    ASSERT_EQ(Of(WM_SYSCOMMAND).size(), 1u);
    // The low four bits of a WM_SYSCOMMAND wParam are used by the system and must be masked off
    // before comparing.
    EXPECT_EQ(Of(WM_SYSCOMMAND)[0].wParam & 0xFFF0, static_cast<WPARAM>(SC_MOVE));
    EXPECT_EQ(Of(WM_MOVE).size(), 1u);
    EXPECT_EQ(driver.Rect(w).left, 200);
    EXPECT_EQ(driver.Rect(w).top, 150);
}

TEST_F(WindowsTest, ChildRectanglesAreRelativeToTheParentsClientArea) {
    HWND w = TopLevel("w");
    HWND c = Child(w, 3, RECT{4, 5, 24, 15});
    HWND g = Child(c, 4, RECT{1, 1, 3, 3});
    RECT rc = driver.Rect(g);
    // The screen position is the sum of the offsets up the chain: 10 + 4 + 1 = 15 across and 20 +
    // 5 + 1 = 26 down. Nothing is added for the caption, so the client area starts at the window's
    // own corner here.
    EXPECT_EQ(rc.left, 10 + 4 + 1);
    EXPECT_EQ(rc.top, 20 + 5 + 1);
    POINT p{0, 0};
    // Goes up to the screen and down again: (0, 0) in g is (15, 26) on the screen, and c begins at
    // (14, 25), which leaves (1, 1).
    ClientToScreen(g, &p);
    ScreenToClient(c, &p);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 1);
    EXPECT_EQ(GetDlgCtrlID(c), 3);
    EXPECT_EQ(GetWindowLong(c, GWL_ID), 3);
}

TEST_F(WindowsTest, FocusMessagesNameTheOtherWindow) {
    HWND w = TopLevel("w");
    HWND a = Child(w, 1);
    HWND b = Child(w, 2);
    SetFocus(a);
    Log().clear();
    // SetFocus returns the window that had the focus before. Of the two messages it causes, the
    // one to the loser names the winner in wParam and the one to the winner names the loser.
    EXPECT_EQ(SetFocus(b), a);
    ASSERT_EQ(Of(WM_KILLFOCUS).size(), 1u);
    EXPECT_EQ(Of(WM_KILLFOCUS)[0].hwnd, a);
    EXPECT_EQ(reinterpret_cast<HWND>(Of(WM_KILLFOCUS)[0].wParam), b);
    ASSERT_EQ(Of(WM_SETFOCUS).size(), 1u);
    EXPECT_EQ(Of(WM_SETFOCUS)[0].hwnd, b);
    EXPECT_EQ(reinterpret_cast<HWND>(Of(WM_SETFOCUS)[0].wParam), a);
    EXPECT_EQ(driver.Active(), w);

    // A disabled window cannot keep the focus.
    EXPECT_FALSE(EnableWindow(b, FALSE));
    EXPECT_EQ(driver.Focus(), nullptr);
    EXPECT_FALSE(driver.Enabled(b));
    EXPECT_TRUE(EnableWindow(b, TRUE)) << "returns whether it was disabled";
}

TEST_F(WindowsTest, SubclassedProcedureSeesKeysBeforeTheOriginal) {
    // Both are static because the member function of a local struct cannot use the test's
    // automatic variables. The vector therefore survives a repeated run in the same process and is
    // emptied by hand.
    static std::vector<std::string> order;
    static WNDPROC original = nullptr;
    order.clear();
    struct Sub {
        static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
            if (msg == WM_KEYDOWN) {
                order.push_back("sub:" + std::to_string(wParam));
            }
            if (msg == WM_KEYDOWN && wParam == VK_F1) {
                return 7;  // consumed
            }
            return CallWindowProc(original, hwnd, msg, wParam, lParam);
        }
    };
    HWND w = TopLevel("w");
    HWND c = Child(w, 1);
    // SetWindowLong hands back the procedure it replaces. It has to be stored before the next
    // message arrives, since the new procedure forwards through it.
    original = reinterpret_cast<WNDPROC>(
        SetWindowLong(c, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&Sub::Proc)));
    EXPECT_EQ(original, &RecordingProc);
    EXPECT_EQ(GetWindowLong(c, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&Sub::Proc));
    SetFocus(c);
    Log().clear();
    driver.Key(VK_DOWN);
    driver.Key(VK_F1);
    std::vector<std::string> expected{"sub:" + std::to_string(VK_DOWN),
                                      "sub:" + std::to_string(VK_F1)};
    EXPECT_EQ(order, expected);
    ASSERT_EQ(Of(WM_KEYDOWN).size(), 1u) << "the original saw only the key passed on";
    EXPECT_EQ(Of(WM_KEYDOWN)[0].wParam, static_cast<WPARAM>(VK_DOWN));
    // The result of the subclass procedure comes straight back to the sender. This call adds
    // another entry to the order list, so it has to follow the comparison above.
    EXPECT_EQ(SendMessage(c, WM_KEYDOWN, VK_F1, 0), 7);
}

TEST_F(WindowsTest, TextsRoundTripAndAreCutToTheBuffer) {
    HWND w = TopLevel("Lexaro");
    char buf[4];
    // The buffer of four holds three characters and the closing NUL, and the returned count leaves
    // out the NUL. The length query still reports the full six.
    EXPECT_EQ(GetWindowText(w, buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "Lex");
    EXPECT_EQ(GetWindowTextLength(w), 6);
    // The first character is a single byte above the ASCII range and has to come back unchanged,
    // both as text and as a search key.
    SetWindowText(w, "\xE9txe");
    EXPECT_EQ(driver.Text(w), "\xE9txe");
    EXPECT_EQ(driver.FindTopLevel("\xE9txe"), w);
}

TEST_F(WindowsTest, ScrollPositionStaysInItsRange) {
    HWND w = TopLevel("w", nullptr, WS_CAPTION | WS_VISIBLE | WS_VSCROLL);
    // Started at -1 so that values left unwritten could not pass for the default range of 0 to
    // 100.
    int lo = -1, hi = -1;
    GetScrollRange(w, SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    struct Case {
        int min, max, set, expected;
    };
    const Case cases[] = {
        {0, 10, 5, 5}, {0, 10, 11, 10}, {0, 10, -3, 0}, {2, 4, 0, 2}, {0, 0, 9, 0}};
    for (const Case& k : cases) {
        // The range is set first because a position is limited to the range in force when it
        // arrives: 11 in 0..10 becomes 10, 0 in 2..4 becomes 2, and 9 in 0..0 becomes 0.
        SetScrollRange(w, SB_VERT, k.min, k.max, TRUE);
        SetScrollPos(w, SB_VERT, k.set, TRUE);
        EXPECT_EQ(driver.ScrollPos(w, SB_VERT), k.expected)
            << "range " << k.min << ".." << k.max << " set " << k.set;
    }
    SetScrollRange(w, SB_VERT, 0, 10, TRUE);
    SetScrollPos(w, SB_VERT, 8, TRUE);
    SetScrollRange(w, SB_VERT, 0, 5, TRUE);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 5) << "a smaller range pulls the position in";
    // The horizontal bar keeps its own position, untouched by the changes to the vertical one.
    EXPECT_EQ(GetScrollPos(w, SB_HORZ), 0);
}

TEST_F(WindowsTest, PostedMessagesComeInOrderAndTheQuitLast) {
    HWND w = TopLevel("w");
    PostMessage(w, WM_USER + 1, 1, 0);
    // Posted between the two messages on purpose: the quit is held back until the queue is empty,
    // so the second message still comes out before it.
    PostQuitMessage(3);
    PostMessage(w, WM_USER + 2, 2, 0);
    MSG msg;
    std::vector<UINT> got;
    // GetMessage returns 0 for WM_QUIT, which ends the loop but still fills in msg, so the exit
    // code can be read from wParam afterwards.
    while (GetMessage(&msg, nullptr, 0, 0)) {
        got.push_back(msg.message);
    }
    EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PostMessage(reinterpret_cast<HWND>(0x7777), WM_USER, 0, 0));
}

TEST_F(WindowsTest, GetMessageEndsWhenNoInputWillCome) {
    MSG msg;
    // On Windows this call would block on an empty queue. Here it returns 0 when the test started
    // no program, so a message loop run directly in a test ends instead of hanging.
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
}

TEST_F(WindowsTest, AltLetterBecomesASystemCharacter) {
    HWND w = TopLevel("w");
    HWND c = Child(w, 1);
    SetFocus(c);
    Log().clear();
    // The key is named by its virtual code, the capital letter; without Shift the character that
    // results is the small one. With Alt held it arrives as WM_SYSCHAR in place of WM_CHAR.
    driver.Key('L', lx::kModAlt);
    ASSERT_EQ(Of(WM_SYSKEYDOWN).size(), 1u);
    ASSERT_EQ(Of(WM_SYSCHAR).size(), 1u);
    EXPECT_EQ(Of(WM_SYSCHAR)[0].wParam, static_cast<WPARAM>('l'));
    EXPECT_TRUE(Of(WM_CHAR).empty());
    driver.Type("a");
    ASSERT_EQ(Of(WM_CHAR).size(), 1u);
    EXPECT_EQ(Of(WM_CHAR)[0].hwnd, c);
}

TEST_F(WindowsTest, MouseGoesToTheChildUnderThePointOrTheCapture) {
    HWND w = TopLevel("w");
    HWND a = Child(w, 1, RECT{0, 0, 20, 10});
    HWND b = Child(w, 2, RECT{30, 0, 50, 10});
    Log().clear();
    // The point is in w's client coordinates. Since b begins at x = 30, it receives 35 - 30 = 5.
    driver.ClickAt(w, 35, 5);
    ASSERT_EQ(Of(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(Of(WM_LBUTTONDOWN)[0].hwnd, b);
    EXPECT_EQ(Of(WM_LBUTTONDOWN)[0].lParam, MAKELPARAM(5, 5));
    // With the capture set, the same point goes to a although it lies outside a's width of 20, and
    // x is counted from a's own corner, so it stays 35.
    SetCapture(a);
    Log().clear();
    driver.ClickAt(w, 35, 5);
    ASSERT_EQ(Of(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(Of(WM_LBUTTONDOWN)[0].hwnd, a);
    EXPECT_EQ(Of(WM_LBUTTONDOWN)[0].lParam, MAKELPARAM(35, 5));
    // Must come before the last click: a window holding the capture would take it, and the
    // disabled one would never be tried.
    ReleaseCapture();
    EnableWindow(b, FALSE);
    Log().clear();
    driver.ClickAt(w, 35, 5);
    // The parent logs its messages too, so an empty list also shows that the click is not passed
    // on to it.
    EXPECT_TRUE(Of(WM_LBUTTONDOWN).empty()) << "a disabled control takes no clicks";
}

TEST_F(WindowsTest, CursorDisplayCountNestsAndTheShapeReachesTheBackend) {
    HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    ASSERT_NE(wait, nullptr);
    EXPECT_NE(wait, arrow);
    EXPECT_EQ(GetCursor(), arrow);
    // Two nested waits, as a look-up enclosing a translation listing.
    HCURSOR outer = SetCursor(wait);
    // ShowCursor returns the count after the change, so the nesting runs 1, 2, 1, 0. The greatest
    // depth of 2 is still reported once the count is back at 0.
    EXPECT_EQ(ShowCursor(TRUE), 1);
    HCURSOR inner = SetCursor(wait);
    EXPECT_EQ(ShowCursor(TRUE), 2);
    EXPECT_EQ(driver.Cursor().shape, lx::CursorShape::Wait);
    EXPECT_EQ(ShowCursor(FALSE), 1);
    SetCursor(inner);
    EXPECT_EQ(ShowCursor(FALSE), 0);
    SetCursor(outer);
    EXPECT_EQ(driver.Cursor().shape, lx::CursorShape::Arrow);
    EXPECT_EQ(driver.Cursor().displayCount, 0);
    EXPECT_EQ(driver.MaxWaitDepth(), 2);
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(1)), nullptr);
}

TEST_F(WindowsTest, TextExtentIsTheWin16DoubleWordInTheSystemFont) {
    HWND w = TopLevel("w");
    HDC dc = GetDC(w);
    ASSERT_NE(dc, nullptr);
    DWORD e = GetTextExtent(dc, "eeeeeeeeee", 10);
    EXPECT_EQ(LOWORD(e), 80);
    EXPECT_EQ(HIWORD(e), 16);
    EXPECT_EQ(ReleaseDC(w, dc), 1);
}

TEST_F(WindowsTest, DrawListHasTheParentFirstAndClipsChildrenToTheirRects) {
    struct Painter {
        static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
            if (msg == lx::LXM_DRAW) {
                const auto* dc = reinterpret_cast<const lx::DrawContext*>(lParam);
                // Deliberately larger than the 20 by 30 window. The drawn rectangle moves to the
                // child's place at (10, 5), while the clip ends at 10 + 20 = 30 and 5 + 30 = 35.
                dc->Fill(RECT{0, 0, 100, 100}, RGB(1, 2, 3));
                return 0;
            }
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
    };
    WNDCLASS wc{};
    wc.lpfnWndProc = &Painter::Proc;
    wc.lpszClassName = "LXPAINT";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND w = TopLevel("w");
    HWND c = CreateWindow("LXPAINT", "", WS_CHILD | WS_VISIBLE, 10, 5, 20, 30, w, nullptr, nullptr,
                          nullptr);
    // Without WS_VISIBLE this child adds nothing, so the list holds just the parent's face and the
    // fill of c.
    CreateWindow("LXPAINT", "", WS_CHILD, 0, 0, 5, 5, w, nullptr, nullptr, nullptr);  // hidden
    ASSERT_NE(c, nullptr);
    const lx::DrawList& list = driver.Drawing(w);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].color, lx::kColorFace) << "the top-level window's face first";
    EXPECT_EQ(list[1].rc.left, 10);
    EXPECT_EQ(list[1].rc.top, 5);
    EXPECT_EQ(list[1].clip.left, 10);
    EXPECT_EQ(list[1].clip.right, 30);
    EXPECT_EQ(list[1].clip.bottom, 35);
}

TEST_F(WindowsTest, HelpAndCtl3dCallsAreRecorded) {
    HWND w = TopLevel("w");
    Ctl3dRegister(nullptr);
    Ctl3dAutoSubclass(nullptr);
    // For HELP_KEY the last argument is the address of the keyword, passed as a number. HELP_QUIT
    // carries no keyword, and its record has an empty key.
    WinHelp(w, "LEXARO.HLP", HELP_KEY, reinterpret_cast<std::uintptr_t>("whatis"));
    WinHelp(w, "LEXARO.HLP", HELP_QUIT, 0);
    Ctl3dUnregister(nullptr);
    EXPECT_EQ(driver.Ctl3dCalls(),
              (std::vector<std::string>{"Ctl3dRegister", "Ctl3dAutoSubclass", "Ctl3dUnregister"}));
    auto calls = driver.HelpCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].hwnd, w);
    EXPECT_EQ(calls[0].command, static_cast<UINT>(HELP_KEY));
    EXPECT_EQ(calls[0].key, "whatis");
    EXPECT_EQ(calls[1].command, static_cast<UINT>(HELP_QUIT));
    EXPECT_EQ(calls[1].key, "");
}

TEST_F(WindowsTest, ShowingActivatesUnlessAskedNotTo) {
    struct Case {
        int cmd;
        bool activates;
    };
    const Case cases[] = {
        {SW_SHOW, true}, {SW_SHOWNORMAL, true}, {SW_SHOWNA, false}, {SW_SHOWNOACTIVATE, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE("cmd " + std::to_string(k.cmd));
        HWND first = TopLevel("first");
        // Created hidden so that it does not take the activation from the first window; only the
        // ShowWindow call below may do that. Both windows are destroyed at the end of each round
        // so that the next one starts the same way.
        HWND w = TopLevel("w", nullptr, WS_CAPTION);
        ASSERT_EQ(driver.Active(), first);
        EXPECT_FALSE(ShowWindow(w, k.cmd)) << "it was hidden";
        EXPECT_TRUE(driver.Visible(w));
        EXPECT_EQ(driver.Active() == w, k.activates);
        EXPECT_TRUE(ShowWindow(w, SW_HIDE)) << "it was visible";
        DestroyWindow(w);
        DestroyWindow(first);
    }
}

TEST_F(WindowsTest, DestroyingOrHidingTheActiveWindowActivatesItsOwner) {
    HWND owner = TopLevel("owner");
    HWND owned = TopLevel("owned", owner);
    EXPECT_EQ(driver.Active(), owned);
    ShowWindow(owned, SW_HIDE);
    EXPECT_EQ(driver.Active(), owner);
    ShowWindow(owned, SW_SHOW);
    EXPECT_EQ(driver.Active(), owned);
    DestroyWindow(owned);
    EXPECT_EQ(driver.Active(), owner);
}

TEST_F(WindowsTest, ClickingAnInactiveWindowActivatesIt) {
    HWND a = TopLevel("a");
    // Placed at x = 300, clear of the first window, which ends at 110, so the two do not overlap
    // at the clicked point.
    HWND b = TopLevel("b", nullptr, WS_CAPTION | WS_VISIBLE, RECT{300, 20, 400, 80});
    ASSERT_EQ(driver.Active(), b);
    driver.ClickAt(a, 5, 5);
    EXPECT_EQ(driver.Active(), a);
    EXPECT_EQ(driver.TopLevels().front(), a) << "and brings it to the front";
    // A disabled window hands the activation to the enabled window it owns.
    HWND box = TopLevel("box", a, WS_CAPTION | WS_VISIBLE, RECT{50, 50, 90, 90});
    EnableWindow(a, FALSE);
    // Moves the activation away first. The box became active when it was created, so without this
    // step the last check would pass even if nothing were handed over.
    driver.Activate(b, true);
    EXPECT_EQ(driver.Active(), b);
    driver.Activate(a, true);
    EXPECT_EQ(driver.Active(), box);
}

TEST_F(WindowsTest, HiddenChildrenTakeNoClicksAndAreNotDrawn) {
    HWND w = TopLevel("w");
    HWND under = Child(w, 1, RECT{0, 0, 40, 40});
    // Both children cover the same rectangle, so only their stacking decides which one gets the
    // click.
    HWND over = Child(w, 2, RECT{0, 0, 40, 40});
    Log().clear();
    driver.ClickAt(w, 5, 5);
    ASSERT_FALSE(Of(WM_LBUTTONDOWN).empty());
    EXPECT_EQ(Of(WM_LBUTTONDOWN)[0].hwnd, over) << "the later child lies on top";
    ShowWindow(over, SW_HIDE);
    Log().clear();
    driver.ClickAt(w, 5, 5);
    ASSERT_FALSE(Of(WM_LBUTTONDOWN).empty());
    EXPECT_EQ(Of(WM_LBUTTONDOWN)[0].hwnd, under);
}

TEST_F(WindowsTest, AltF4ClosesTheTopLevelWindow) {
    HWND w = TopLevel("w");
    HWND c = Child(w, 1);
    SetFocus(c);
    // The key goes to the focused child, yet the window that closes is the top-level one above it.
    driver.Key(VK_F4, lx::kModAlt);
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(WindowsTest, AFreshDriverStartsFromNothing) {
    TopLevel("left over");
    driver.SetClipboard("x");
    // Built while the fixture's driver still exists, so it is the construction of a driver that
    // resets windows, classes and clipboard, not the end of the previous one.
    lx::test::Driver fresh("/tmp/lexaro-test/LEXARO.EXE", "/tmp/lexaro-test");
    EXPECT_TRUE(fresh.TopLevels().empty());
    EXPECT_FALSE(fresh.HasClipboardText());
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "LXTEST";
    EXPECT_TRUE(RegisterClass(&wc)) << "classes are forgotten";
    EXPECT_EQ(fresh.FindTopLevel("left over"), nullptr);
}

}  // namespace

namespace {

TEST(ProgramThread, TakesTurnsWithTheTestAndEndsWithTheDriver) {
    // Static, so the program's function can use them without a capture, and reset by hand in case
    // the test runs again in the same process.
    static int loops = 0;
    static int quitCode = -1;
    loops = 0;
    quitCode = -1;
    {
        lx::test::Driver driver("/tmp/lexaro-test/LEXARO.EXE", "/tmp/lexaro-test");
        // Start returns when the program first waits in GetMessage, so its window already exists
        // on the next line. After that, each input lets the program run until it waits again.
        driver.Start([] {
            WNDCLASS wc{};
            wc.lpfnWndProc = DefWindowProc;
            wc.lpszClassName = "LXLOOP";
            RegisterClass(&wc);
            CreateWindow("LXLOOP", "loop", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 10, 10,
                         nullptr, nullptr, nullptr, nullptr);
            MSG msg;
            while (GetMessage(&msg, nullptr, 0, 0)) {
                ++loops;
                DispatchMessage(&msg);
            }
            // Reached only when the loop has ended through WM_QUIT; a value still at -1 would mean
            // it never did. It is checked after the block because the driver's destructor sends
            // that quit.
            quitCode = static_cast<int>(msg.wParam);
            return 4;
        });
        ASSERT_TRUE(driver.Running());
        HWND w = driver.FindTopLevel("loop");
        ASSERT_NE(w, nullptr) << "the program ran up to its first wait";
        EXPECT_EQ(loops, 0);
        driver.Type("ab");
        EXPECT_EQ(loops, 2) << "each input ran until the program was idle again";
        EXPECT_TRUE(driver.Running());
    }
    EXPECT_EQ(quitCode, 0) << "the driver ended the program with a quit";
}

TEST(ProgramThread, ExitCodeOnceTheProgramEnds) {
    lx::test::Driver driver("/tmp/lexaro-test/LEXARO.EXE", "/tmp/lexaro-test");
    driver.Start([] {
        // The quit is already pending when the loop begins, so the first GetMessage returns 0 and
        // the program has ended by the time Start returns.
        PostQuitMessage(9);
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0)) {
        }
        return static_cast<int>(msg.wParam);
    });
    EXPECT_FALSE(driver.Running());
    EXPECT_EQ(driver.ExitCode(), 9);
    driver.RunUntilIdle();  // nothing left to run
}

}  // namespace

namespace {

LRESULT SaysWhenDestroyed(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) {
        // Written to stderr because that is the stream EXPECT_EXIT compares with its pattern.
        std::fputs("destroyed at exit\n", stderr);
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void LeaveAWindowAndExit() {
    // Kept reachable but never deleted, like a tool that never tidies up.
    static lx::test::Driver* driver =
        new lx::test::Driver("/tmp/lexaro-test/LEXARO.EXE", "/tmp/lexaro-test");
    (void)driver;
    WNDCLASS wc{};
    wc.lpfnWndProc = SaysWhenDestroyed;
    wc.lpszClassName = "LXEXIT";
    RegisterClass(&wc);
    CreateWindow("LXEXIT", "left", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                 nullptr, nullptr, nullptr);
    // Exit runs the handlers registered for process end but deletes no heap objects, so the
    // driver's destructor does not run. The window has to be destroyed by work done at exit.
    std::exit(0);
}

TEST(ProcessExit, WindowsLeftAtExitAreDestroyed) {
    // In this style the child process runs the test binary afresh up to the statement, instead of
    // continuing from a fork of a process that may have had several threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(LeaveAWindowAndExit(), ::testing::ExitedWithCode(0), "destroyed at exit");
}

}  // namespace
