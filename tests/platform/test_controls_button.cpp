// Buttons and statics: presses, the check box, the default look, and what they draw.
#include "tests/platform/test_controls_support.h"

namespace lxtest {
namespace {

constexpr int kButtonId = 809;
constexpr int kCheckId = 102;

class ButtonTest : public ControlsTest {
  protected:
    HWND MakeButton(DWORD style = BS_PUSHBUTTON, const char* szText = "&Laguntza") {
        return Make("BUTTON", style | WS_TABSTOP, 20, 20, 90, 24, kButtonId, szText);
    }
    HWND MakeCheck() {
        return Make("BUTTON", DWORD{BS_AUTOCHECKBOX} | WS_TABSTOP, 20, 60, 100, 20, kCheckId,
                    "&Beti gainean");
    }
    bool HasBevel(unsigned style) {
        for (const lx::DrawCommand& c : CommandsOf(lx::DrawKind::Bevel)) {
            if (c.flags == style) {
                return true;
            }
        }
        return false;
    }
};

// ---------------------------------------------------------------------------------------------
// Check box
// ---------------------------------------------------------------------------------------------
TEST_F(ButtonTest, AutoCheckBoxTogglesOnEveryPress) {
    enum class Act { Click, Space, Message, SetCheck, ClearCheck };
    struct Case {
        const char* szName;
        Act act;
        bool bChecked;  // after the action, starting unchecked
        int nClicked;   // BN_CLICKED notifications
    };
    const Case kCases[] = {
        {"mouse click", Act::Click, true, 1},
        {"space", Act::Space, true, 1},
        {"BM_CLICK", Act::Message, true, 1},
        {"BM_SETCHECK", Act::SetCheck, true, 0},
        {"BM_SETCHECK unchecked", Act::ClearCheck, false, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.szName);
        HWND h = MakeCheck();
        SetFocus(h);
        ClearNotes();
        switch (c.act) {
            case Act::Click:
                driver.Click(h);
                break;
            case Act::Space:
                driver.Key(VK_SPACE);
                break;
            case Act::Message:
                SendMessage(h, BM_CLICK, 0, 0);
                break;
            case Act::SetCheck:
                SendMessage(h, BM_SETCHECK, BST_CHECKED, 0);
                break;
            case Act::ClearCheck:
                SendMessage(h, BM_SETCHECK, BST_UNCHECKED, 0);
                break;
        }
        EXPECT_EQ(driver.Checked(h), c.bChecked);
        EXPECT_EQ(CountNotes(kCheckId, BN_CLICKED), c.nClicked);
        DestroyWindow(h);
    }
}

TEST_F(ButtonTest, SecondPressUnchecksAndTheTickIsDrawn) {
    HWND h = MakeCheck();
    driver.Click(h);
    EXPECT_EQ(SendMessage(h, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
    EXPECT_EQ(CommandsOf(lx::DrawKind::CheckMark).size(), 1u);
    driver.Click(h);
    EXPECT_EQ(SendMessage(h, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
    EXPECT_TRUE(CommandsOf(lx::DrawKind::CheckMark).empty());
    EXPECT_EQ(CountNotes(kCheckId, BN_CLICKED), 2);
}

TEST_F(ButtonTest, PushButtonHasNoCheck) {
    HWND h = MakeButton();
    SendMessage(h, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessage(h, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
}

// ---------------------------------------------------------------------------------------------
// Presses
// ---------------------------------------------------------------------------------------------
TEST_F(ButtonTest, PressIsDownAndUpOverTheButton) {
    HWND h = MakeButton();
    driver.Click(h);
    EXPECT_EQ(CountNotes(kButtonId, BN_CLICKED), 1);
    EXPECT_EQ(driver.Focus(), h) << "a click gives the focus";
    EXPECT_EQ(notes.back().hwnd, h);

    // Dragged off before the button comes up: no press.
    ClearNotes();
    Mouse(h, 10, 10, lx::MouseAction::Down);
    EXPECT_TRUE(HasBevel(lx::kBevelPressed)) << "pressed while the button is down";
    Mouse(h, 200, 200, lx::MouseAction::Move);
    EXPECT_FALSE(HasBevel(lx::kBevelPressed)) << "raised again once off the button";
    Mouse(h, 200, 200, lx::MouseAction::Up);
    EXPECT_EQ(CountNotes(kButtonId, BN_CLICKED), 0);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ButtonTest, SpacePressesOnRelease) {
    HWND h = MakeButton();
    SetFocus(h);
    lx::InputKey(VK_SPACE, true, 0);
    driver.RunUntilIdle();
    EXPECT_EQ(CountNotes(kButtonId, BN_CLICKED), 0);
    EXPECT_EQ(SendMessage(h, BM_GETSTATE, 0, 0) & 0x0004, 0x0004) << "shown pushed";
    lx::InputKey(VK_SPACE, false, 0);
    driver.RunUntilIdle();
    EXPECT_EQ(CountNotes(kButtonId, BN_CLICKED), 1);
    EXPECT_EQ(SendMessage(h, BM_GETSTATE, 0, 0) & 0x0004, 0);
}

TEST_F(ButtonTest, HiddenOrDisabledButtonsTakeNoInput) {
    struct Case {
        const char* szName;
        bool bHidden;
        bool bDisabled;
    };
    const Case kCases[] = {
        {"hidden", true, false}, {"disabled", false, true}, {"both", true, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.szName);
        HWND h = MakeButton();
        SetFocus(h);
        if (c.bHidden) {
            ShowWindow(h, SW_HIDE);
        }
        if (c.bDisabled) {
            EnableWindow(h, FALSE);
        }
        ClearNotes();
        driver.ClickAt(hHost, 30, 30);  // where the button is
        SendMessage(h, WM_KEYDOWN, VK_SPACE, 0);
        SendMessage(h, WM_KEYUP, VK_SPACE, 0);
        SendMessage(h, WM_LBUTTONDOWN, 1, MAKELONG(5, 5));
        SendMessage(h, WM_LBUTTONUP, 0, MAKELONG(5, 5));
        EXPECT_EQ(CountNotes(kButtonId, BN_CLICKED), 0);
        DestroyWindow(h);
    }
}

TEST_F(ButtonTest, ClickMessageOnADisabledButtonDoesNothing) {
    HWND h = MakeButton();
    EnableWindow(h, FALSE);
    SendMessage(h, BM_CLICK, 0, 0);
    EXPECT_EQ(CountNotes(kButtonId, BN_CLICKED), 0);
    EnableWindow(h, TRUE);
    SendMessage(h, BM_CLICK, 0, 0);
    EXPECT_EQ(CountNotes(kButtonId, BN_CLICKED), 1);
}

TEST_F(ButtonTest, DialogCodesFollowTheStyle) {
    struct Case {
        DWORD style;
        LRESULT code;
    };
    const Case kCases[] = {
        {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
        {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
        {BS_AUTOCHECKBOX, DLGC_BUTTON},
    };
    for (const Case& c : kCases) {
        HWND h = MakeButton(c.style);
        EXPECT_EQ(SendMessage(h, WM_GETDLGCODE, 0, 0), c.code) << "style " << c.style;
        DestroyWindow(h);
    }
    // BM_SETSTYLE switches a push button between the two looks.
    HWND h = MakeButton(BS_PUSHBUTTON);
    SendMessage(h, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(SendMessage(h, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLong(h, GWL_STYLE) & BS_TYPEMASK, static_cast<LONG_PTR>(BS_DEFPUSHBUTTON));
    SendMessage(h, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    EXPECT_EQ(SendMessage(h, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    EXPECT_NE(GetWindowLong(h, GWL_STYLE) & WS_VISIBLE, 0) << "other style bits stay";
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------
TEST_F(ButtonTest, LabelCarriesItsAccessKeyAndGreysWhenDisabled) {
    HWND h = MakeButton();
    auto t = TextCommands("&Laguntza");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NE(t[0].flags & lx::kTextPrefix, 0u);
    EXPECT_NE(t[0].flags & lx::kTextCenter, 0u);
    EXPECT_EQ(t[0].color, lx::kColorText);
    EnableWindow(h, FALSE);
    driver.RunUntilIdle();
    t = TextCommands("&Laguntza");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].color, lx::kColorGrayText);
}

TEST_F(ButtonTest, DefaultButtonHasADarkFrame) {
    auto DarkFrames = [this] {
        int n = 0;
        for (const lx::DrawCommand& c : CommandsOf(lx::DrawKind::Frame)) {
            n += c.color == lx::kColorDarkShadow ? 1 : 0;
        }
        return n;
    };
    HWND h = MakeButton(BS_DEFPUSHBUTTON, "Bai");
    EXPECT_EQ(DarkFrames(), 1);
    SendMessage(h, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    EXPECT_EQ(DarkFrames(), 0);
}

TEST_F(ButtonTest, FocusRectangleOnlyWithTheFocus) {
    HWND h = MakeButton();
    SetFocus(hHost);
    driver.RunUntilIdle();
    EXPECT_TRUE(CommandsOf(lx::DrawKind::FocusRect).empty());
    SetFocus(h);
    driver.RunUntilIdle();
    EXPECT_EQ(CommandsOf(lx::DrawKind::FocusRect).size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Statics
// ---------------------------------------------------------------------------------------------
TEST_F(ButtonTest, StaticTextAlignsAndKeepsThePrefix) {
    struct Case {
        DWORD style;
        unsigned align;
    };
    const Case kCases[] = {
        {SS_LEFT, lx::kTextLeft}, {SS_CENTER, lx::kTextCenter}, {SS_RIGHT, lx::kTextRight}};
    for (const Case& c : kCases) {
        SCOPED_TRACE("style " + std::to_string(c.style));
        HWND h = Make("STATIC", c.style, 10, 10, 200, 20, 901, "&Ingelesa");
        auto t = TextCommands("&Ingelesa");
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0].flags & (lx::kTextCenter | lx::kTextRight), c.align);
        EXPECT_NE(t[0].flags & lx::kTextPrefix, 0u);
        DestroyWindow(h);
    }
}

TEST_F(ButtonTest, StaticTextFollowsSetTextAndWraps) {
    HWND h = Make("STATIC", SS_CENTER, 10, 10, 80, 60, 901, "");
    SetWindowText(h, "Ingelesa");
    EXPECT_EQ(TextCommands("Ingelesa").size(), 1u);
    EXPECT_EQ(TextOf(h), "Ingelesa");
    // Too wide for one line: broken at the space into two lines, one below the other.
    int nChar = lx::CurrentBackend().MeasureText(lx::WindowFont(h), "w", 1).cx;
    std::string first(static_cast<std::size_t>(60 / nChar), 'a');
    std::string second(static_cast<std::size_t>(40 / nChar), 'b');
    SetWindowText(h, (first + " " + second).c_str());
    auto a = TextCommands(first);
    auto b = TextCommands(second);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_GT(b[0].rc.top, a[0].rc.top);
}

TEST_F(ButtonTest, IconStaticDrawsTheNamedIconAtItsOwnSize) {
    HWND h = Make("STATIC", SS_ICON, 30, 40, 27, 32, -1, "ICON_2");
    auto icons = CommandsOf(lx::DrawKind::Icon);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].text, "ICON_2");
    RECT rc{0, 0, 0, 0};
    GetWindowRect(h, &rc);
    EXPECT_EQ(rc.right - rc.left, lx::kIconSize);
    EXPECT_EQ(rc.bottom - rc.top, lx::kIconSize);
    EXPECT_EQ(SendMessage(h, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    HICON hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    EXPECT_EQ(SendMessage(h, STM_SETICON, reinterpret_cast<WPARAM>(hIcon), 0), 0);
    EXPECT_EQ(SendMessage(h, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(hIcon));
}

}  // namespace
}  // namespace lxtest
