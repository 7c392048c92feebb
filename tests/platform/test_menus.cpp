// Pop-up menus tracked on the program thread: keyboard and mouse choices, and what the window
// receives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/headless/testdriver.h"
#include "platform/winapi.h"

namespace {

// Opens a pop-up menu inside a program function run by a test driver, acts on it with keys and
// mouse, and checks which command reaches the owner window. TrackOnce builds the menu and stays in
// TrackPopupMenu while the test acts. It then drains the message queue so that MenuOwnerProc
// records the choice, and returns the last recorded id, which the test reads as the driver's exit
// code. The record is one static object shared by the tests that use it, so it must be reset
// before a run whose result depends on it.
struct Received {
    std::vector<WPARAM> commands;
    std::vector<LPARAM> lParams;
};

// The record outlives a driver, so a run that starts without a reset sees the previous choice. In
// the table of choices, "dismissed" follows a case that chose 507 and would report 507 instead of
// 0.
Received& Got() {
    static Received r;
    return r;
}

// Both vectors grow together, so the same index in each belongs to the same command.
LRESULT MenuOwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        Got().commands.push_back(wParam);
        Got().lParams.push_back(lParam);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The help menu's shape: three or four items, a separator, one more; the third one greyed
// here. With bSharedLetter the fourth item is there and shares the last one's access letter.
int TrackOnce(bool grayThird, bool bSharedLetter = false) {
    WNDCLASS wc{};
    wc.lpfnWndProc = MenuOwnerProc;
    wc.lpszClassName = "LXMENUOWNER";
    RegisterClass(&wc);
    HWND w = CreateWindow("LXMENUOWNER", "owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 30, 200,
                          100, nullptr, nullptr, nullptr, nullptr);
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, 501, "&Aurkibidea");
    AppendMenu(m, MF_STRING, 502, "&Sarrera");
    // MF_STRING is zero, so MF_GRAYED alone still adds a text item.
    AppendMenu(m, grayThird ? MF_GRAYED : MF_STRING, 503, "A&ginduak");
    if (bSharedLetter) {
        AppendMenu(m, MF_STRING, 506, "&Laguntza sistema");
    }
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_STRING, 507, "&Lexaro");
    // Does not return until the menu closes; the test's keys and clicks happen during this call.
    // Its result is ignored, because what counts is the command the window receives.
    TrackPopupMenu(m, TPM_LEFTALIGN | TPM_LEFTBUTTON, 140, 80, 0, w, nullptr);
    MSG msg;
    // A command still waiting in the queue reaches MenuOwnerProc here. Without this loop the
    // function could return 0 although an item was chosen.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessage(&msg);
    }
    DestroyMenu(m);
    // 0 stands for "nothing chosen", which works because no selectable item has the id 0.
    return Got().commands.empty() ? 0 : static_cast<int>(Got().commands.back());
}

TEST(PopupMenu, ShowsItsItemsAtTheAskedPlaceAsATopmostPopup) {
    Got() = Received{};
    lx::test::Driver driver("/tmp/lexaro-test/LEXARO.EXE", "/tmp/lexaro-test");
    driver.Start([] { return TrackOnce(false); });
    ASSERT_TRUE(driver.MenuOpen());
    EXPECT_EQ(driver.MenuItems(),
              (std::vector<std::string>{"&Aurkibidea", "&Sarrera", "A&ginduak", "", "&Lexaro"}));
    // The place is in screen coordinates: the owner sits at 40,30, and the menu must not be
    // shifted by that to 180,110.
    EXPECT_EQ(driver.MenuPosition().x, 140);
    EXPECT_EQ(driver.MenuPosition().y, 80);
    HWND menu = driver.TopLevels().front();
    EXPECT_TRUE(driver.Topmost(menu));
    EXPECT_EQ(driver.Rect(menu).left, 140);
    EXPECT_EQ(driver.Rect(menu).top, 80);
    EXPECT_TRUE(driver.Visible(menu));
    std::vector<std::string> texts;
    // The separator is an item with empty text in MenuItems but draws no text, so five items give
    // four texts.
    for (const lx::DrawCommand& c : driver.Drawing(menu)) {
        if (c.kind == lx::DrawKind::Text) {
            texts.push_back(c.text);
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"&Aurkibidea", "&Sarrera", "A&ginduak", "&Lexaro"}));
    driver.ChooseMenuItem(0);
    EXPECT_FALSE(driver.MenuOpen());
    EXPECT_FALSE(IsWindow(menu));
    EXPECT_FALSE(driver.Running());
}

