// The user's own dictionaries: lexaro/LEXARO.CFG in the user's data folder, read after the
// program's configuration, through the real WinMain.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/config.h"
#include "engine/engine.h"
#include "resources/resource.h"
#include "tests/shell/program_fixture.h"

namespace shelltest {
namespace {

namespace fs = std::filesystem;

// The path is fixed when the test is compiled, so the file may still be absent at run time; the
// analyser test checks for it and skips.
const char kBasqueAnalyser[] = LEXARO_PROGRAM_DIR "/eu-en.lxa";  // compiled by the build

// The base of the tests here. The constructor writes only the program's side, two languages with a
// dictionary each; a test adds the user's file before Start(), because the configuration is read
// as the program starts. The two dictionaries translate etxe differently, so the answer tells
// which file was opened.
class UserConfigTest : public ProgramTest {
  protected:
    UserConfigTest() {
        folder.WriteConfig(kTwoLanguages);
        folder.WriteProgramFile("LEXARO.EIN", PlainDictionary({{"etxe", "house"}}));
        folder.WriteProgramFile("LEXARO.EGA", PlainDictionary({{"etxe", "casa"}}));
    }
    std::vector<std::string> Languages() const { return driver->Items(Item(IDC_LANGUAGE)); }
    // The labels of the visible buttons, "" for a hidden one.
    std::vector<std::string> Buttons() const {
        std::vector<std::string> labels;
        // The result has kSlotCount places, hidden buttons included, so a button's index here is
        // its slot. The button ids must follow one another from IDC_DICTBUTTON1.
        for (int i = 0; i < kSlotCount; ++i) {
            HWND hButton = Item(IDC_DICTBUTTON1 + i);
            labels.push_back(driver->Visible(hButton) ? driver->Text(hButton) : "");
        }
        return labels;
    }
    // The result of looking etxe up with the button, after choosing the language.
    std::string Answer(int language, int button) {
        // Both arguments count from 0, the language by its place in the list. The choice stays in
        // force afterwards, so a Buttons() call that follows shows this language's buttons.
        ChooseLanguage(*driver, hDlg, language);
        LookUp("etxe", button);
        return Result();
    }
};

TEST_F(UserConfigTest, UserLanguagesComeAfterTheProgramsAndButtonsJoinTheirLanguage) {
    // The user's file writes gaztelania in small letters where the program has Gaztelania, so the
    // merge must ignore case. Its button 1 cannot displace the program's button 1 and lands in the
    // second place.
    folder.WriteUserFile("LEXARO.CFG",
                         "[Lexaro]\nHizkuntzak=gaztelania,Frantsesa\n"
                         "[Gaztelania]\n1=&Nirea,NIR\n"
                         "[Frantsesa]\n1=&Euskaratik,EFR\n");
    folder.WriteUserFile("LEXARO.NIR", PlainDictionary({{"etxe", "hogar"}}));
    folder.WriteUserFile("LEXARO.EFR", PlainDictionary({{"etxe", "maison"}}));
    Start();
    EXPECT_EQ(Languages(), (std::vector<std::string>{"Ingelesa", "Gaztelania", "Frantsesa"}))
        << "a language both files list is offered once, where the program has it";
    EXPECT_EQ(Answer(0, 0), "house");
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"&Euskaratik", "&Ingelesetik", "", "", ""}));
    EXPECT_EQ(Answer(1, 0), "casa");
    EXPECT_EQ(Answer(1, 1), "hogar");
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"&Euskaratik", "&Nirea", "", "", ""}));
    // The slots hold the dictionaries of the language chosen last, here Gaztelania, so this has to
    // come before Answer(2, 0) changes it.
    EXPECT_EQ(std::string(aSlots[1].path), folder.UserFolder() + "/LEXARO.NIR");
    EXPECT_EQ(Answer(2, 0), "maison");
    EXPECT_TRUE(driver->MessageBoxes().empty());
    Close();
    // Read after Close(), when the program has ended; the last language chosen was the third,
    // Frantsesa.
    EXPECT_EQ(folder.Setting("Azken hizkuntza"), "Frantsesa");
}

