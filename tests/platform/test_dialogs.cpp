// The dialog manager with the real controls: "LXMAIN" and "LXABOUT" built from the program's
// templates, the dialog keyboard, modal dialogs and message boxes through the driver.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/testdriver.h"
#include "platform/resource/instance.h"
#include "platform/winapi.h"
#include "platform/window/window_internal.h"
#include "resources/resource.h"

namespace {

struct Command {
    int id;
    HWND hwnd;
    WORD code;
};

std::vector<Command>& Commands() {
    static std::vector<Command> commands;
    return commands;
}

BOOL RecordingDlgProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Presses only: the controls' focus and change notifications are not what these tests
    // look at.
    if (msg == WM_COMMAND && HIWORD(static_cast<std::uintptr_t>(lParam)) == BN_CLICKED) {
        auto lp = static_cast<std::uintptr_t>(lParam);
        Commands().push_back(
            Command{static_cast<int>(wParam), WordToHandle(LOWORD(lp)), HIWORD(lp)});
        return TRUE;
    }
    return FALSE;
}

std::vector<int> CommandIds() {
    std::vector<int> ids;
    for (const Command& c : Commands()) {
        ids.push_back(c.id);
    }
    return ids;
}

class MainDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Commands().clear();
        dlg = CreateDialog(driver.Instance(), "LXMAIN", nullptr, RecordingDlgProc);
        ASSERT_NE(dlg, nullptr);
    }

    HWND Item(int id) const { return GetDlgItem(dlg, id); }
    int FocusId() const { return GetDlgCtrlID(driver.Focus()); }

    lx::test::Driver driver{"/tmp/lexaro-test/LEXARO.EXE", "/tmp/lexaro-test"};
    HWND dlg = nullptr;
};

TEST_F(MainDialogTest, EveryControlSitsAtItsTemplatePlace) {
    const lx::res::Dialog* tmpl = lx::FindDialogTemplate(driver.Instance(), "LXMAIN");
    ASSERT_NE(tmpl, nullptr);
    // The dialog font averages 6 x 13 pixels: x = du * 6 / 4, y = du * 13 / 8.
    RECT drc = driver.Rect(dlg);
    EXPECT_EQ(drc.right - drc.left, 244 * 6 / 4);
    EXPECT_EQ(drc.bottom - drc.top, 144 * 13 / 8);
    EXPECT_EQ(driver.Text(dlg), "Lexaro");
    ASSERT_EQ(tmpl->itemCount, 16u);
    for (std::size_t i = 0; i < tmpl->itemCount; ++i) {
        const lx::res::DialogItem& it = tmpl->items[i];
        HWND c = Item(it.id);
        ASSERT_NE(c, nullptr) << "control " << it.id;
        RECT rc = driver.Rect(c);
        EXPECT_EQ(rc.left - drc.left, it.x * 6 / 4) << "control " << it.id;
        EXPECT_EQ(rc.top - drc.top, it.y * 13 / 8) << "control " << it.id;
        // The combo box keeps only its field's height and an icon takes its own size.
        bool ownSize =
            std::strcmp(it.className, "COMBOBOX") == 0 ||
            (std::strcmp(it.className, "STATIC") == 0 && (it.style & SS_TYPEMASK) == SS_ICON);
        if (!ownSize) {
            EXPECT_EQ(rc.right - rc.left, it.cx * 6 / 4) << "control " << it.id;
            EXPECT_EQ(rc.bottom - rc.top, it.cy * 13 / 8) << "control " << it.id;
        }
        EXPECT_EQ(driver.Visible(c), (it.style & WS_VISIBLE) != 0) << "control " << it.id;
        EXPECT_EQ(driver.Enabled(c), (it.style & WS_DISABLED) == 0) << "control " << it.id;
        EXPECT_EQ(lx::WindowFont(c), lx::FontId::Dialog) << "control " << it.id;
        EXPECT_EQ(SendMessage(c, WM_GETFONT, 0, 0), static_cast<LRESULT>(lx::FontId::Dialog))
            << "control " << it.id;
    }
    EXPECT_EQ(driver.Text(Item(IDC_HELPBUTTON)), "&Laguntza");
    EXPECT_EQ(driver.Text(Item(IDC_ALWAYSONTOP)), "&Beti gainean");
}

