// Paging through a whole dictionary from the fifteen rows of the headword list.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "shell/shell.h"
#include "tests/shell/program_fixture.h"

namespace shelltest {
namespace {

constexpr int kEntries = 100;

class PagingTest : public ProgramTest {
  protected:
    PagingTest() {
        folder.WriteConfig("[Lexaro]\nHizkuntzak=Proba\n[Proba]\n1=&Zenbakiak,NUM\n");
        folder.WriteProgramFile("LEXARO.NUM", PlainDictionary(NumberedEntries(kEntries)));
    }
    void SetUp() override { Start(); }

    // The entry number shown in row 0 (its headword's last four digits); -1 for an empty list.
    int WindowStart() const {
        std::vector<std::string> rows = Rows();
        return rows.empty() ? -1 : std::stoi(rows[0].substr(rows[0].size() - 4));
    }
    // The entry number of the selected row; -1 for none.
    int SelectedEntry() const {
        int row = Selected();
        return row < 0 ? -1 : WindowStart() + row;
    }
    // The window is fifteen consecutive entries of the dictionary.
    void ExpectWholeWindow() const {
        std::vector<std::string> rows = Rows();
        ASSERT_EQ(rows.size(), 15u);
        int start = WindowStart();
        EXPECT_GE(start, 0);
        EXPECT_LE(start + 14, kEntries - 1);
        for (int r = 0; r < 15; ++r) {
            EXPECT_EQ(rows[r], NumberedHeadword(start + r)) << "row " << r;
        }
    }
    void ExpectTranslationsOf(int entry) const {
        const std::vector<std::string> items = NumberedEntries(entry + 1).back().items;
        EXPECT_EQ(Translations(), items);
        EXPECT_EQ(Result(), items.front());
    }
    HWND List() const { return Item(IDC_HEADWORDS); }
    // A look-up that falls between two headwords leaves the focus in the headword list.
    void LookUpBetween(int entry) { LookUp(NumberedHeadword(entry) + "x"); }
};

TEST_F(PagingTest, KeysOffTheEndsOfTheRowsMoveTheWindow) {
    struct Case {
        const char* what;
        int lookUpAfter;  // the search text falls just after this entry
        WPARAM startKey;  // puts the selection on row 0 or row 14
        WPARAM key;
        int start;     // the window's first entry afterwards
        int selected;  // the entry selected afterwards
    };
    const Case cases[] = {
        {"Down on row 14 in the middle", 50, VK_END, VK_DOWN, 54, 62},
        {"Up on row 0 in the middle", 50, VK_HOME, VK_UP, 40, 46},
        // Cut short at either end: the selection stays on the first or last entry.
        {"Down on row 14 at the end", 98, VK_END, VK_DOWN, 85, 99},
        {"Up on row 0 at the start", -1, VK_HOME, VK_UP, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.lookUpAfter < 0) {
            LookUp("");
        } else {
            LookUpBetween(c.lookUpAfter);
        }
        ASSERT_EQ(driver->Focus(), List());
        driver->Key(c.startKey);
        ASSERT_EQ(Selected(), c.startKey == VK_END ? 14 : 0);
        driver->Key(c.key);
        ExpectWholeWindow();
        EXPECT_EQ(WindowStart(), c.start);
        EXPECT_EQ(SelectedEntry(), c.selected);
        ExpectTranslationsOf(c.selected);
    }
}

TEST_F(PagingTest, KeysInsideTheRowsOnlyMoveTheSelection) {
    LookUpBetween(50);  // window 47..61
    driver->Key(VK_HOME);
    driver->Key(VK_DOWN);
    EXPECT_EQ(WindowStart(), 47);
    EXPECT_EQ(SelectedEntry(), 48);
    driver->Key(VK_END);
    driver->Key(VK_UP);
    EXPECT_EQ(WindowStart(), 47);
    EXPECT_EQ(SelectedEntry(), 60);
    ExpectTranslationsOf(60);
}

TEST_F(PagingTest, PageKeysOffTheEndsMoveTheWindowThenPage) {
    LookUpBetween(50);  // window 47..61
    driver->Key(VK_END);
    driver->Key(VK_NEXT);
    ExpectWholeWindow();
    EXPECT_EQ(WindowStart(), 54);
    EXPECT_GT(Selected(), 7) << "the list pages on from row 7";

    LookUpBetween(50);
    driver->Key(VK_HOME);
    driver->Key(VK_PRIOR);
    ExpectWholeWindow();
    EXPECT_EQ(WindowStart(), 40);
    EXPECT_LT(Selected(), 7);
    EXPECT_GE(Selected(), 0);
}

TEST_F(PagingTest, ScrollUpArrowAtTheTopMovesBackAndClearsTheChoice) {
    LookUp(NumberedHeadword(50));  // exact match: window 46..60, row 4
    ASSERT_EQ(SelectedEntry(), 50);
    std::string label = driver->Text(Item(IDC_DICTLABEL));
    ASSERT_EQ(driver->ScrollPos(List(), SB_VERT), 0);
    driver->ClickScrollArrow(List(), SB_VERT, true);
    ExpectWholeWindow();
    EXPECT_EQ(WindowStart(), 39);
    EXPECT_EQ(Selected(), -1);
    EXPECT_TRUE(Translations().empty());
    EXPECT_EQ(Result(), "");
    EXPECT_FALSE(driver->Enabled(Item(IDOK)));
    EXPECT_EQ(driver->Text(Item(IDC_DICTLABEL)), label);
    EXPECT_EQ(driver->Focus(), List());
}

TEST_F(PagingTest, ScrollUpArrowAtTheFirstEntryStaysButClears) {
    LookUp(NumberedHeadword(2));  // window 0..14, row 2
    ASSERT_EQ(SelectedEntry(), 2);
    driver->ClickScrollArrow(List(), SB_VERT, true);
    EXPECT_EQ(WindowStart(), 0);
    EXPECT_EQ(Selected(), -1);
    EXPECT_TRUE(Translations().empty());
    EXPECT_EQ(Result(), "");
    EXPECT_EQ(driver->Focus(), List());
}

// How far the down arrow scrolls inside the rows before it moves the window depends on the
// list's scroll range; either way it ends in a move of exactly seven entries.
TEST_F(PagingTest, ScrollDownArrowAtTheBottomMovesForward) {
    LookUp(NumberedHeadword(50));  // window 46..60
    int moves = 0;
    for (int click = 0; click < 30 && WindowStart() == 46; ++click) {
        driver->ClickScrollArrow(List(), SB_VERT, false);
        ++moves;
    }
    ExpectWholeWindow();
    EXPECT_EQ(WindowStart(), 53) << "after " << moves << " clicks";
    EXPECT_EQ(Selected(), -1);
    EXPECT_TRUE(Translations().empty());
    EXPECT_EQ(Result(), "");
}

TEST_F(PagingTest, ScrollDownArrowAtTheLastEntryStaysButClears) {
    LookUp(NumberedHeadword(kEntries - 1));  // window 85..99, row 14
    ASSERT_EQ(SelectedEntry(), kEntries - 1);
    for (int click = 0; click < 30 && Selected() >= 0; ++click) {
        driver->ClickScrollArrow(List(), SB_VERT, false);
    }
    ExpectWholeWindow();
    EXPECT_EQ(WindowStart(), kEntries - 15);
    EXPECT_EQ(Selected(), -1);
    EXPECT_TRUE(Translations().empty());
    EXPECT_EQ(Result(), "");
    EXPECT_EQ(driver->Focus(), List());
    EXPECT_GT(driver->TopIndex(List()), 0) << "the rows after the old window come into view";
}

TEST_F(PagingTest, ScrollArrowsNeverLeaveTheDictionary) {
    LookUp("");
    for (int click = 0; click < 40; ++click) {
        driver->ClickScrollArrow(List(), SB_VERT, false);
        ExpectWholeWindow();
    }
    EXPECT_EQ(WindowStart(), kEntries - 15);
    EXPECT_EQ(Selected(), -1);
    for (int click = 0; click < 40; ++click) {
        driver->ClickScrollArrow(List(), SB_VERT, true);
        ExpectWholeWindow();
    }
    EXPECT_EQ(WindowStart(), 0);
}

// Walking with the arrow keys reaches both ends of the dictionary, and the window always
// stays fifteen entries of it.
TEST_F(PagingTest, ArrowKeysReachBothEndsOfTheDictionary) {
    LookUp("");
    driver->Key(VK_HOME);
    int highest = SelectedEntry();
    for (int step = 0; step < 2 * kEntries && highest < kEntries - 1; ++step) {
        driver->Key(VK_DOWN);
        ExpectWholeWindow();
        highest = std::max(highest, SelectedEntry());
    }
    EXPECT_EQ(highest, kEntries - 1);
    int lowest = SelectedEntry();
    for (int step = 0; step < 2 * kEntries && lowest > 0; ++step) {
        driver->Key(VK_UP);
        ExpectWholeWindow();
        lowest = std::min(lowest, SelectedEntry());
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(WindowStart(), 0);
}

}  // namespace
}  // namespace shelltest
