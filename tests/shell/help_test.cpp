// The help menu behind "&Laguntza", its help calls and the about box.
#include <algorithm>
#include <string>
#include <vector>

#include "config/config.h"
#include "resources/resource.h"
#include "shell/shell.h"
#include "tests/shell/program_fixture.h"

namespace shelltest {
namespace {

// Every test begins with the dialog open, since SetUp() starts the program. The tests go through
// the menu, the keys or the about box and then compare the driver's list of help calls, which
// grows over the whole run; that is why they check its size as well as its last record.
class HelpTest : public ProgramTest {
  protected:
    HelpTest() { folder.WriteConfig(kTwoLanguages); }
    void SetUp() override { Start(); }
    std::string HelpFile() const { return folder.ProgramDir() + "/LEXARO.HLP"; }
    // Returns nothing because ASSERT_TRUE leaves a function with a bare return. A failure here
    // ends this helper, not the test that called it.
    void OpenMenu() {
        Press(IDC_HELPBUTTON);
        ASSERT_TRUE(driver->MenuOpen());
    }
    // Measured on the host window, not on the dialog. The product is formed before the division,
    // so an odd size is rounded down: a width of 401 gives 1203 / 6 = 200.
    POINT MiddleOfHost() const {
        RECT rc = driver->Rect(hMainWnd);
        return {rc.left + (rc.right - rc.left) * 3 / 6, rc.top + (rc.bottom - rc.top) * 3 / 6};
    }
    // The about box is told from the program's other windows by its title and by being neither the
    // dialog nor the host window. Null means that no such box is visible, which the tests use to
    // see that it has closed.
    HWND AboutBox() const {
        for (HWND h : driver->TopLevels()) {
            if (h != hDlg && h != hMainWnd && driver->Visible(h) && driver->Text(h) == "LEXARO") {
                return h;
            }
        }
        return nullptr;
    }
    void OpenAbout() {
        OpenMenu();
        driver->ChooseMenuItem(IDM_ABOUT);
        ASSERT_NE(AboutBox(), nullptr);
    }
};

TEST_F(HelpTest, MenuIsBuiltOnceAndOpensAtTheMiddleOfTheWindow) {
    OpenMenu();
    // The empty string is the separator, which counts as an item: seven commands and one separator
    // make the eight checked below.
    EXPECT_EQ(driver->MenuItems(),
              (std::vector<std::string>{"&Aurkibidea", "&Sarrera", "A&ginduak", "&Erabideak",
                                        "&Mezuak", "&Laguntza sistema", "", "&Lexaro"}));
    POINT at = driver->MenuPosition();
    EXPECT_EQ(at.x, MiddleOfHost().x);
    EXPECT_EQ(at.y, MiddleOfHost().y);
    HMENU hFirst = hHelpMenu;
    // Choosing 0 dismisses the menu without a command.
    driver->ChooseMenuItem(0);
    EXPECT_FALSE(driver->MenuOpen());

    // Moves the dialog so that the second opening has to work out its position afresh.
    driver->UserMove(hDlg, 250, 180);
    OpenMenu();
    EXPECT_EQ(hHelpMenu, hFirst) << "the menu is made once";
    // Still eight: opening the menu again must not append the items a second time.
    EXPECT_EQ(driver->MenuItems().size(), 8u);
    at = driver->MenuPosition();
    EXPECT_EQ(at.x, MiddleOfHost().x);
    EXPECT_EQ(at.y, MiddleOfHost().y);
    driver->ChooseMenuItem(0);
    EXPECT_TRUE(driver->HelpCalls().empty()) << "dismissing the menu calls no help";
}

TEST_F(HelpTest, EachCommandMakesItsHelpCall) {
    struct Case {
        UINT id;
        bool ownFile;  // the program's help file, else the help engine's own
        UINT command;
        const char* key;
    };
    const Case cases[] = {
        {IDM_HELPCONTENTS, true, HELP_INDEX, ""},
        {IDM_HELPINTRO, true, HELP_KEY, "whatis"},
        {IDM_HELPCOMMANDS, true, HELP_KEY, "aginduak"},
        {IDM_HELPUSAGE, true, HELP_KEY, "erabideak"},
        {IDM_HELPMESSAGES, true, HELP_KEY, "mezuak"},
        {IDM_HELPONHELP, false, HELP_INDEX, ""},
    };
    std::size_t calls = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("command " + std::to_string(c.id));
        OpenMenu();
        driver->ChooseMenuItem(c.id);
        std::vector<lx::test::HelpCallRecord> records = driver->HelpCalls();
        // The count is raised in the comparison itself, so each command must add exactly one call
        // to those made before.
        ASSERT_EQ(records.size(), ++calls);
        const lx::test::HelpCallRecord& call = records.back();
        EXPECT_EQ(call.hwnd, hDlg);
        EXPECT_EQ(call.file, c.ownFile ? HelpFile() : std::string("WINHELP.HLP"));
        EXPECT_EQ(call.command, c.command);
        EXPECT_EQ(call.key, c.key);
    }
    Close();
    std::vector<lx::test::HelpCallRecord> records = driver->HelpCalls();
    // Closing adds one call after the six commands, HELP_QUIT for the program's own file, even
    // though the last command opened the help engine's.
    ASSERT_EQ(records.size(), calls + 1);
    EXPECT_EQ(records.back().command, UINT{HELP_QUIT});
    EXPECT_EQ(records.back().file, HelpFile());
}

TEST_F(HelpTest, F1InTheMainDialogOpensTheContentsFromEveryControl) {
    const std::string search = driver->Text(Item(IDC_SEARCHTEXT));
    std::vector<HWND> focused;
    // Round the dialog's tab stops, F1 at each: the contents, as the menu's first item.
    for (int i = 0; i < 8; ++i) {
        HWND hFocus = driver->Focus();
        // The list has two uses: its size is the number of help calls expected so far, and it
        // shows afterwards which controls were reached.
        focused.push_back(hFocus);
        driver->Key(VK_F1);
        std::vector<lx::test::HelpCallRecord> records = driver->HelpCalls();
        ASSERT_EQ(records.size(), focused.size()) << "tab stop " << i;
        EXPECT_EQ(records.back().hwnd, hDlg);
        EXPECT_EQ(records.back().file, HelpFile());
        EXPECT_EQ(records.back().command, UINT{HELP_INDEX});
        EXPECT_EQ(driver->Focus(), hFocus) << "F1 leaves the focus where it was";
        driver->Key(VK_TAB);
    }
    // Makes sure that the round of Tab keys really came past the headword list and the language
    // box; without this the loop could pass on fewer controls.
    EXPECT_NE(std::find(focused.begin(), focused.end(), Item(IDC_HEADWORDS)), focused.end());
    EXPECT_NE(std::find(focused.begin(), focused.end(), Item(IDC_LANGUAGE)), focused.end());
    EXPECT_EQ(driver->Text(Item(IDC_SEARCHTEXT)), search) << "F1 types nothing";
    // The menu and the about box have the keyboard to themselves.
    OpenMenu();
    driver->Key(VK_F1);
    EXPECT_TRUE(driver->MenuOpen());
    // The menu has to be gone before OpenAbout() can open it again.
    driver->ChooseMenuItem(0);
    OpenAbout();
    driver->Key(VK_F1);
    driver->Key(VK_RETURN);
    // No call was added by F1 in the menu or in the about box, so the count is still that of the
    // tab stops.
    EXPECT_EQ(driver->HelpCalls().size(), focused.size());
    Close();
    EXPECT_EQ(driver->HelpCalls().back().command, UINT{HELP_QUIT});
}

TEST_F(HelpTest, HelpQuitIsSentAtTheEndOnlyAfterAHelpCall) {
    OpenAbout();
    driver->Key(VK_RETURN);
    Close();
    EXPECT_TRUE(driver->HelpCalls().empty()) << "the about box is no help call";
}

TEST_F(HelpTest, HelpQuitGoesWithTheHostWindow) {
    // Kept while the window exists, for the comparison after the program has ended.
    HWND hHost = hMainWnd;
    OpenMenu();
    driver->ChooseMenuItem(IDM_HELPINTRO);
    driver->SysCommand(hDlg, SC_CLOSE);
    EXPECT_FALSE(driver->Running());
    std::vector<lx::test::HelpCallRecord> records = driver->HelpCalls();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].command, UINT{HELP_QUIT});
    // The closing call carries the host window, whereas the calls for the menu's commands carry
    // the dialog.
    EXPECT_EQ(records[1].hwnd, hHost);
}

TEST_F(HelpTest, AboutBoxClosesByBaiEnterOrItsSystemMenuButNotEscape) {
    struct Case {
        const char* how;
        int action;  // 0 click "Bai", 1 Enter, 2 Close from the system menu
    };
    const Case cases[] = {{"Bai", 0}, {"Enter", 1}, {"system menu", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        OpenAbout();
        HWND hAbout = AboutBox();
        // Escape is tried first in every case, and the same window must still be there before the
        // case's own way of closing it is used.
        driver->Key(VK_ESCAPE);
        ASSERT_EQ(AboutBox(), hAbout) << "Escape does not close the about box";
        EXPECT_TRUE(driver->Running());
        switch (c.action) {
            case 0:
                driver->Click(GetDlgItem(hAbout, IDOK));
                break;
            case 1:
                driver->Key(VK_RETURN);
                break;
            default:
                driver->SysCommand(hAbout, SC_CLOSE);
                break;
        }
        EXPECT_EQ(AboutBox(), nullptr);
        EXPECT_TRUE(driver->Running()) << "only the about box closes";
        EXPECT_EQ(driver->Active(), hDlg) << "the main dialog is active again";
    }
    Close();
}

}  // namespace
}  // namespace shelltest
