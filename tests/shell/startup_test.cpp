// Start-up, settings and languages, and the end of the program, through the real WinMain.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/config.h"
#include "engine/engine.h"
#include "platform/resource/instance.h"
#include "platform/resource/resource_data.h"
#include "resources/program_resources.h"
#include "resources/resource.h"
#include "shell/shell.h"
#include "tests/shell/program_fixture.h"

namespace shelltest {
namespace {

namespace fs = std::filesystem;

class StartupTest : public ProgramTest {
  protected:
    StartupTest() {
        folder.WriteConfig(kTwoLanguages);
        folder.WriteProgramFile("LEXARO.EIN", PlainDictionary(NumberedEntries(20)));
    }
    std::string Language() const { return driver->Text(Item(IDC_LANGUAGE)); }
    POINT DialogCorner() const {
        RECT rc = driver->Rect(hDlg);
        return {rc.left, rc.top};
    }
};

TEST_F(StartupTest, WithoutSettingsOpensAtDefaultsOnTheFirstLanguage) {
    Start();
    EXPECT_EQ(DialogCorner().x, 100);
    EXPECT_EQ(DialogCorner().y, 100);
    EXPECT_FALSE(driver->Topmost(hDlg));
    EXPECT_FALSE(driver->Checked(Item(IDC_ALWAYSONTOP)));
    EXPECT_EQ(driver->Items(Item(IDC_LANGUAGE)),
              (std::vector<std::string>{"Ingelesa", "Gaztelania"}));
    EXPECT_EQ(Language(), "Ingelesa");
    EXPECT_FALSE(driver->Enabled(Item(IDOK)));
    Close();
    EXPECT_EQ(folder.Setting("x"), "100");
    EXPECT_EQ(folder.Setting("y"), "100");
    EXPECT_EQ(folder.Setting("Gainean"), "0");
    EXPECT_EQ(folder.Setting("Azken hizkuntza"), "Ingelesa");
}

TEST_F(StartupTest, SettingsAreReadBackAndWrittenNormalised) {
    folder.WriteSettings("[Lexaro]\nx=30\ny=40\nGainean=2\nAzken hizkuntza=Gaztelania\n");
    Start();
    EXPECT_EQ(DialogCorner().x, 30);
    EXPECT_EQ(DialogCorner().y, 40);
    EXPECT_TRUE(driver->Topmost(hDlg)) << "Gainean=2 counts as on";
    EXPECT_TRUE(driver->Checked(Item(IDC_ALWAYSONTOP)));
    EXPECT_EQ(Language(), "Gaztelania");
    Close();
    EXPECT_EQ(folder.Setting("Gainean"), "1");
    EXPECT_EQ(folder.Setting("x"), "30");
    EXPECT_EQ(folder.Setting("Azken hizkuntza"), "Gaztelania");
}

TEST_F(StartupTest, AStartClearsAwayWhatASaveKilledDuringTheLastExitLeft) {
    folder.WriteSettings("[Lexaro]\nx=30\ny=40\n");
    const fs::path leftover = fs::path(folder.WindowsDir()) / "LEXARO.INI.new";
    std::ofstream(leftover, std::ios::binary) << "[Lexaro]\nx=3";
    Start();
    EXPECT_FALSE(fs::exists(leftover)) << "the half-written save is still there after the start";
    EXPECT_EQ(DialogCorner().x, 30) << "the settings are read from LEXARO.INI, not the leftover";
    Close();
}

TEST_F(StartupTest, LastLanguageIsChosenAgainByName) {
    struct Case {
        const char* saved;
        const char* chosen;
        const char* savedAtExit;
    };
    const Case cases[] = {
        {"Gaztelania", "Gaztelania", "Gaztelania"},
        {"gaz", "Gaztelania", "Gaztelania"},  // a prefix, ignoring case
        {"INGE", "Ingelesa", "Ingelesa"},
        {"Frantsesa", "Ingelesa", "Ingelesa"},  // no longer listed: the first one
        {"", "Ingelesa", "Ingelesa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("saved language: '") + c.saved + "'");
        folder.WriteSettings(std::string("[Lexaro]\nAzken hizkuntza=") + c.saved + "\n");
        Start();
        EXPECT_EQ(Language(), c.chosen);
        Close();
        EXPECT_EQ(folder.Setting("Azken hizkuntza"), c.savedAtExit);
    }
}

TEST_F(StartupTest, LanguageListIsSplitAtCommasAndSpaces) {
    struct Case {
        const char* list;
        std::vector<std::string> languages;
    };
    const Case cases[] = {
        {"Ingelesa, Frantsesa", {"Ingelesa", "Frantsesa"}},
        {",,Ingelesa,,Frantsesa", {"Ingelesa", "Frantsesa"}},
        {"Ingelesa Frantsesa  Alemana", {"Ingelesa", "Frantsesa", "Alemana"}},
        {"A,B,C,D,E,F", {"A", "B", "C", "D"}},  // only the first four
        {" , ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("list: '") + c.list + "'");
        folder.WriteConfig(std::string("[Lexaro]\nHizkuntzak=") + c.list + "\n");
        Start();
        EXPECT_EQ(driver->Items(Item(IDC_LANGUAGE)), c.languages);
        Close();
    }
}

TEST_F(StartupTest, AProgramFolderOfAnyPathFindsItsCompanions) {
    struct Case {
        const char* what;
        std::string folder;  // UTF-8, under the program folder
    };
    const Case cases[] = {
        {"a path over 79 characters", std::string(90, 'd')},
        {"letters outside Windows-1252", "\u0142\u00F3d\u017A"},
        {"both", std::string(40, 'e') + "/" + std::string(40, 'f') + "/\u0142\u00F3d\u017A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = folder.ProgramDir() + "/" + c.folder;
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/LEXARO.CFG") << kTwoLanguages;
        std::ofstream(dir + "/LEXARO.EIN", std::ios::binary) << PlainDictionary(BasqueWords());
        driver.reset();
        driver = std::make_unique<lx::test::Driver>(dir + "/LEXARO.EXE", folder.WindowsDir());
        driver->Start();
        hDlg = driver->FindTopLevel("Lexaro");
        ASSERT_NE(hDlg, nullptr);
        EXPECT_EQ(driver->Items(Item(IDC_LANGUAGE)),
                  (std::vector<std::string>{"Ingelesa", "Gaztelania"}));
        EXPECT_TRUE(driver->Visible(Item(IDC_DICTBUTTON1)));
        LookUp("etxe");
        EXPECT_EQ(Result(), "house");
        EXPECT_TRUE(driver->MessageBoxes().empty());
        Close();
    }
}

TEST_F(StartupTest, ConfigurationWithoutLanguagesHidesAllButtonsAndForgetsTheLanguage) {
    folder.WriteConfig("[Ingelesa]\n1=&Euskaratik,EIN\n");
    folder.WriteSettings("[Lexaro]\nAzken hizkuntza=Ingelesa\n");
    Start();
    EXPECT_TRUE(driver->Items(Item(IDC_LANGUAGE)).empty());
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(driver->Visible(Item(IDC_DICTBUTTON1 + i))) << "button " << i + 1;
    }
    Close();
    EXPECT_EQ(folder.Setting("Azken hizkuntza"), "");
}

TEST_F(StartupTest, MissingConfigurationFileStartsWithNothingToLookUp) {
    folder.RemoveProgramFile("LEXARO.CFG");
    Start();
    EXPECT_TRUE(driver->Items(Item(IDC_LANGUAGE)).empty());
    EXPECT_FALSE(driver->Visible(Item(IDC_DICTBUTTON1)));
    Close();
}

TEST_F(StartupTest, ButtonDefinitionsGiveLabelsStatesAndDictionaries) {
    struct Case {
        const char* definition;  // "" for a missing key
        bool visible;
        bool enabled;
        const char* label;
        const char* file;  // the dictionary file the button opens, or null
    };
    const Case cases[] = {
        {"&Ingelesa,ING", true, true, "&Ingelesa", "LEXARO.ING"},
        {"&Ingelesa ING", true, true, "&Ingelesa", "LEXARO.ING"},
        {"&Ingelesa, ING", true, true, "&Ingelesa", "LEXARO. ING"},  // the space is kept
        {",&Ingelesa,ING", true, true, ",&Ingelesa", "LEXARO.ING"},
        {"&Ingelesa,I,NG", true, true, "&Ingelesa", "LEXARO.I,NG"},
        {"&Ingelesa", true, false, "&Ingelesa", nullptr},
        {"&Ingelesa,", true, false, "&Ingelesa", nullptr},
        {" , ,", false, false, "", nullptr},
        {"", false, false, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("definition: '") + c.definition + "'");
        std::string config = "[Lexaro]\nHizkuntzak=Ingelesa\n[Ingelesa]\n";
        if (*c.definition != '\0') {
            config += std::string("1=") + c.definition + "\n";
        }
        folder.WriteConfig(config);
        if (c.file != nullptr) {
            folder.WriteProgramFile(c.file, PlainDictionary({{"etxe", "house"}}));
        }
        Start();
        HWND hButton = Item(IDC_DICTBUTTON1);
        EXPECT_EQ(driver->Visible(hButton), c.visible);
        if (c.visible) {
            EXPECT_EQ(driver->Enabled(hButton), c.enabled);
            EXPECT_EQ(driver->Text(hButton), c.label);
        }
        if (c.file != nullptr) {
            LookUp("etxe");
            EXPECT_EQ(Rows(), (std::vector<std::string>{"etxe"}));
            EXPECT_TRUE(driver->MessageBoxes().empty());
            folder.RemoveProgramFile(c.file);
        }
        Close();
    }
}

TEST_F(StartupTest, AnExtensionWithAPathSeparatorGivesNoDictionary) {
    // LEXARO.X is a folder: through it a separator would reach any file.
    std::filesystem::create_directory(folder.ProgramDir() + "/LEXARO.X");
    folder.WriteProgramFile("LEXARO.ING", PlainDictionary({{"etxe", "house"}}));
    for (const char* extension :
         {"X/../LEXARO.ING", "X/../../prog/LEXARO.ING", "X\\..\\LEXARO.ING", "/LEXARO.ING"}) {
        SCOPED_TRACE(extension);
        folder.WriteConfig(std::string("[Lexaro]\nHizkuntzak=Ingelesa\n[Ingelesa]\n1=&Q,") +
                           extension + "\n");
        Start();
        EXPECT_TRUE(driver->Visible(Item(IDC_DICTBUTTON1)));
        EXPECT_FALSE(driver->Enabled(Item(IDC_DICTBUTTON1)));
        LookUp("etxe");
        EXPECT_TRUE(Rows().empty());
        Close();
    }
}

TEST_F(StartupTest, EachButtonNumberReadsItsOwnKey) {
    folder.WriteConfig("[Lexaro]\nHizkuntzak=Ingelesa\n[Ingelesa]\n2=&Bi,DB2\n5=&Bost,DB5\n");
    Start();
    const bool visible[] = {false, true, false, false, true};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(driver->Visible(Item(IDC_DICTBUTTON1 + i)), visible[i]) << "button " << i + 1;
    }
    EXPECT_EQ(driver->Text(Item(IDC_DICTBUTTON2)), "&Bi");
    EXPECT_EQ(driver->Text(Item(IDC_DICTBUTTON5)), "&Bost");
    Close();
}

TEST_F(StartupTest, MovedWindowIsSavedAndOpensThereAgain) {
    Start();
    driver->UserMove(hDlg, -20, 5);
    EXPECT_EQ(DialogCorner().x, -20);
    EXPECT_EQ(DialogCorner().y, 5);
    RECT host = driver->Rect(hMainWnd);
    EXPECT_EQ(host.left, -20) << "the host moves and the dialog follows it";
    Close();
    EXPECT_EQ(folder.Setting("x"), "-20");
    EXPECT_EQ(folder.Setting("y"), "5");
    Start();
    EXPECT_EQ(DialogCorner().x, -20);
    EXPECT_EQ(DialogCorner().y, 5);
    Close();
}

TEST_F(StartupTest, HostIsHiddenBehindTheDialogWithItsSize) {
    Start();
    EXPECT_FALSE(driver->Visible(hMainWnd));
    RECT host = driver->Rect(hMainWnd);
    RECT dlg = driver->Rect(hDlg);
    EXPECT_EQ(host.left, dlg.left);
    EXPECT_EQ(host.top, dlg.top);
    EXPECT_EQ(host.right - host.left, dlg.right - dlg.left);
    EXPECT_EQ(host.bottom - host.top, dlg.bottom - dlg.top);
    EXPECT_EQ(GetWindowOwner(hDlg), hMainWnd);
    std::vector<HWND> z = driver->TopLevels();
    auto dlgAt = std::find(z.begin(), z.end(), hDlg);
    ASSERT_NE(dlgAt, z.end());
    ASSERT_NE(dlgAt + 1, z.end());
    EXPECT_EQ(*(dlgAt + 1), hMainWnd) << "the host lies right behind the dialog";
    Close();
}

TEST_F(StartupTest, BothListsScrollSidewaysForLongTexts) {
    Start();
    HWND hHeadwords = Item(IDC_HEADWORDS);
    HWND hTranslations = Item(IDC_TRANSLATIONS);
    LRESULT extent = SendMessage(hHeadwords, LB_GETHORIZONTALEXTENT, 0, 0);
    RECT rc;
    GetClientRect(hHeadwords, &rc);
    EXPECT_GT(extent, rc.right - rc.left) << "room for about eighty characters";
    EXPECT_EQ(SendMessage(hTranslations, LB_GETHORIZONTALEXTENT, 0, 0), extent);
    Close();
}

TEST_F(StartupTest, CloseFromTheSystemMenuWritesTheSettingsAndLeavesTheClipboard) {
    Start();
    driver->SetClipboard("other program's text");
    driver->UserMove(hDlg, 7, 9);
    driver->SysCommand(hDlg, SC_CLOSE);
    EXPECT_FALSE(driver->Running());
    EXPECT_EQ(driver->ExitCode(), 0);
    EXPECT_EQ(folder.Setting("x"), "7");
    EXPECT_EQ(folder.Setting("y"), "9");
    EXPECT_EQ(driver->Clipboard(), "other program's text");
}

TEST_F(StartupTest, MinimisingShowsTheHostAsAnIconAndRestoringBringsTheDialogBack) {
    Start();
    driver->SysCommand(hDlg, SC_MINIMIZE);
    EXPECT_TRUE(driver->Minimized(hMainWnd));
    EXPECT_TRUE(driver->Visible(hMainWnd));
    EXPECT_FALSE(driver->Visible(hDlg));
    driver->SysCommand(hMainWnd, SC_RESTORE);
    EXPECT_FALSE(driver->Minimized(hMainWnd));
    EXPECT_TRUE(driver->Visible(hDlg));
    Close();
}

TEST_F(StartupTest, ThreeDimensionalControlsAreRegisteredForTheWholeRun) {
    Start();
    EXPECT_EQ(driver->Ctl3dCalls(),
              (std::vector<std::string>{"Ctl3dRegister", "Ctl3dAutoSubclass"}));
    Close();
    std::vector<std::string> calls = driver->Ctl3dCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "Ctl3dUnregister");
}

TEST_F(StartupTest, CompanionPathsReplaceTheProgramsLastThreeCharacters) {
    struct Case {
        std::string module;
        std::string help;
        std::string config;
    };
    const std::string long90 = "/" + std::string(78, 'd') + "/LEXARO.EXE";  // 90 characters
    const Case cases[] = {
        {"C:\\WORDS\\LEXARO.EXE", "C:\\WORDS\\LEXARO.HLP", "C:\\WORDS\\LEXARO.CFG"},
        {"/opt/lexaro/LEXARO.EXE", "/opt/lexaro/LEXARO.HLP", "/opt/lexaro/LEXARO.CFG"},
        {"/opt/lexaro/lexaro", "/opt/lexaro/lexHLP", "/opt/lexaro/lexCFG"},
        // Held to 79 characters, the path loses its end before the extension is written.
        {long90, long90.substr(0, 76) + "HLP", long90.substr(0, 76) + "CFG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("program file: " + c.module);
        driver = std::make_unique<lx::test::Driver>(c.module, folder.WindowsDir());
        driver->Start();
        EXPECT_EQ(std::string(szHelpPath), c.help);
        EXPECT_EQ(std::string(szConfigPath), c.config);
        driver.reset();
    }
}

TEST_F(StartupTest, DictionaryPathsAreMadeFromTheHelpPath) {
    struct Case {
        const char* definition;
        const char* ending;  // after the program folder
    };
    const Case cases[] = {
        {"&Ingelesa,ING", "/LEXARO.ING"},
        {"&Ingelesa, ING", "/LEXARO. ING"},
        {"&Ingelesa,ingelesa.hiztegia", "/LEXARO.ingelesa.hiztegia"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition);
        folder.WriteConfig(std::string("[Lexaro]\nHizkuntzak=Ingelesa\n[Ingelesa]\n1=") +
                           c.definition + "\n");
        Start();
        EXPECT_EQ(std::string(aSlots[0].path), folder.ProgramDir() + c.ending);
        EXPECT_EQ(std::string(aSlots[1].path), "") << "a missing key empties its slot's path";
        Close();
    }
}

TEST_F(StartupTest, LongLanguageNamesAreCutToNineteenCharacters) {
    folder.WriteConfig(
        "[Lexaro]\nHizkuntzak=Ingelesa-Amerikarra-Berria,Gaztelania\n"
        "[Ingelesa-Amerikarra]\n1=&Euskaratik,EIN\n");
    Start();
    EXPECT_EQ(driver->Items(Item(IDC_LANGUAGE)),
              (std::vector<std::string>{"Ingelesa-Amerikarra", "Gaztelania"}));
    EXPECT_EQ(driver->Text(Item(IDC_DICTBUTTON1)), "&Euskaratik")
        << "the cut name is the language's section";
    Close();
    EXPECT_EQ(folder.Setting("Azken hizkuntza"), "Ingelesa-Amerikarra");
}

TEST_F(StartupTest, ClosingWhileMinimisedSavesTheIconsPosition) {
    Start();
    driver->SysCommand(hDlg, SC_MINIMIZE);
    ASSERT_TRUE(driver->Minimized(hMainWnd));
    RECT icon = driver->Rect(hMainWnd);
    driver->SysCommand(hMainWnd, SC_CLOSE);
    EXPECT_FALSE(driver->Running());
    EXPECT_EQ(folder.Setting("x"), std::to_string(icon.left));
    EXPECT_EQ(folder.Setting("y"), std::to_string(icon.top));
}

TEST_F(StartupTest, RestoringGivesTheFocusBackToTheDialogsControl) {
    folder.WriteProgramFile("LEXARO.EIN", PlainDictionary(BasqueWords()));
    Start();
    driver->Click(Item(IDC_SEARCHTEXT));
    driver->Type("etxe");
    driver->Click(Item(IDC_DICTBUTTON1));
    ASSERT_EQ(driver->Focus(), Item(IDC_TRANSLATIONS));
    driver->SysCommand(hDlg, SC_MINIMIZE);
    driver->SysCommand(hMainWnd, SC_RESTORE);
    EXPECT_TRUE(driver->Visible(hDlg));
    EXPECT_EQ(driver->Focus(), Item(IDC_TRANSLATIONS));
    Close();
}

// A resource module like the program's, without the main dialog's template: the dialog
// cannot be made, and the program must end instead of running on with a hidden window.
TEST_F(StartupTest, NoMainDialogShowsMessage202AndEndsWithoutWritingSettings) {
    const lx::res::Module& program = lx::res::kProgramResources;
    std::vector<lx::res::Dialog> dialogs;
    for (std::size_t i = 0; i < program.dialogCount; ++i) {
        if (std::strcmp(program.dialogs[i].name, "LXMAIN") != 0) {
            dialogs.push_back(program.dialogs[i]);
        }
    }
    lx::res::Module withoutMain = program;
    withoutMain.dialogs = dialogs.data();
    withoutMain.dialogCount = dialogs.size();

    driver = std::make_unique<lx::test::Driver>(folder.ModulePath(), folder.WindowsDir());
    HINSTANCE hInstance = lx::RegisterInstance(&withoutMain);
    driver->Start([hInstance] { return WinMain(hInstance, nullptr, const_cast<LPSTR>(""), 1); });
    ASSERT_TRUE(driver->MessageBoxOpen());
    lx::test::MessageBoxRecord box = driver->OpenMessageBox();
    EXPECT_EQ(box.text, "Ezin dut leihoa zabaldu");
    EXPECT_EQ(box.caption, "Lexaro --- Hutsa");
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.type & (MB_SYSTEMMODAL | MB_ICONEXCLAMATION),
              UINT{MB_SYSTEMMODAL | MB_ICONEXCLAMATION});
    driver->AnswerMessageBox(IDOK);
    driver->RunUntilIdle();
    EXPECT_FALSE(driver->Running());
    EXPECT_EQ(driver->ExitCode(), 0);
    EXPECT_FALSE(folder.HasSettings());
    EXPECT_EQ(driver->FindTopLevel("LEXARO"), nullptr);
}

// Another window class of the same name already taken: the host's class cannot be registered.
TEST_F(StartupTest, ClassRegistrationFailureShowsMessage202BeforeReadingAnything) {
    folder.WriteSettings("[Lexaro]\nx=1\ny=2\n");
    driver = std::make_unique<lx::test::Driver>(folder.ModulePath(), folder.WindowsDir());
    HINSTANCE hInstance = driver->Instance();
    nLanguages = -1;  // a value the language list could not leave
    driver->Start([hInstance] {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = hInstance;
        wc.lpszClassName = "LEXARO";
        RegisterClass(&wc);
        return WinMain(hInstance, nullptr, const_cast<LPSTR>(""), 1);
    });
    ASSERT_TRUE(driver->MessageBoxOpen());
    EXPECT_EQ(driver->OpenMessageBox().text, "Ezin dut leihoa zabaldu");
    driver->AnswerMessageBox(IDOK);
    driver->RunUntilIdle();
    EXPECT_FALSE(driver->Running());
    EXPECT_EQ(driver->ExitCode(), 0);
    EXPECT_EQ(nLanguages, -1) << "the language list is not read";
    EXPECT_EQ(folder.Setting("x"), "1") << "the settings are not written";
    std::vector<std::string> calls = driver->Ctl3dCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "Ctl3dUnregister");
}

TEST_F(StartupTest, CloseSentToTheDialogEndsTheProgramAsEzDoes) {
    Start();
    driver->UserMove(hDlg, 11, 12);
    PostMessage(hDlg, WM_CLOSE, 0, 0);
    driver->RunUntilIdle();
    EXPECT_FALSE(driver->Running());
    EXPECT_EQ(folder.Setting("x"), "11");
    EXPECT_EQ(hMainDlg, nullptr);
}

}  // namespace
}  // namespace shelltest