TEST_F(MainDialogTest, MapDialogRectUsesTheDialogFont) {
    RECT rc{8, 6, 76, 48};
    ASSERT_TRUE(MapDialogRect(dlg, &rc));
    EXPECT_EQ(rc.left, 12);
    EXPECT_EQ(rc.top, 9);
    EXPECT_EQ(rc.right, 114);
    EXPECT_EQ(rc.bottom, 78);
}

TEST_F(MainDialogTest, TabVisitsTheTabStopsInTemplateOrder) {
    // Hidden dictionary buttons and the disabled "Bai" are passed over.
    ASSERT_EQ(FocusId(), IDC_LANGUAGE) << "the first tab stop has the focus at start";
    const std::vector<int> forward{IDC_SEARCHTEXT, IDC_HEADWORDS,  IDC_TRANSLATIONS, IDC_RESULTTEXT,
                                   IDCANCEL,       IDC_HELPBUTTON, IDC_ALWAYSONTOP,  IDC_LANGUAGE};
    for (int id : forward) {
        driver.Key(VK_TAB);
        EXPECT_EQ(FocusId(), id) << "Tab towards " << id;
    }
    for (auto it = forward.rbegin() + 1; it != forward.rend(); ++it) {
        driver.Key(VK_TAB, lx::kModShift);
        EXPECT_EQ(FocusId(), *it) << "Shift+Tab back to " << *it;
    }
    driver.Key(VK_TAB, lx::kModShift);
    EXPECT_EQ(FocusId(), IDC_LANGUAGE);

    ShowWindow(Item(IDC_DICTBUTTON1), SW_SHOW);
    EnableWindow(Item(IDOK), TRUE);
    SetFocus(Item(IDC_HEADWORDS));
    driver.Key(VK_TAB);
    EXPECT_EQ(FocusId(), IDC_DICTBUTTON1);
    SetFocus(Item(IDC_RESULTTEXT));
    driver.Key(VK_TAB);
    EXPECT_EQ(FocusId(), IDOK);
}

