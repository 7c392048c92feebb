// The main dialog: a look-up from start to end, and every command of the dialog.
#include <string>
#include <vector>

#include "engine/engine.h"
#include "resources/resource.h"
#include "shell/shell.h"
#include "tests/shell/program_fixture.h"

namespace shelltest {
namespace {

using Strings = std::vector<std::string>;

// Drives the main dialog with simulated keys, clicks and clipboard text, and checks its fields,
// lists, buttons and saved settings. The constructor writes the configuration and dictionaries
// before the program starts, so a test that needs other files replaces them first. Most tests then
// start the program, look a word up through a dictionary button, act on the result and close the
// dialog, after which the settings can be read. Tests of the clipboard text taken over at start-up
// build the driver themselves, because that text must be there before the dialog opens.
class DialogTest : public ProgramTest {
  protected:
    // The word "etxe" is in the dictionaries of both languages with different translations, so the
    // result shows which file answered.
    DialogTest() {
        folder.WriteConfig(kTwoLanguages);
        folder.WriteProgramFile("LEXARO.EIN", PlainDictionary(BasqueWords()));
        folder.WriteProgramFile("LEXARO.INE", PlainDictionary({{"house", "etxe"}}));
        folder.WriteProgramFile("LEXARO.EGA", PlainDictionary({{"etxe", "casa"}}, 1));
    }
    std::string Label() const { return driver->Text(Item(IDC_DICTLABEL)); }
    bool OkEnabled() const { return driver->Enabled(Item(IDOK)); }
    // Uses real key presses so that the dialog sees the field change as it does for a user. The
    // length is read once, before the first Backspace, and an empty field gets none. The focus
    // stays in the field, so text typed next lands there.
    void ClearResultByHand() {
        HWND hResult = Item(IDC_RESULTTEXT);
        driver->Click(hResult);
        driver->Key(VK_END);
        for (std::size_t n = driver->Text(hResult).size(); n > 0; --n) {
            driver->Key(VK_BACK);
        }
    }
};

TEST_F(DialogTest, TypicalUseFromClipboardToClipboard) {
    // Releases the old driver first. Assigning directly would build the new driver while the old
    // one still existed and destroy the old one afterwards.
    driver = nullptr;
    driver = std::make_unique<lx::test::Driver>(folder.ModulePath(), folder.WindowsDir());
    driver->SetClipboard("  etxe");
    driver->Start();
    hDlg = driver->FindTopLevel("Lexaro");
    ASSERT_NE(hDlg, nullptr);
    EXPECT_EQ(driver->Text(Item(IDC_SEARCHTEXT)), "etxe");

    Press(IDC_DICTBUTTON1);
    Strings rows = Rows();
    ASSERT_EQ(rows.size(), 15u);
    // The list does not begin at the dictionary's first entry, "aita", but four rows above the
    // match, which puts "etxe" at index 4.
    EXPECT_EQ(rows[0], "anaia");
    EXPECT_EQ(rows[4], "etxe");
    EXPECT_EQ(Selected(), 4);
    EXPECT_EQ(Translations(), (Strings{"house", "home", "building"}));
    EXPECT_EQ(driver->CurSel(Item(IDC_TRANSLATIONS)), 0);
    EXPECT_EQ(Result(), "house");
    EXPECT_TRUE(OkEnabled());
    EXPECT_EQ(Label(), "Euskaratik");
    EXPECT_EQ(driver->Focus(), Item(IDC_TRANSLATIONS));

    // The look-up left the focus in the translations with the first one selected, so one step down
    // reaches "home" and Enter then copies it.
    driver->Key(VK_DOWN);
    EXPECT_EQ(Result(), "home");
    driver->Key(VK_RETURN);
    EXPECT_FALSE(driver->Running());
    EXPECT_EQ(driver->Clipboard(), "home");
    EXPECT_EQ(folder.Setting("Azken hizkuntza"), "Ingelesa");
    EXPECT_EQ(folder.Setting("x"), "100");
}

TEST_F(DialogTest, ClipboardTextArrivesTrimmedAndCut) {
    struct Case {
        bool hasText;
        std::string clipboard;
        std::string search;
    };
    const std::string a100(100, 'a');
    // The cut counts what stands before the trim: two spaces and 90 letters are cut to 80
    // characters, leaving 78 letters. Hyphens go only from the front, so "-- ur --" keeps its last
    // two. Literals are split after some hex escapes because a following letter such as c or e
    // would be read as another hex digit. The text with a NUL gives its length, 6, since it would
    // otherwise end at the NUL.
    const Case cases[] = {
        {true, "etxe", "etxe"},
        {true,
         "  \xBF"
         "casa?",
         "casa?"},  // spaces and an inverted question mark go
        {true, "-- ur --", "ur --"},
        {true, a100, std::string(80, 'a')},
        {true, "  " + std::string(90, 'b'), std::string(78, 'b')},  // cut at 80, then trimmed
        {true, "", ""},
        {false, "", ""},
        // Only the first line that is not empty once trimmed, without the break a triple click
        // or `echo` leaves before or after it.
        {true, "neskak\n", "neskak"},
        {true, "neskak\r\n", "neskak"},
        {true, "etxe\rhouse", "etxe"},
        {true, "  etxe  \nhouse\n", "etxe"},
        {true, "\netxe", "etxe"},
        {true, "\r\n\r\n  etxe\r\nhouse", "etxe"},
        {true, " \t\n\xA0\n-- \netxe\nhouse", "etxe"},  // blank, or nothing a search keeps
        {true, "\n\n\n", ""},
        {true, std::string(200, ' ') + "\netxe", "etxe"},  // a blank line longer than the field
        {true, std::string("\n\0etxe", 6), ""},            // the text ends at its NUL
        // Other control characters become spaces; white space at the end goes.
        {true, "etxe\tan\x1B[31m", "etxe an [31m"},
        {true, "etxe\t\x7F \t", "etxe"},
        {true,
         "\t\x01"
         "etxe",
         "etxe"},
        {true, std::string(79, 'c') + "\n", std::string(79, 'c')},
        {true, std::string(79, 'c') + " d", std::string(79, 'c')},  // cut at 80, then trimmed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("clipboard: '" + c.clipboard + "'" + (c.hasText ? "" : " (no text)"));
        driver = nullptr;
        driver = std::make_unique<lx::test::Driver>(folder.ModulePath(), folder.WindowsDir());
        // An empty text and no text at all are different clipboard states, and both must leave the
        // field empty.
        if (c.hasText) {
            driver->SetClipboard(c.clipboard);
        } else {
            driver->ClearClipboard();
        }
        driver->Start();
        hDlg = driver->FindTopLevel("Lexaro");
        ASSERT_NE(hDlg, nullptr);
        EXPECT_EQ(driver->Text(Item(IDC_SEARCHTEXT)), c.search);
        Close();
    }
}

TEST_F(DialogTest, ClipboardTextStartsSelectedInTheSearchField) {
    driver = std::make_unique<lx::test::Driver>(folder.ModulePath(), folder.WindowsDir());
    driver->SetClipboard("etxe");
    driver->Start();
    hDlg = driver->FindTopLevel("Lexaro");
    ASSERT_NE(hDlg, nullptr);
    // Started at 99 so that values left unwritten could not pass for a selection. The expected 0
    // to 4 covers the whole word.
    DWORD start = 99;
    DWORD end = 99;
    SendMessage(Item(IDC_SEARCHTEXT), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 4u);
    Close();
}

TEST_F(DialogTest, EnterWithBaiDisabledNeitherEndsNorTouchesTheClipboard) {
    Start();
    // Set after the start, so it does not become the search text; from here on, only the Enter key
    // could change it.
    driver->SetClipboard("keep me");
    LookUp("etxf");  // no match: nothing in the result field
    ASSERT_FALSE(OkEnabled());
    driver->Key(VK_RETURN);
    EXPECT_TRUE(driver->Running());
    EXPECT_EQ(driver->Clipboard(), "keep me");
    Close();
}

TEST_F(DialogTest, EmptySearchTextShowsTheFirstFifteenEntries) {
    Start();
    LookUp("");
    Strings rows = Rows();
    ASSERT_EQ(rows.size(), 15u);
    EXPECT_EQ(rows[0], "aita");
    // The rows are shown from the beginning, but an empty text equals no headword, so none is
    // selected and there is nothing to copy.
    EXPECT_EQ(Selected(), -1);
    EXPECT_EQ(Result(), "");
    EXPECT_FALSE(OkEnabled());
    Close();
}

TEST_F(DialogTest, OkPutsTheResultFieldOnTheClipboardAndEnds) {
    Start();
    driver->SetClipboard("before");
    LookUp("etxe");
    ClearResultByHand();
    // The selected translation is still "house", so the clipboard shows that the field's own text
    // is copied and not the list's choice.
    driver->Type("etxea");
    Press(IDOK);
    EXPECT_FALSE(driver->Running());
    EXPECT_EQ(driver->Clipboard(), "etxea");
    EXPECT_EQ(folder.Setting("Gainean"), "0");
}

TEST_F(DialogTest, CancelLeavesTheClipboardAndWritesTheSettings) {
    Start();
    driver->SetClipboard("keep me");
    LookUp("etxe");
    // Cancelling skips only the copy; the settings are written just as they are after "Bai".
    Press(IDCANCEL);
    EXPECT_FALSE(driver->Running());
    EXPECT_EQ(driver->Clipboard(), "keep me");
    EXPECT_EQ(folder.Setting("Azken hizkuntza"), "Ingelesa");
}

TEST_F(DialogTest, EscapeIsCancel) {
    Start();
    driver->SetClipboard("keep me");
    driver->Key(VK_ESCAPE);
    EXPECT_FALSE(driver->Running());
    EXPECT_EQ(driver->Clipboard(), "keep me");
    EXPECT_TRUE(folder.HasSettings());
}

TEST_F(DialogTest, OkIsEnabledExactlyWhileTheResultFieldHoldsText) {
    Start();
    EXPECT_FALSE(OkEnabled());
    LookUp("etxe");
    EXPECT_TRUE(OkEnabled()) << "set by the program";
    ClearResultByHand();
    EXPECT_FALSE(OkEnabled()) << "emptied by hand";
    driver->Type("x");
    EXPECT_TRUE(OkEnabled()) << "typed";
    // The button has to follow changes made by the program as well as typing, so this look-up
    // without a match must disable it again.
    LookUp("etxf");  // no match: the program empties the field
    EXPECT_EQ(Result(), "");
    EXPECT_FALSE(OkEnabled());
    LookUp("gizon");
    EXPECT_EQ(Result(), "man");
    EXPECT_TRUE(OkEnabled());
    Close();
}

TEST_F(DialogTest, ChoosingARowShowsItsTranslations) {
    Start();
    LookUp("etxe");
    // Index 5 is the row just below the match at 4. The list is not rebuilt around the clicked
    // row, so Up leads back to "etxe".
    ClickRow(*driver, Item(IDC_HEADWORDS), 5);
    EXPECT_EQ(Selected(), 5);
    EXPECT_EQ(Translations(), (Strings{"man"}));
    EXPECT_EQ(Result(), "man");
    driver->Key(VK_UP);
    EXPECT_EQ(Translations(), (Strings{"house", "home", "building"}));
    EXPECT_EQ(Result(), "house");
    Close();
}

TEST_F(DialogTest, ChoosingATranslationPutsItInTheResultField) {
    Start();
    LookUp("etxe");
    ClickRow(*driver, Item(IDC_TRANSLATIONS), 2);
    EXPECT_EQ(Result(), "building");
    driver->Key(VK_UP);
    EXPECT_EQ(Result(), "home");
    Close();
}

TEST_F(DialogTest, EachDictionaryButtonLooksUpInItsOwnDictionary) {
    // A single & marks the access key and does not appear in the label, even at the very end,
    // while && stands for one real &.
    folder.WriteConfig(
        "[Lexaro]\nHizkuntzak=Proba\n[Proba]\n"
        "1=&Bat,DB1\n2=&&Bi,DB2\n3=H&iru,DB3\n4=Lau&,DB4\n5=Bost,DB5\n");
    const char* labels[] = {"Bat", "&Bi", "Hiru", "Lau", "Bost"};
    for (int k = 0; k < 5; ++k) {
        std::string item = "itzulpena" + std::to_string(k + 1);
        folder.WriteProgramFile("LEXARO.DB" + std::to_string(k + 1),
                                PlainDictionary({{"hitz", item}}));
    }
    Start();
    // The buttons are pressed out of order, and the headword is the same in all five files, so
    // only the translation tells whether the right one was opened.
    for (int k : {2, 0, 4, 1, 3}) {
        SCOPED_TRACE("button " + std::to_string(k + 1));
        LookUp("hitz", k);
        EXPECT_EQ(Translations(), (Strings{"itzulpena" + std::to_string(k + 1)}));
        EXPECT_EQ(Label(), labels[k]);
    }
    Close();
}

TEST_F(DialogTest, TypingInTheSearchFieldLooksNothingUp) {
    Start();
    driver->Click(Item(IDC_SEARCHTEXT));
    driver->Type("etxe");
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Result(), "");
    Close();
}

TEST_F(DialogTest, LanguageChangeEmptiesTheListsAndRelabelsTheButtons) {
    Start();
    LookUp("etxe");
    ASSERT_EQ(Result(), "house");
    ChooseLanguage(*driver, hDlg, 1);
    EXPECT_EQ(driver->Text(Item(IDC_LANGUAGE)), "Gaztelania");
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(Translations().empty());
    EXPECT_EQ(Result(), "");
    EXPECT_FALSE(OkEnabled());
    EXPECT_TRUE(driver->Visible(Item(IDC_DICTBUTTON1)));
    // The second language names a single dictionary, so the button for a second one is hidden.
    EXPECT_FALSE(driver->Visible(Item(IDC_DICTBUTTON2)));
    EXPECT_EQ(Label(), "Euskaratik") << "the label keeps the last button's text";
    EXPECT_EQ(driver->Text(Item(IDC_SEARCHTEXT)), "etxe");

    // The search text outlived the change of language, so pressing the button is enough to look it
    // up in the new dictionary.
    Press(IDC_DICTBUTTON1);
    EXPECT_EQ(Translations(), (Strings{"casa"}));
    Close();
    EXPECT_EQ(folder.Setting("Azken hizkuntza"), "Gaztelania");
}

TEST_F(DialogTest, LanguageChangeClosesEveryOpenDictionary) {
    Start();
    LookUp("etxe");
    ASSERT_EQ(Result(), "house");
    // A new file under the same name: only a dictionary opened again sees it.
    folder.WriteProgramFile("LEXARO.EIN", PlainDictionary({{"etxe", "dwelling"}}));
    Press(IDC_DICTBUTTON1);
    EXPECT_EQ(Result(), "house") << "the open stream still reads the old file";
    // Changing away and back returns to the same dictionary name, which shows that the change
    // itself closes the file, whichever language is chosen next.
    ChooseLanguage(*driver, hDlg, 1);
    ChooseLanguage(*driver, hDlg, 0);
    EXPECT_EQ(driver->Text(Item(IDC_LANGUAGE)), "Ingelesa");
    Press(IDC_DICTBUTTON1);
    EXPECT_EQ(Result(), "dwelling");
    Close();
}

TEST_F(DialogTest, FieldsHoldEightyCharactersAndBaiCopiesThemAll) {
    struct Case {
        std::size_t typed;
        std::size_t shown;  // in the field, and on the clipboard after "Bai"
    };
    for (const Case& c : {Case{1, 1}, Case{79, 79}, Case{80, 80}, Case{85, 80}}) {
        SCOPED_TRACE("typed " + std::to_string(c.typed));
        // "Bai" ends the program, so each round starts it again. With 85 characters typed, the
        // last five are refused and 80 reach the clipboard.
        Start();
        LookUp("etxe");
        ClearResultByHand();
        driver->Type(std::string(c.typed, 'r'));
        EXPECT_EQ(Result(), std::string(c.shown, 'r'));
        Press(IDOK);
        EXPECT_EQ(driver->Clipboard(), std::string(c.shown, 'r'));
    }
    // A translation of 80 characters, as the file format allows, chosen from the list.
    folder.WriteProgramFile("LEXARO.INE", PlainDictionary({{"house", std::string(80, 't')}}));
    Start();
    LookUp("house", 1);
    EXPECT_EQ(Result(), std::string(80, 't'));
    Press(IDOK);
    EXPECT_EQ(driver->Clipboard(), std::string(80, 't'));
}

TEST_F(DialogTest, AlwaysOnTopTogglesAtOnceAndIsSaved) {
    Start();
    HWND hBox = Item(IDC_ALWAYSONTOP);
    // The setting starts off, and an odd number of presses leaves it on, which is the state
    // expected in the saved value.
    const bool expected[] = {true, false, true};
    for (bool onTop : expected) {
        Press(IDC_ALWAYSONTOP);
        EXPECT_EQ(driver->Topmost(hDlg), onTop);
        EXPECT_EQ(driver->Checked(hBox), onTop);
    }
    Close();
    EXPECT_EQ(folder.Setting("Gainean"), "1");
}

TEST_F(DialogTest, UnreadableDictionaryKeepsTheTranslationsAndResult) {
    struct Case {
        const char* what;
        bool present;
        std::string bytes;
    };
    const Case cases[] = {
        {"missing file", false, ""},
        {"wrong signature", true, std::string(100, 'x')},
        {"shorter than its header", true, "Lexaro 1.0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.present) {
            folder.WriteProgramFile("LEXARO.INE", c.bytes);
        } else {
            folder.RemoveProgramFile("LEXARO.INE");
        }
        Start();
        // A successful look-up in the other dictionary comes first, so there are translations and
        // a result that the failure could wrongly clear.
        LookUp("etxe");
        ASSERT_EQ(Result(), "house");
        // Pressed twice because a failed opening must not count as an open dictionary: the second
        // press has to try again and report the same message.
        for (int attempt = 0; attempt < 2; ++attempt) {
            Press(IDC_DICTBUTTON2);
            ASSERT_TRUE(driver->MessageBoxOpen()) << "attempt " << attempt;
            EXPECT_EQ(driver->OpenMessageBox().text, "Ez dut hiztegia aurkitu");
            driver->AnswerMessageBox(IDOK);
            // Only the headwords are emptied. The label still changes to the button that was
            // pressed, although the translations below it come from the earlier look-up.
            EXPECT_TRUE(Rows().empty());
            EXPECT_EQ(Translations(), (Strings{"house", "home", "building"}));
            EXPECT_EQ(Result(), "house");
            EXPECT_TRUE(OkEnabled());
            EXPECT_EQ(Label(), "Ingelesetik");
        }
        Close();
    }
}

}  // namespace
}  // namespace shelltest