TEST_F(UserConfigTest, TheLimitsOfFourLanguagesAndFiveButtonsHold) {
    struct Case {
        const char* what;
        std::string program;  // the program's configuration
        std::string user;     // the user's
        std::vector<std::string> languages;
        std::vector<std::string> buttons;  // of the first language
    };
    // The program's entries take their places first and the user's fill what is left. With A,B,C
    // and D,E, D becomes the fourth language and E is dropped. A button's number in the user's
    // file is not its place: with four program buttons, the user's button 1 goes to the fifth
    // place and button 2 finds none.
    const Case cases[] = {
        {"four languages in all",
         "[Lexaro]\nHizkuntzak=A,B,C\n",
         "[Lexaro]\nHizkuntzak=D,E\n",
         {"A", "B", "C", "D"},
         {"", "", "", "", ""}},
        {"the program's four leave no room",
         "[Lexaro]\nHizkuntzak=A,B,C,D,E\n",
         "[Lexaro]\nHizkuntzak=F\n",
         {"A", "B", "C", "D"},
         {"", "", "", "", ""}},
        {"the user's buttons take the free places in turn",
         "[Lexaro]\nHizkuntzak=A\n[A]\n1=&Bat,B1\n3=&Hiru,B3\n",
         "[Lexaro]\nHizkuntzak=A\n[A]\n2=&Lehena,U1\n4=&Bigarrena,U2\n5=&Hirugarrena,U3\n",
         {"A"},
         {"&Bat", "&Lehena", "&Hiru", "&Bigarrena", "&Hirugarrena"}},
        {"five buttons in all",
         "[Lexaro]\nHizkuntzak=A\n[A]\n1=&Bat,B1\n2=&Bi,B2\n3=&Hiru,B3\n4=&Lau,B4\n",
         "[A]\n1=&Lehena,U1\n2=&Bigarrena,U2\n",
         {"A"},
         {"&Bat", "&Bi", "&Hiru", "&Lau", "&Lehena"}},
        {"a language of the user's only",
         "[Lexaro]\nHizkuntzak=A\n",
         "[Lexaro]\nHizkuntzak=Z\n[Z]\n1=&Lehena,U1\n",
         {"A", "Z"},
         {"", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are rewritten for each case, and each case starts and closes the program, so
        // nothing of the previous configuration is left in the lists.
        folder.WriteConfig(c.program);
        folder.WriteUserFile("LEXARO.CFG", c.user);
        Start();
        EXPECT_EQ(Languages(), c.languages);
        // No language has been chosen since the start, so these are the buttons of the first one.
        EXPECT_EQ(Buttons(), c.buttons);
        Close();
    }
}

// Whatever the user's file holds, the program's own languages and buttons stay as they are.
TEST_F(UserConfigTest, ABadUserFileLeavesTheProgramsOwnDictionariesAsTheyAre) {
    // This dictionary exists so that a user's button wrongly put in the program's place would
    // answer hogar instead of house.
    folder.WriteUserFile("LEXARO.NIR", PlainDictionary({{"etxe", "hogar"}}));
    std::string huge = "[Lexaro]\nHizkuntzak=Frantsesa\n[Frantsesa]\n1=&Nirea,NIR\n";
    // The text before the padding is a valid configuration, and the padding alone is as long as
    // the limit. Frantsesa missing from the expected list therefore shows that an oversized file
    // is dropped whole, not read up to the limit.
    huge.append(static_cast<std::size_t>(kMaxProfileBytes), ';');
    std::string many = "[Lexaro]\nHizkuntzak=";
    // The names run from L0 to L199. The program's two languages leave two places, so only L0 and
    // L1 are expected.
    for (int i = 0; i < 200; ++i) {
        many += "L" + std::to_string(i) + ",";
    }
    struct Case {
        const char* what;
        std::string user;
        std::vector<std::string> languages;
    };
    // The first text is given with its length because it holds zero bytes, at which a plain
    // literal would end; 10 counts its nine characters and the closing zero. The name of 300
    // characters is expected cut to its first 19, not refused.
    const Case cases[] = {
        {"bytes that are no text",
         std::string("\0\xFF[\x01]\n=\0=", 10),
         {"Ingelesa", "Gaztelania"}},
        {"over the size a configuration may have", huge, {"Ingelesa", "Gaztelania"}},
        {"too many languages", many, {"Ingelesa", "Gaztelania", "L0", "L1"}},
        {"a language name of 300 characters",
         "[Lexaro]\nHizkuntzak=" + std::string(300, 'x') + "\n",
         {"Ingelesa", "Gaztelania", std::string(19, 'x')}},
        {"a button over the program's own",
         "[Ingelesa]\n1=&Nirea,NIR\n2=&Bigarrena,NIR\n",
         {"Ingelesa", "Gaztelania"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.WriteUserFile("LEXARO.CFG", c.user);
        Start();
        EXPECT_EQ(Languages(), c.languages);
        EXPECT_EQ(Answer(0, 0), "house");
        // The first language is still chosen from the line before. Its two program buttons hold
        // places 1 and 2, so the second must keep its label even when the user's file defines a
        // button 2.
        EXPECT_EQ(driver->Text(Item(IDC_DICTBUTTON2)), "&Ingelesetik");
        EXPECT_EQ(Answer(1, 0), "casa");
        EXPECT_TRUE(driver->MessageBoxes().empty());
        Close();
    }
}

TEST_F(UserConfigTest, TheUsersFileNamesFilesOfItsOwnFolderOnly) {
    // The program's dictionary, reached from the user's folder, is what a separator would open.
    const std::string reach = "../../prog/LEXARO.EIN";
    // A button's second field follows "LEXARO." in the file name, so a definition starting X/..
    // leads through a folder LEXARO.X. Without that folder the path would fail to open whatever
    // the program does with separators.
    fs::create_directories(folder.UserFolder() + "/LEXARO.X");
    struct Case {
        const char* what;
        std::string definition;
    };
    const Case cases[] = {
        {"a relative path", "&Nirea,X/" + reach},
        {"a full path", "&Nirea,/" + folder.ProgramDir() + "/LEXARO.EIN"},
        {"backslashes", "&Nirea,X\\..\\..\\..\\prog\\LEXARO.EIN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.WriteUserFile("LEXARO.CFG", "[Lexaro]\nHizkuntzak=Z\n[Z]\n1=" + c.definition + "\n");
        Start();
        // Z comes after the program's two languages, hence index 2.
        ChooseLanguage(*driver, hDlg, 2);
        EXPECT_TRUE(driver->Visible(Item(IDC_DICTBUTTON1)));
        // The definition still gives a button with its label, but a disabled one: the file name is
        // refused, not the whole entry. The look-up below then confirms that no rows come from the
        // program's dictionary.
        EXPECT_FALSE(driver->Enabled(Item(IDC_DICTBUTTON1))) << "the button names no dictionary";
        LookUp("etxe");
        EXPECT_TRUE(Rows().empty());
        Close();
    }
}

TEST_F(UserConfigTest, AUserFolderOfAnyPathIsFound) {
    struct Case {
        const char* what;
        std::string data;  // the user's data folder, under the test's folder
    };
    const Case cases[] = {
        {"a path over 79 characters", std::string(90, 'd')},
        {"letters outside Windows-1252", "\u0142\u00F3d\u017A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string data = folder.UserDataDir() + "/" + c.data;
        fs::create_directories(data + "/lexaro");
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before the program starts and reads it.
        std::ofstream(data + "/lexaro/LEXARO.CFG") << "[Lexaro]\nHizkuntzak=Z\n[Z]\n1=&Nirea,NIR\n";
        std::ofstream(data + "/lexaro/LEXARO.NIR", std::ios::binary)
            << PlainDictionary({{"etxe", "maison"}});
        // The data folder is the driver's third argument. These lines stand in for the fixture's
        // Start(), so hDlg has to be set by hand before Answer() can use it.
        driver = std::make_unique<lx::test::Driver>(folder.ModulePath(), folder.WindowsDir(), data);
        driver->Start();
        hDlg = driver->FindTopLevel("Lexaro");
        ASSERT_NE(hDlg, nullptr);
        EXPECT_EQ(Answer(2, 0), "maison");
        EXPECT_TRUE(driver->MessageBoxes().empty());
        Close();
    }
}

TEST_F(UserConfigTest, AProgramFolderThatIsTheUsersFolderIsReadOnce) {
    folder.WriteUserFile("LEXARO.CFG", "[Lexaro]\nHizkuntzak=Z\n[Z]\n1=&Nirea,NIR\n");
    folder.WriteUserFile("LEXARO.NIR", PlainDictionary({{"etxe", "maison"}}));
    // The program's path lies in the user's folder, so both configurations are the same file.
    driver = std::make_unique<lx::test::Driver>(folder.UserFolder() + "/LEXARO.EXE",
                                                folder.WindowsDir(), folder.UserDataDir());
    driver->Start();
    hDlg = driver->FindTopLevel("Lexaro");
    ASSERT_NE(hDlg, nullptr);
    EXPECT_EQ(Languages(), (std::vector<std::string>{"Z"}));
    // This is the check that tells one reading from two: a repeated language is offered once
    // anyway, but on a second reading &Nirea would join Z again as another button.
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"&Nirea", "", "", "", ""}));
    EXPECT_EQ(Answer(0, 0), "maison");
    Close();
}

TEST_F(UserConfigTest, AUserDictionaryTakesTheAnalyserBesideIt) {
    if (!fs::exists(kBasqueAnalyser)) {
        GTEST_SKIP() << kBasqueAnalyser << " is not installed";
    }
    // copy_file does not create folders, so the user's folder must exist first.
    fs::create_directories(folder.UserFolder());
    fs::copy_file(kBasqueAnalyser, folder.UserFolder() + "/LEXARO.NIR.bin");
    folder.WriteUserFile("LEXARO.NIR", PlainDictionary({{"etxe", "maison"}}));
    struct Case {
        const char* what;
        std::string analyser;  // the [Analizatzaileak] value
        const char* selected;  // what etxean selects
    };
    // All three values lead to the same existing file, so only the form of the name can make the
    // difference. The dictionary holds etxe but not etxean, and etxe is selected only when the
    // analyser has been taken.
    const Case cases[] = {
        {"a name in the user's folder", "LEXARO.NIR.bin", "etxe"},
        {"a full path is no analyser of the user's", folder.UserFolder() + "/LEXARO.NIR.bin", ""},
        {"nor a path through a folder", "../lexaro/LEXARO.NIR.bin", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The key under [Analizatzaileak] is the dictionary's own NIR, the same as in the button's
        // definition.
        folder.WriteUserFile("LEXARO.CFG",
                             "[Lexaro]\nHizkuntzak=Z\n[Z]\n1=&Nirea,NIR\n[Analizatzaileak]\nNIR=" +
                                 c.analyser + "\n");
        Start();
        ChooseLanguage(*driver, hDlg, 2);
        LookUp("etxean");
        const std::vector<std::string> rows = Rows();
        const int selected = Selected();
        // A negative index means that no row is selected; it becomes an empty string here so that
        // it never reaches rows.at().
        EXPECT_EQ(selected >= 0 ? rows.at(static_cast<std::size_t>(selected)) : "", c.selected);
        Close();
    }
}

TEST_F(UserConfigTest, AUserFileThatIsNoFileIsNone) {
    fs::create_directories(folder.UserFolder());
    // Opening a pipe for reading normally waits until someone opens it for writing, and nobody
    // does here. A program that simply opened the path would hang in Start().
    ASSERT_EQ(::mkfifo((folder.UserFolder() + "/LEXARO.CFG").c_str(), 0600), 0);
    Start();
    EXPECT_EQ(Languages(), (std::vector<std::string>{"Ingelesa", "Gaztelania"}))
        << "a pipe in the file's place neither stops the start nor gives languages";
    EXPECT_EQ(Answer(0, 0), "house");
    Close();
}

}  // namespace
}  // namespace shelltest