// The driver's in-process loop: every dialog's keys to the dialog manager, or only one
// dialog's, as the program's loop passes only its main dialog. Tab in a second dialog moves the
// focus only where that dialog's messages reach the dialog manager.
TEST_F(MainDialogTest, TheInProcessLoopRoutesEveryDialogOrOnlyTheOneNamed) {
    HWND other = CreateDialog(driver.Instance(), "LXMAIN", nullptr, RecordingDlgProc);
    ASSERT_NE(other, nullptr);
    struct Case {
        const char* what;
        lx::test::DialogRouting routing;
        HWND routed;
        bool tabMoves;
    };
    const Case cases[] = {
        {"every dialog", lx::test::DialogRouting::EveryDialog, nullptr, true},
        {"only the first dialog", lx::test::DialogRouting::OneDialog, dlg, false},
        {"only the second dialog", lx::test::DialogRouting::OneDialog, other, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        driver.SetDialogRouting(c.routing, c.routed);
        SetActiveWindow(other);
        SetFocus(GetDlgItem(other, IDC_LANGUAGE));
        driver.Key(VK_TAB);
        EXPECT_EQ(GetDlgCtrlID(driver.Focus()), c.tabMoves ? IDC_SEARCHTEXT : IDC_LANGUAGE);
        EXPECT_EQ(GetParent(driver.Focus()), other);
    }
    DestroyWindow(other);
}

TEST_F(MainDialogTest, TabIntoAnEditFieldSelectsItsText) {
    SetDlgItemText(dlg, IDC_SEARCHTEXT, "etxe");
    driver.Key(VK_TAB);
    ASSERT_EQ(FocusId(), IDC_SEARCHTEXT);
    driver.Type("x");
    EXPECT_EQ(driver.Text(Item(IDC_SEARCHTEXT)), "x");
}

TEST_F(MainDialogTest, EnterPressesTheDefaultButtonOnlyWhileItIsEnabled) {
    LRESULT def = SendMessage(dlg, DM_GETDEFID, 0, 0);
    EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(def)), IDOK);
    SetFocus(Item(IDC_RESULTTEXT));
    driver.Key(VK_RETURN);
    EXPECT_TRUE(Commands().empty()) << "a disabled Bai is not pressed";

    EnableWindow(Item(IDOK), TRUE);
    driver.Key(VK_RETURN);
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Commands()[0].id, IDOK);
    EXPECT_EQ(Commands()[0].hwnd, Item(IDOK));
    EXPECT_EQ(Commands()[0].code, BN_CLICKED);

    // A focused push button is the one Enter presses, and it looks the default meanwhile.
    Commands().clear();
    SetFocus(Item(IDCANCEL));
    EXPECT_EQ(GetWindowLong(Item(IDCANCEL), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLong(Item(IDOK), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    driver.Key(VK_RETURN);
    EXPECT_EQ(CommandIds(), std::vector<int>{IDCANCEL});
    SetFocus(Item(IDC_SEARCHTEXT));
    EXPECT_EQ(GetWindowLong(Item(IDOK), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
}

TEST_F(MainDialogTest, KeysTheDialogTakesAndThoseItLeavesToTheControls) {
    struct Case {
        const char* what;
        int focus;
        WPARAM vk;
        unsigned mods;
        std::vector<int> commands;
        int focusAfter;
        bool checkedAfter;
    };
    const std::vector<Case> cases = {
        {"Escape is Cancel", IDC_SEARCHTEXT, VK_ESCAPE, 0, {IDCANCEL}, IDC_SEARCHTEXT, false},
        {"Alt+L presses Laguntza",
         IDC_SEARCHTEXT,
         'L',
         lx::kModAlt,
         {IDC_HELPBUTTON},
         IDC_SEARCHTEXT,
         false},
        {"Alt+B toggles the check box",
         IDC_SEARCHTEXT,
         'B',
         lx::kModAlt,
         {IDC_ALWAYSONTOP},
         IDC_ALWAYSONTOP,
         true},
        {"Alt+Q is no access key", IDC_SEARCHTEXT, 'Q', lx::kModAlt, {}, IDC_SEARCHTEXT, false},
        {"Down moves within the list, not the dialog",
         IDC_HEADWORDS,
         VK_DOWN,
         0,
         {},
         IDC_HEADWORDS,
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Commands().clear();
        CheckDlgButton(dlg, IDC_ALWAYSONTOP, BST_UNCHECKED);
        SetFocus(Item(k.focus));
        driver.Key(k.vk, k.mods);
        EXPECT_EQ(CommandIds(), k.commands);
        EXPECT_EQ(FocusId(), k.focusAfter);
        EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_ALWAYSONTOP) == BST_CHECKED, k.checkedAfter);
    }
}

TEST_F(MainDialogTest, ALetterWorksAsAccessKeyOnlyWhereNoTextIsTyped) {
    SetFocus(Item(IDCANCEL));
    driver.Type("b");
    EXPECT_EQ(CommandIds(), std::vector<int>{IDC_ALWAYSONTOP});
    Commands().clear();
    SetFocus(Item(IDC_SEARCHTEXT));
    driver.Type("b");
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(driver.Text(Item(IDC_SEARCHTEXT)), "b");
}

TEST_F(MainDialogTest, ClickingAButtonSendsWmCommandWithIdHandleAndCode) {
    driver.Click(Item(IDCANCEL));
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Commands()[0].id, IDCANCEL);
    EXPECT_EQ(Commands()[0].hwnd, Item(IDCANCEL));
    EXPECT_EQ(Commands()[0].code, BN_CLICKED);
}

TEST_F(MainDialogTest, ActivationGivesTheFocusBackToTheLastControl) {
    SetFocus(Item(IDC_TRANSLATIONS));
    driver.Activate(dlg, false);
    EXPECT_EQ(driver.Focus(), nullptr);
    EXPECT_EQ(driver.Active(), nullptr);
    driver.Activate(dlg, true);
    EXPECT_EQ(driver.Active(), dlg);
    EXPECT_EQ(FocusId(), IDC_TRANSLATIONS);

    // A WM_SETFOCUS passed on to the dialog does the same.
    SetFocus(Item(IDC_RESULTTEXT));
    SetFocus(dlg);
    EXPECT_EQ(FocusId(), IDC_RESULTTEXT);
}

// The headword list subclassed as the program does: the new procedure sees each key and
// scroll action before the list, and passes it on.
struct ListSpy {
    static WNDPROC original;
    static std::vector<std::string> seen;
    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_KEYDOWN) {
            seen.push_back("key " + std::to_string(wParam) + " at row " +
                           std::to_string(SendMessage(hwnd, LB_GETCURSEL, 0, 0)));
        } else if (msg == WM_VSCROLL) {
            seen.push_back("vscroll " + std::to_string(LOWORD(wParam)) + " at " +
                           std::to_string(GetScrollPos(hwnd, SB_VERT)));
        }
        return CallWindowProc(original, hwnd, msg, wParam, lParam);
    }
};
WNDPROC ListSpy::original = nullptr;
std::vector<std::string> ListSpy::seen;

