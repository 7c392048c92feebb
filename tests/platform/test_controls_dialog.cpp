// The controls inside the program's main dialog, driven as the program drives them: a list
// subclassed to page at its ends, the result field's EN_UPDATE, the dialog keyboard over the
// controls.
#include <filesystem>

#include "resources/resource.h"
#include "tests/platform/test_controls_support.h"

namespace lxtest {
namespace {

struct Command {
    int id;
    WORD code;
};

std::vector<Command>& Commands() {
    static std::vector<Command> commands;
    return commands;
}

BOOL RecordingDlgProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        Commands().push_back(
            Command{static_cast<int>(LOWORD(wParam)), HIWORD(static_cast<std::uintptr_t>(lParam))});
    }
    return FALSE;
}

int CountCommands(int id, WORD code) {
    int n = 0;
    for (const Command& c : Commands()) {
        n += (c.id == id && c.code == code) ? 1 : 0;
    }
    return n;
}

// A subclass in the manner of the program's headword list: it pages when a scroll code would
// run off either end, and keeps such codes from the list.
struct Pager {
    static inline WNDPROC lpfnOld = nullptr;
    static inline int nScrollMax = 0;
    static inline int nPagedBack = 0;
    static inline int nPagedForward = 0;

    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_VSCROLL) {
            WORD code = LOWORD(wParam);
            int nPos = GetScrollPos(hwnd, SB_VERT);
            if ((code == SB_LINEUP || code == SB_PAGEUP) && nPos == 0) {
                ++nPagedBack;
                return 0;
            }
            if ((code == SB_LINEDOWN || code == SB_PAGEDOWN) && nPos >= nScrollMax) {
                ++nPagedForward;
                return 0;
            }
        }
        return CallWindowProc(lpfnOld, hwnd, msg, wParam, lParam);
    }
};

class MainDialogControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Commands().clear();
        hDlg = CreateDialog(driver.Instance(), "LXMAIN", nullptr, RecordingDlgProc);
        ASSERT_NE(hDlg, nullptr);
    }
    HWND Item(int id) const { return GetDlgItem(hDlg, id); }
    void FillHeadwords(int n) {
        for (int i = 0; i < n; ++i) {
            std::string text = "hitz" + std::to_string(i);
            SendMessage(Item(IDC_HEADWORDS), LB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(text.c_str()));
        }
    }
    int VisibleRows() {
        RECT rc;
        GetClientRect(Item(IDC_HEADWORDS), &rc);
        int h = ItemHeight(Item(IDC_HEADWORDS));
        return (rc.bottom - 2 * lx::kBorderSize - lx::kScrollBarSize) / h;
    }

    static std::string TempPath(const char* name) {
        return (std::filesystem::path(::testing::TempDir()) / name).string();
    }
    lx::test::Driver driver{TempPath("LEXARO.EXE"), TempPath("windows")};
    HWND hDlg = nullptr;
};

TEST_F(MainDialogControlsTest, EmptyHeadwordListReportsAnEmptyRange) {
    int nMin = -1;
    int nMax = -1;
    ASSERT_TRUE(GetScrollRange(Item(IDC_HEADWORDS), SB_VERT, &nMin, &nMax));
    EXPECT_EQ(nMin, 0);
    EXPECT_EQ(nMax, 0);
    FillHeadwords(15);
    GetScrollRange(Item(IDC_HEADWORDS), SB_VERT, &nMin, &nMax);
    EXPECT_EQ(nMax, 15 - VisibleRows());
    EXPECT_GT(VisibleRows(), 1);
    EXPECT_LT(VisibleRows(), 15);
}

TEST_F(MainDialogControlsTest, SubclassedListPagesAtItsEnds) {
    HWND hList = Item(IDC_HEADWORDS);
    int nMin = 0;
    GetScrollRange(hList, SB_VERT, &nMin, &Pager::nScrollMax);  // read once, from the empty list
    Pager::nPagedBack = Pager::nPagedForward = 0;
    Pager::lpfnOld = reinterpret_cast<WNDPROC>(
        SetWindowLong(hList, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&Pager::Proc)));
    FillHeadwords(15);

    driver.ClickScrollArrow(hList, SB_VERT, true);
    EXPECT_EQ(Pager::nPagedBack, 1) << "up arrow at position 0";
    driver.ClickScrollArrow(hList, SB_VERT, false);
    EXPECT_EQ(Pager::nPagedForward, 1) << "down arrow at or past the range read when empty";
    EXPECT_EQ(driver.TopIndex(hList), 0) << "the list never saw the codes";

    // Codes the subclass lets through still scroll the list.
    SendMessage(hList, LB_SETTOPINDEX, 3, 0);
    driver.ClickScrollArrow(hList, SB_VERT, true);
    EXPECT_EQ(driver.TopIndex(hList), 2);
    EXPECT_EQ(Pager::nPagedBack, 1);
}