TEST(PopupMenu, ChoicesByMouseAndKeyboard) {
    struct Case {
        const char* what;
        bool grayThird;
        std::function<void(lx::test::Driver&)> act;
        int expected;
    };
    // Each row gets its own driver and an empty record. Its action must leave the menu closed and
    // the program ended; expected is the id that reached the window, or 0 for none.
    const std::vector<Case> cases = {
        {"mouse on the second", false, [](lx::test::Driver& d) { d.ChooseMenuItem(502); }, 502},
        {"mouse on the last", false, [](lx::test::Driver& d) { d.ChooseMenuItem(507); }, 507},
        {"dismissed", false, [](lx::test::Driver& d) { d.ChooseMenuItem(0); }, 0},
        {"Down Down Enter", false,
         [](lx::test::Driver& d) {
             // No item is highlighted at first, so the first Down lands on 501 and the second on
             // 502.
             d.Key(VK_DOWN);
             d.Key(VK_DOWN);
             d.Key(VK_RETURN);
         },
         502},
        {"Up wraps to the last", false,
         [](lx::test::Driver& d) {
             d.Key(VK_UP);
             d.Key(VK_RETURN);
         },
         507},
        {"Down passes over the separator", false,
         [](lx::test::Driver& d) {
             // The stops are 501, 502, 503 and 507. If the separator counted as a stop, the fourth
             // Down would end there and Enter would not give 507.
             for (int i = 0; i < 4; ++i) {
                 d.Key(VK_DOWN);
             }
             d.Key(VK_RETURN);
         },
         507},
        {"Down passes over a greyed item", true,
         [](lx::test::Driver& d) {
             // With 503 greyed the stops are 501, 502 and 507: the third Down skips both the
             // greyed item and the separator.
             for (int i = 0; i < 3; ++i) {
                 d.Key(VK_DOWN);
             }
             d.Key(VK_RETURN);
         },
         507},
        {"access letter", false, [](lx::test::Driver& d) { d.Type("g"); }, 503},
        {"access letter in capitals", false, [](lx::test::Driver& d) { d.Type("S"); }, 502},
        {"Escape", false, [](lx::test::Driver& d) { d.Key(VK_ESCAPE); }, 0},
        {"Enter with nothing highlighted, then Escape", false,
         [](lx::test::Driver& d) {
             d.Key(VK_RETURN);
             d.Key(VK_ESCAPE);
         },
         0},
        {"a greyed item cannot be chosen", true,
         [](lx::test::Driver& d) {
             // Neither the click nor the letter may send 503. Escape then makes sure the menu is
             // closed, as the checks shared by the rows expect.
             d.ChooseMenuItem(503);
             d.Type("g");
             d.Key(VK_ESCAPE);
         },
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Got() = Received{};
        lx::test::Driver driver("/tmp/lexaro-test/LEXARO.EXE", "/tmp/lexaro-test");
        bool gray = k.grayThird;
        driver.Start([gray] { return TrackOnce(gray); });
        ASSERT_TRUE(driver.MenuOpen());
        k.act(driver);
        EXPECT_FALSE(driver.MenuOpen());
        EXPECT_FALSE(driver.Running());
        EXPECT_EQ(driver.ExitCode(), k.expected);
        // TrackOnce returns only the last command, so a choice delivered twice would go unnoticed
        // without this check.
        EXPECT_LE(Got().commands.size(), 1u);
        // WM_COMMAND carries a control's window handle in lParam, and zero when it comes from a
        // menu. A dismissed menu records nothing to look at.
        if (!Got().lParams.empty()) {
            EXPECT_EQ(Got().lParams[0], 0) << "a menu command";
        }
    }
}

// The text of the highlighted item as the menu draws it; "" when none is.
std::string Highlighted(lx::test::Driver& driver) {
    // The highlight is recognised by its text colour alone. The menu must be open, since it is
    // taken to be the first top-level window.
    for (const lx::DrawCommand& c : driver.Drawing(driver.TopLevels().front())) {
        if (c.kind == lx::DrawKind::Text && c.color == lx::kColorSelectionText) {
            return c.text;
        }
    }
    return "";
}

TEST(PopupMenu, AnAccessLetterSharedByItemsMovesTheHighlightRoundThem) {
    struct Step {
        WPARAM key;               // a letter typed, or a key pressed
        const char* highlighted;  // after it, with the menu still open
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;  // then Enter
        int expected;
    };
    // The letter L belongs to 506 and 507, and the search goes on from the current highlight. Up
    // first highlights 507, so L wraps round to 506; Down first highlights 501, so L moves forward
    // to 506.
    const std::vector<Case> cases = {
        {"L, L, L goes round",
         {{'l', "&Laguntza sistema"}, {'L', "&Lexaro"}, {'l', "&Laguntza sistema"}},
         506},
        {"L, L", {{'L', "&Laguntza sistema"}, {'L', "&Lexaro"}}, 507},
        {"from a highlight past the first", {{VK_UP, "&Lexaro"}, {'l', "&Laguntza sistema"}}, 506},
        {"from a highlight before them",
         {{VK_DOWN, "&Aurkibidea"}, {'l', "&Laguntza sistema"}},
         506},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Got() = Received{};
        lx::test::Driver driver("/tmp/lexaro-test/LEXARO.EXE", "/tmp/lexaro-test");
        driver.Start([] { return TrackOnce(false, true); });
        ASSERT_TRUE(driver.MenuOpen());
        for (const Step& step : k.steps) {
            // VK_UP and VK_DOWN have the same codes as the characters '&' and '(', so a step
            // cannot type those two.
            if (step.key == VK_UP || step.key == VK_DOWN) {
                driver.Key(step.key);
            } else {
                driver.Type(std::string(1, static_cast<char>(step.key)));
            }
            ASSERT_TRUE(driver.MenuOpen());
            EXPECT_EQ(Highlighted(driver), step.highlighted);
        }
        EXPECT_TRUE(Got().commands.empty());
        driver.Key(VK_RETURN);
        EXPECT_FALSE(driver.MenuOpen());
        EXPECT_EQ(driver.ExitCode(), k.expected);
    }
    // A letter no other item shares still chooses at once, in the same menu.
    Got() = Received{};
    lx::test::Driver driver("/tmp/lexaro-test/LEXARO.EXE", "/tmp/lexaro-test");
    driver.Start([] { return TrackOnce(false, true); });
    driver.Type("s");
    EXPECT_FALSE(driver.MenuOpen());
    EXPECT_EQ(driver.ExitCode(), 502);
}

TEST(PopupMenu, AClickOutsideDismissesIt) {
    Got() = Received{};
    lx::test::Driver driver("/tmp/lexaro-test/LEXARO.EXE", "/tmp/lexaro-test");
    driver.Start([] { return TrackOnce(false); });
    ASSERT_TRUE(driver.MenuOpen());
    HWND owner = driver.FindTopLevel("owner");
    ASSERT_NE(owner, nullptr);
    // The owner's left edge is at 40 and the menu's at 140, so a point 5 in from the owner's
    // corner misses the menu.
    driver.ClickAt(owner, 5, 5);
    EXPECT_FALSE(driver.MenuOpen());
    EXPECT_EQ(driver.ExitCode(), 0);
}

TEST(PopupMenu, TakesTheMouseAndLeavesNoCaptureBehind) {
    Got() = Received{};
    lx::test::Driver driver("/tmp/lexaro-test/LEXARO.EXE", "/tmp/lexaro-test");
    driver.Start([] {
        WNDCLASS wc{};
        wc.lpfnWndProc = MenuOwnerProc;
        wc.lpszClassName = "LXMENUOWNER";
        RegisterClass(&wc);
        HWND w = CreateWindow("LXMENUOWNER", "owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 30,
                              200, 100, nullptr, nullptr, nullptr, nullptr);
        SetCapture(w);  // as a button does while it is pressed
        HMENU m = CreatePopupMenu();
        AppendMenu(m, MF_STRING, 1, "&One");
        TrackPopupMenu(m, 0, 0, 0, 0, w, nullptr);
        // GetCapture answers for the calling thread, so it is asked here and the answer leaves as
        // the exit code. The 1 means "no capture" and is not the id of the chosen item.
        return GetCapture() == nullptr ? 1 : 0;
    });
    ASSERT_TRUE(driver.MenuOpen());
    driver.ChooseMenuItem(1);
    EXPECT_EQ(driver.ExitCode(), 1);
}

TEST(PopupMenu, BuildingChecksItsHandles) {
    // The driver is never started, so the menu calls below run on the test's own thread.
    lx::test::Driver driver("/tmp/lexaro-test/LEXARO.EXE", "/tmp/lexaro-test");
    HMENU m = CreatePopupMenu();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(AppendMenu(m, MF_STRING, 1, "x"));
    EXPECT_TRUE(DestroyMenu(m));
    // No other menu is created after the first DestroyMenu, so the old handle cannot name a newer
    // one. From here on each call must refuse it, and TrackPopupMenu must return at once instead
    // of waiting for input.
    EXPECT_FALSE(DestroyMenu(m));
    EXPECT_FALSE(AppendMenu(m, MF_STRING, 1, "x"));
    EXPECT_FALSE(TrackPopupMenu(m, 0, 0, 0, 0, nullptr, nullptr));
}

}  // namespace