TEST_F(MainDialogTest, ASubclassedListSeesKeysAndScrollArrowsBeforeTheList) {
    HWND list = Item(IDC_HEADWORDS);
    for (int i = 0; i < 15; ++i) {
        std::string row = "row" + std::to_string(i);
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
    }
    SendMessage(list, LB_SETCURSEL, 0, 0);
    ListSpy::seen.clear();
    ListSpy::original = reinterpret_cast<WNDPROC>(
        SetWindowLong(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&ListSpy::Proc)));
    ASSERT_NE(ListSpy::original, nullptr);
    SetFocus(list);

    driver.Key(VK_DOWN);
    EXPECT_EQ(driver.CurSel(list), 1) << "the list still handles the key";
    driver.ClickScrollArrow(list, SB_VERT, false);
    int pos = driver.ScrollPos(list, SB_VERT);
    driver.ClickScrollArrow(list, SB_VERT, true);
    const std::vector<std::string> expected{
        "key " + std::to_string(VK_DOWN) + " at row 0",
        "vscroll " + std::to_string(SB_LINEDOWN) + " at 0",
        "vscroll " + std::to_string(SB_LINEUP) + " at " + std::to_string(pos),
    };
    // The list may follow each arrow with SB_ENDSCROLL; only the first codes matter here.
    std::vector<std::string> got;
    for (const std::string& s : ListSpy::seen) {
        if (s.rfind("vscroll " + std::to_string(SB_ENDSCROLL), 0) != 0) {
            got.push_back(s);
        }
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(driver.ScrollPos(list, SB_VERT), 0);
}

TEST_F(MainDialogTest, DefaultHandlingOfCloseAndOfTheNextControlMessage) {
    // A dialog that leaves WM_CLOSE alone hears it as Cancel.
    SendMessage(dlg, WM_CLOSE, 0, 0);
    driver.RunUntilIdle();
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Commands()[0].id, IDCANCEL);
    EXPECT_EQ(Commands()[0].hwnd, Item(IDCANCEL));
    EXPECT_TRUE(IsWindow(dlg));

    SetFocus(Item(IDC_SEARCHTEXT));
    SendMessage(dlg, WM_NEXTDLGCTL, 0, 0);
    EXPECT_EQ(FocusId(), IDC_HEADWORDS);
    SendMessage(dlg, WM_NEXTDLGCTL, 1, 0);
    EXPECT_EQ(FocusId(), IDC_SEARCHTEXT);
    SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(IDC_HELPBUTTON)), TRUE);
    EXPECT_EQ(FocusId(), IDC_HELPBUTTON);

    // Ending a modeless dialog only hides it.
    EXPECT_TRUE(EndDialog(dlg, 5));
    EXPECT_TRUE(IsWindow(dlg));
    EXPECT_FALSE(driver.Visible(dlg));
}