TEST_F(MainDialogControlsTest, ListKeysReachTheListThroughTheDialog) {
    HWND hList = Item(IDC_HEADWORDS);
    FillHeadwords(15);
    SendMessage(hList, LB_SETCURSEL, 4, 0);
    SetFocus(hList);
    Commands().clear();
    driver.Key(VK_DOWN);
    driver.Key(VK_NEXT);
    EXPECT_EQ(driver.CurSel(hList), 5 + VisibleRows() - 1);
    EXPECT_EQ(CountCommands(IDC_HEADWORDS, LBN_SELCHANGE), 2);
}

TEST_F(MainDialogControlsTest, TabIntoTheSearchFieldSelectsItAll) {
    SetDlgItemText(hDlg, IDC_SEARCHTEXT, "etxe");
    SetFocus(Item(IDC_LANGUAGE));
    driver.Key(VK_TAB);
    ASSERT_EQ(driver.Focus(), Item(IDC_SEARCHTEXT));
    LRESULT sel = SendMessage(Item(IDC_SEARCHTEXT), EM_GETSEL, 0, 0);
    EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(sel)), 0);
    EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(sel)), 4);
    driver.Type("a");
    EXPECT_EQ(driver.Text(Item(IDC_SEARCHTEXT)), "a") << "typing replaces the selection";
}

TEST_F(MainDialogControlsTest, ResultFieldReportsEveryChange) {
    HWND hResult = Item(IDC_RESULTTEXT);
    SendMessage(hResult, EM_LIMITTEXT, 80, 0);
    SetDlgItemText(hDlg, IDC_RESULTTEXT, "house");
    EXPECT_EQ(CountCommands(IDC_RESULTTEXT, EN_UPDATE), 1);
    SetFocus(hResult);
    SendMessage(hResult, EM_SETSEL, 0, 32767);
    driver.Key(VK_DELETE);
    EXPECT_EQ(SendMessage(hResult, EM_LINELENGTH, 0, 0), 0);
    driver.Type("etxe");
    EXPECT_EQ(CountCommands(IDC_RESULTTEXT, EN_UPDATE), 6);
    EXPECT_EQ(SendMessage(hResult, EM_LINELENGTH, 0, 0), 4);
}

TEST_F(MainDialogControlsTest, DroppedComboTakesEnterAndEscapeFromTheDialog) {
    HWND hCombo = Item(IDC_LANGUAGE);
    for (const char* sz : {"Ingelesa", "Gaztelania"}) {
        SendMessage(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(sz));
    }
    SendMessage(hCombo, CB_SETCURSEL, 0, 0);
    SetFocus(hCombo);
    Commands().clear();

    driver.Key(VK_DOWN, lx::kModAlt);
    ASSERT_TRUE(SendMessage(hCombo, CB_GETDROPPEDSTATE, 0, 0));
    driver.Key(VK_ESCAPE);
    EXPECT_FALSE(SendMessage(hCombo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(CountCommands(IDCANCEL, BN_CLICKED), 0) << "Escape closed the list only";
    EXPECT_TRUE(IsWindow(hDlg));

    driver.Key(VK_F4);
    driver.Key(VK_DOWN);
    driver.Key(VK_RETURN);
    EXPECT_FALSE(SendMessage(hCombo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(driver.CurSel(hCombo), 1);
    EXPECT_EQ(CountCommands(IDC_LANGUAGE, CBN_SELCHANGE), 1);
    EXPECT_EQ(CountCommands(IDOK, BN_CLICKED), 0);

    // Closed, the arrows choose directly.
    driver.Key(VK_UP);
    EXPECT_EQ(driver.CurSel(hCombo), 0);
    EXPECT_EQ(CountCommands(IDC_LANGUAGE, CBN_SELCHANGE), 2);
}

TEST_F(MainDialogControlsTest, CheckBoxTogglesByAccessKeyAndClick) {
    HWND hCheck = Item(IDC_ALWAYSONTOP);
    driver.Click(hCheck);
    EXPECT_TRUE(driver.Checked(hCheck));
    driver.Key('B', lx::kModAlt);
    EXPECT_FALSE(driver.Checked(hCheck));
    EXPECT_EQ(CountCommands(IDC_ALWAYSONTOP, BN_CLICKED), 2);
}

}  // namespace
}  // namespace lxtest