TEST_F(MainDialogTest, IsDialogMessageTakesOnlyTheDialogsOwnMessages) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "LXOTHER";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND other = CreateWindow("LXOTHER", "other", WS_POPUP | WS_CAPTION, 0, 0, 10, 10, nullptr,
                              nullptr, nullptr, nullptr);
    struct Case {
        const char* what;
        HWND hwnd;
        HWND dialog;
        BOOL taken;
    };
    const Case cases[] = {
        {"a control's key", Item(IDC_SEARCHTEXT), dlg, TRUE},
        {"the dialog's own", dlg, dlg, TRUE},
        {"another window's", other, dlg, FALSE},
        {"not a dialog", Item(IDC_SEARCHTEXT), other, FALSE},
        {"no window", nullptr, dlg, FALSE},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        MSG msg{k.hwnd, WM_KEYDOWN, 'X', 0, 0, {0, 0}};
        EXPECT_EQ(IsDialogMessage(k.dialog, &msg), k.taken);
    }
}

TEST_F(MainDialogTest, DialogItemHelpers) {
    EXPECT_TRUE(SetDlgItemText(dlg, IDC_SEARCHTEXT, "etxea"));
    char buf[4];
    EXPECT_EQ(GetDlgItemText(dlg, IDC_SEARCHTEXT, buf, sizeof buf), 3u);
    EXPECT_STREQ(buf, "etx");
    EXPECT_EQ(GetDlgItemText(dlg, 999, buf, sizeof buf), 0u);
    EXPECT_STREQ(buf, "") << "a missing control gives an empty text";
    EXPECT_EQ(SendDlgItemMessage(dlg, IDC_SEARCHTEXT, WM_GETTEXTLENGTH, 0, 0), 5);
    EXPECT_EQ(SendDlgItemMessage(dlg, 999, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_TRUE(CheckDlgButton(dlg, IDC_ALWAYSONTOP, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_ALWAYSONTOP), BST_CHECKED);
    EXPECT_TRUE(driver.Checked(Item(IDC_ALWAYSONTOP)));
    EXPECT_FALSE(CheckDlgButton(dlg, 999, BST_CHECKED));
    EXPECT_EQ(GetParent(Item(IDOK)), dlg);
}

// A control is found by its id as it is now: the first child that has it, none once it is
// gone, another once ids change, however often the id was asked for before.
TEST_F(MainDialogTest, DialogItemsFollowIdsAndControlsThatGo) {
    HWND search = Item(IDC_SEARCHTEXT);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(Item(IDC_SEARCHTEXT), search);
    const auto make = [&](int id) {
        return CreateWindow("EDIT", "", WS_CHILD, 0, 0, 10, 10, dlg,
                            reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr,
                            nullptr);
    };
    HWND later = make(IDC_SEARCHTEXT);
    EXPECT_EQ(Item(IDC_SEARCHTEXT), search) << "the first child with the id";
    SetWindowLong(search, GWL_ID, 4321);
    EXPECT_EQ(Item(IDC_SEARCHTEXT), later);
    EXPECT_EQ(Item(4321), search);
    DestroyWindow(later);
    EXPECT_EQ(Item(IDC_SEARCHTEXT), nullptr);
    HWND again = make(IDC_SEARCHTEXT + 8);
    EXPECT_EQ(Item(IDC_SEARCHTEXT + 8), again);
    EXPECT_EQ(Item(IDC_SEARCHTEXT), nullptr);
    SetWindowLong(search, GWL_ID, IDC_SEARCHTEXT);
    EXPECT_EQ(Item(IDC_SEARCHTEXT), search);
    DestroyWindow(again);
}

// A host window behind the dialog, as the program has: it passes its focus on to the dialog.
HWND gForwardTo = nullptr;
LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SETFOCUS && IsWindow(gForwardTo)) {
        SendMessage(gForwardTo, msg, wParam, lParam);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST(HostAndDialog, RestoringGivesTheFocusBackWhateverOrderTheWindowManagerUses) {
    struct Case {
        const char* what;
        bool activateFirst;  // the activation arrives while the host is still an icon
    };
    for (const Case& k : {Case{"restore only", false}, Case{"activate, then restore", true}}) {
        SCOPED_TRACE(k.what);
        lx::test::Driver driver("/tmp/lexaro-test/LEXARO.EXE", "/tmp/lexaro-test");
        WNDCLASS wc{};
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = "LXHOST";
        ASSERT_TRUE(RegisterClass(&wc));
        HWND host = CreateWindow("LXHOST", "LEXARO", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0,
                                 0, 0, nullptr, nullptr, nullptr, nullptr);
        HWND dlg = CreateDialog(driver.Instance(), "LXMAIN", host, RecordingDlgProc);
        ASSERT_NE(dlg, nullptr);
        gForwardTo = dlg;
        HWND list = GetDlgItem(dlg, IDC_TRANSLATIONS);
        SetFocus(list);

        driver.SysCommand(host, SC_MINIMIZE);
        EXPECT_FALSE(driver.Visible(dlg));
        EXPECT_EQ(driver.Focus(), nullptr);
        if (k.activateFirst) {
            driver.Activate(host, true);
        }
        driver.SysCommand(host, SC_RESTORE);
        EXPECT_TRUE(driver.Visible(dlg));
        EXPECT_EQ(driver.Focus(), list);
        EXPECT_EQ(driver.Active(), dlg);
        gForwardTo = nullptr;
    }
}

// A template of our own: two groups of push buttons and a field.
const lx::res::DialogItem kGroupItems[] = {
    {11, "BUTTON", "&One", 4, 4, 40, 14, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON},
    {12, "BUTTON", "&Two", 4, 20, 40, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {13, "BUTTON", "T&hree", 4, 36, 40, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {14, "EDIT", "", 50, 4, 40, 12, WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_BORDER},
    {15, "BUTTON", "&Four", 50, 20, 40, 14, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON},
};
const lx::res::Dialog kGroupDialog{
    "GROUPS",    WS_POPUP | WS_VISIBLE | WS_CAPTION,        10, 10, 100, 60, "Groups", 0, "",
    kGroupItems, sizeof kGroupItems / sizeof kGroupItems[0]};
const lx::res::Module kGroupModule{nullptr, 0, &kGroupDialog, 1, nullptr, 0, nullptr};

TEST(DialogGroups, ArrowsMoveWithinAGroupAndWrapRound) {
    lx::test::Driver driver("/tmp/lexaro-test/LEXARO.EXE", "/tmp/lexaro-test");
    HINSTANCE inst = lx::RegisterInstance(&kGroupModule);
    HWND dlg = CreateDialog(inst, "GROUPS", nullptr, RecordingDlgProc);
    ASSERT_NE(dlg, nullptr);
    // The system font (8 x 16): x = du * 2, y = du * 2.
    RECT rc = driver.Rect(GetDlgItem(dlg, 14));
    RECT drc = driver.Rect(dlg);
    EXPECT_EQ(rc.left - drc.left, 100);
    EXPECT_EQ(rc.top - drc.top, 8);
    struct Case {
        WPARAM vk;
        int focusAfter;
    };
    const Case cases[] = {{VK_DOWN, 12}, {VK_DOWN, 13},  {VK_DOWN, 11}, {VK_UP, 13},
                          {VK_LEFT, 12}, {VK_RIGHT, 13}, {VK_TAB, 14}};
    SetFocus(GetDlgItem(dlg, 11));
    for (const Case& k : cases) {
        driver.Key(k.vk);
        EXPECT_EQ(GetDlgCtrlID(driver.Focus()), k.focusAfter) << "key " << k.vk;
    }
    EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, 15), FALSE), GetDlgItem(dlg, 15))
        << "alone in its group";
    EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(dlg, 15), FALSE), GetDlgItem(dlg, 11));
    EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(dlg, 11), TRUE), GetDlgItem(dlg, 15));
}

TEST(DialogTemplates, AMissingTemplateOrClassMakesNoDialog) {
    static const lx::res::DialogItem kBad[] = {{1, "NOSUCHCLASS", "", 0, 0, 10, 10, WS_VISIBLE}};
    static const lx::res::Dialog kBadDialog{"BAD", WS_POPUP, 0, 0, 50, 50, "", 0, "", kBad, 1};
    static const lx::res::Module kBadModule{nullptr, 0, &kBadDialog, 1, nullptr, 0, nullptr};
    lx::test::Driver driver("/tmp/lexaro-test/LEXARO.EXE", "/tmp/lexaro-test");
    EXPECT_EQ(CreateDialog(driver.Instance(), "NOSUCH", nullptr, RecordingDlgProc), nullptr);
    HINSTANCE inst = lx::RegisterInstance(&kBadModule);
    EXPECT_EQ(CreateDialog(inst, "BAD", nullptr, RecordingDlgProc), nullptr);
    EXPECT_TRUE(driver.TopLevels().empty()) << "nothing half-built is left";
    EXPECT_EQ(DialogBox(inst, "BAD", nullptr, RecordingDlgProc), -1);
}

// ---------------------------------------------------------------------------------------------
// Modal dialogs and message boxes, with the program on its own thread
// ---------------------------------------------------------------------------------------------
LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND MakeOwner() {
    WNDCLASS wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "LXOWNER";
    RegisterClass(&wc);
    return CreateWindow("LXOWNER", "owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 50, 300, 200,
                        nullptr, nullptr, nullptr, nullptr);
}

BOOL AboutProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        return TRUE;
    }
    if (msg == WM_COMMAND && wParam == IDOK) {
        EndDialog(hDlg, 1);
        return TRUE;
    }
    if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
        EndDialog(hDlg, 1);
        return TRUE;
    }
    return FALSE;
}

TEST(ModalDialog, DisablesItsOwnerUntilItEnds) {
    struct Case {
        const char* what;
        bool useClose;
    };
    for (const Case& k : {Case{"Bai", false}, Case{"Close", true}}) {
        SCOPED_TRACE(k.what);
        lx::test::Driver driver("/tmp/lexaro-test/LEXARO.EXE", "/tmp/lexaro-test");
        static HWND owner;
        HINSTANCE inst = driver.Instance();
        driver.Start([inst] {
            owner = MakeOwner();
            int r = DialogBox(inst, "LXABOUT", owner, AboutProc);
            return r * 10 + (IsWindowEnabled(owner) ? 1 : 0);
        });
        HWND about = driver.FindTopLevel("LEXARO");
        ASSERT_NE(about, nullptr);
        EXPECT_FALSE(driver.Enabled(owner));
        EXPECT_EQ(driver.Active(), about);
        // Relative to the owner, in the system font (8 x 16).
        RECT rc = driver.Rect(about);
        EXPECT_EQ(rc.left, 100 + 60 * 8 / 4);
        EXPECT_EQ(rc.top, 50 + 28 * 16 / 8);
        EXPECT_EQ(rc.right - rc.left, 148 * 2);

        driver.Key(VK_ESCAPE);
        ASSERT_TRUE(driver.Running()) << "Escape does not end this box";
        driver.ClickAt(owner, 10, 10);
        ASSERT_TRUE(driver.Running()) << "the disabled owner takes no clicks";
        EXPECT_EQ(driver.Active(), about);
        if (k.useClose) {
            driver.SysCommand(about, SC_CLOSE);
        } else {
            driver.Click(GetDlgItem(about, IDOK));
        }
        EXPECT_FALSE(driver.Running());
        EXPECT_EQ(driver.ExitCode(), 11);
        EXPECT_FALSE(IsWindow(about));
        EXPECT_EQ(driver.Active(), owner) << "the owner is active again";
    }
}

TEST(ModalDialog, EndsAtOnceWithoutAProgramThread) {
    lx::test::Driver driver("/tmp/lexaro-test/LEXARO.EXE", "/tmp/lexaro-test");
    HWND owner = MakeOwner();
    EXPECT_EQ(DialogBox(driver.Instance(), "LXABOUT", owner, AboutProc), -1);
    EXPECT_TRUE(driver.Enabled(owner));
    EXPECT_EQ(driver.TopLevels().size(), 1u);
}

TEST(MessageBoxes, SystemModalBoxBlocksTheProgramUntilAnswered) {
    struct Case {
        const char* what;
        bool byKey;
    };
    for (const Case& k : {Case{"OK clicked", false}, Case{"Enter", true}}) {
        SCOPED_TRACE(k.what);
        lx::test::Driver driver("/tmp/lexaro-test/LEXARO.EXE", "/tmp/lexaro-test");
        static HWND owner;
        driver.Start([] {
            owner = MakeOwner();
            return MessageBox(nullptr, "Ez dut hiztegia aurkitu", "Lexaro --- Hutsa",
                              MB_SYSTEMMODAL | MB_ICONEXCLAMATION);
        });
        ASSERT_TRUE(driver.MessageBoxOpen());
        lx::test::MessageBoxRecord box = driver.OpenMessageBox();
        EXPECT_EQ(box.text, "Ez dut hiztegia aurkitu");
        EXPECT_EQ(box.caption, "Lexaro --- Hutsa");
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_EQ(box.type, static_cast<UINT>(MB_SYSTEMMODAL | MB_ICONEXCLAMATION));
        HWND win = driver.FindTopLevel("Lexaro --- Hutsa");
        ASSERT_NE(win, nullptr);
        EXPECT_TRUE(driver.Topmost(win));
        EXPECT_EQ(driver.TopLevels().front(), win);
        EXPECT_FALSE(driver.Enabled(owner)) << "system-modal: every other window waits";
        bool textShown = false;
        bool iconShown = false;
        for (const lx::DrawCommand& c : driver.Drawing(win)) {
            textShown |= c.kind == lx::DrawKind::Text && c.text == "Ez dut hiztegia aurkitu";
            iconShown |= c.kind == lx::DrawKind::Icon;
        }
        EXPECT_TRUE(textShown);
        EXPECT_TRUE(iconShown) << "the exclamation icon";
        EXPECT_EQ(driver.Text(GetDlgItem(win, IDOK)), "OK");

        if (k.byKey) {
            driver.Key(VK_RETURN);
        } else {
            driver.AnswerMessageBox(IDOK);
        }
        EXPECT_FALSE(driver.Running());
        EXPECT_EQ(driver.ExitCode(), IDOK);
        EXPECT_FALSE(driver.MessageBoxOpen());
        EXPECT_TRUE(driver.Enabled(owner));
        EXPECT_EQ(driver.MessageBoxes().size(), 1u);
    }
}

TEST(MessageBoxes, TheBoxGetsTheMouseEvenFromAWindowHoldingIt) {
    lx::test::Driver driver("/tmp/lexaro-test/LEXARO.EXE", "/tmp/lexaro-test");
    driver.Start([] {
        SetCapture(MakeOwner());
        return MessageBox(nullptr, "t", "c", MB_OKCANCEL);
    });
    ASSERT_TRUE(driver.MessageBoxOpen());
    driver.AnswerMessageBox(IDCANCEL);
    EXPECT_FALSE(driver.Running());
    EXPECT_EQ(driver.ExitCode(), IDCANCEL);
}

TEST(MessageBoxes, AnswerWithoutAProgramThreadIsOk) {
    lx::test::Driver driver("/tmp/lexaro-test/LEXARO.EXE", "/tmp/lexaro-test");
    EXPECT_EQ(MessageBox(nullptr, "a\nb", "c", MB_OK), IDOK);
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text, "a\nb");
    EXPECT_TRUE(driver.TopLevels().empty());
}

TEST(MessageBoxes, EscapeAnswersAnOkBoxAndCancelABoxWithCancel) {
    struct Case {
        UINT type;
        int expected;
    };
    for (const Case& k : {Case{MB_OK, IDOK}, Case{MB_OKCANCEL, IDCANCEL}}) {
        SCOPED_TRACE("type " + std::to_string(k.type));
        lx::test::Driver driver("/tmp/lexaro-test/LEXARO.EXE", "/tmp/lexaro-test");
        UINT type = k.type;
        driver.Start([type] { return MessageBox(nullptr, "t", "c", type); });
        ASSERT_TRUE(driver.MessageBoxOpen());
        driver.Key(VK_ESCAPE);
        EXPECT_FALSE(driver.Running());
        EXPECT_EQ(driver.ExitCode(), k.expected);
    }
}

}  // namespace
