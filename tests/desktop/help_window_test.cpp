// The help window on the headless layer: the topic list, topics by keyword, the engine's own
// help file beside the program, a missing or damaged file, and HELP_QUIT.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/desktop/helpengine.h"
#include "platform/headless/testdriver.h"
#include "tests/support/temp_dir.h"

namespace lx::help {
namespace {

namespace fs = std::filesystem;

const char kProgramHelp[] =
    "@contents Gaiak\n"
    "@topic Zer da?\n@keys whatis\nLehen lerroa.\nBigarrena.\n"
    "@topic Aginduak\n@keys aginduak\nBotoiak.\n";
const char kEngineHelp[] = "@contents Laguntza erabili\n@topic Leihoa\n@keys leihoa\nTestua.\n";

class HelpWindowTest : public ::testing::Test {
  protected:
    HelpWindowTest() {
        fs::create_directories(dir_ + "/win");
        Write("LEXARO.HLP", kProgramHelp);
        Write("WINHELP.HLP", kEngineHelp);
        driver_ = std::make_unique<test::Driver>(dir_ + "/LEXARO.EXE", dir_ + "/win");
    }
    ~HelpWindowTest() override { driver_.reset(); }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    }
    std::string HelpPath() const { return dir_ + "/LEXARO.HLP"; }
    void Call(const std::string& file, UINT command, const char* key = nullptr) {
        engine_.Call(nullptr, file.c_str(), command, reinterpret_cast<std::uintptr_t>(key));
        driver_->RunUntilIdle();
    }
    HWND Window() const { return driver_->FindTopLevel(kHelpWindowTitle); }
    HWND Item(int id) const { return GetDlgItem(Window(), id); }
    std::string Heading() const { return driver_->Text(Item(11)); }
    std::vector<std::string> Lines() const { return driver_->Items(Item(12)); }

    lxtest::TempDir scratch_{"lexaro-help"};

    std::string dir_ = scratch_.path();
    std::unique_ptr<test::Driver> driver_;
    HelpWindowEngine engine_;
};

TEST_F(HelpWindowTest, IndexShowsTheTopicList) {
    Call(HelpPath(), HELP_INDEX);
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Heading(), "Gaiak");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Zer da?", "Aginduak"}));
}

TEST_F(HelpWindowTest, KeyShowsItsTopicAndUnknownKeysFallBackToTheList) {
    struct Case {
        const char* key;
        std::string heading;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"whatis", "Zer da?", {"Lehen lerroa.", "Bigarrena."}},
        {"AGINDUAK", "Aginduak", {"Botoiak."}},
        {"erabideak", "Ez dago \"erabideak\" gakoa duen gairik", {"Zer da?", "Aginduak"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Call(HelpPath(), HELP_KEY, c.key);
        ASSERT_NE(Window(), nullptr);
        EXPECT_EQ(Heading(), c.heading);
        EXPECT_EQ(Lines(), c.lines);
    }
    // One window however often it is called.
    int shown = 0;
    for (HWND h : driver_->TopLevels()) {
        shown += driver_->Text(h) == kHelpWindowTitle ? 1 : 0;
    }
    EXPECT_EQ(shown, 1);
}

TEST_F(HelpWindowTest, ButtonsOpenATopicAndGoBackToTheList) {
    Call(HelpPath(), HELP_INDEX);
    ASSERT_NE(Window(), nullptr);
    SendMessage(Item(12), LB_SETCURSEL, 1, 0);
    driver_->Click(Item(IDOK));
    EXPECT_EQ(Heading(), "Aginduak");
    EXPECT_FALSE(driver_->Enabled(Item(IDOK))) << "nothing to open inside a topic";
    driver_->Click(Item(10));
    EXPECT_EQ(Heading(), "Gaiak");
    EXPECT_TRUE(driver_->Enabled(Item(IDOK)));
    driver_->Click(Item(IDCANCEL));
    EXPECT_EQ(Window(), nullptr);
}

TEST_F(HelpWindowTest, KeysOfTheListOpenGoBackAndClose) {
    Call(HelpPath(), HELP_INDEX);
    ASSERT_NE(Window(), nullptr);
    ASSERT_EQ(driver_->Focus(), Item(12));
    driver_->Key(VK_DOWN);
    driver_->Key(VK_RETURN);
    EXPECT_EQ(Heading(), "Aginduak");
    driver_->Key(VK_BACK);
    EXPECT_EQ(Heading(), "Gaiak");
    EXPECT_EQ(driver_->CurSel(Item(12)), 0);
    driver_->Key(VK_ESCAPE);
    EXPECT_EQ(Window(), nullptr);
}

TEST_F(HelpWindowTest, TheEnginesOwnHelpIsFoundBesideTheProgram) {
    Call("WINHELP.HLP", HELP_INDEX);
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Heading(), "Laguntza erabili");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Leihoa"}));
}

TEST_F(HelpWindowTest, MissingOrDamagedFilesShowTheEnginesMessage) {
    Write("BROKEN.HLP", "@topic A\n@picture b\n");
    struct Case {
        std::string file;
        std::string text;
    };
    const Case cases[] = {
        {dir_ + "/NOTHERE.HLP", "Ez dut laguntza fitxategia aurkitu:\n" + dir_ + "/NOTHERE.HLP"},
        {dir_ + "/BROKEN.HLP", "Laguntza fitxategia ez da zuzena (2. lerroa: agindu ezezaguna):\n" +
                                   dir_ + "/BROKEN.HLP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::size_t before = driver_->MessageBoxes().size();
        Call(c.file, HELP_INDEX);
        auto boxes = driver_->MessageBoxes();
        ASSERT_EQ(boxes.size(), before + 1);
        EXPECT_EQ(boxes.back().text, c.text);
        EXPECT_EQ(boxes.back().caption, kHelpWindowTitle);
        EXPECT_EQ(Window(), nullptr);
    }
}

// A named pipe or a folder in the help file's place gets the engine's message at once.
TEST_F(HelpWindowTest, APipeOrAFolderIsNoHelpFile) {
    const std::string fifo = scratch_.MakeFifo("PIPE.HLP");
    fs::create_directories(dir_ + "/FOLDER.HLP");
    for (const std::string& file : {fifo, dir_ + "/FOLDER.HLP"}) {
        SCOPED_TRACE(file);
        std::size_t before = driver_->MessageBoxes().size();
        EXPECT_TRUE(lxtest::EndsWithoutAWriter(fifo, [&] { Call(file, HELP_INDEX); }));
        auto boxes = driver_->MessageBoxes();
        ASSERT_EQ(boxes.size(), before + 1);
        EXPECT_EQ(boxes.back().text, "Laguntza fitxategia ez da fitxategi arrunta:\n" + file);
        EXPECT_EQ(Window(), nullptr);
    }
}

TEST_F(HelpWindowTest, QuitClosesTheWindowAndIsHarmlessWithoutOne) {
    Call(HelpPath(), HELP_QUIT);
    EXPECT_EQ(Window(), nullptr);
    Call(HelpPath(), HELP_KEY, "whatis");
    ASSERT_NE(Window(), nullptr);
    Call(HelpPath(), HELP_QUIT);
    EXPECT_EQ(Window(), nullptr);
}

// The help window beside the program's dialog: the program's loop passes only its own dialog
// through the dialog manager, yet the help window's access keys and Tab work, as the window
// runs a loop of its own. The same under both of the driver's ways of routing.
TEST_F(HelpWindowTest, AccessKeysAndTabWorkWhateverLoopTheProgramRuns) {
    const test::DialogRouting routings[] = {test::DialogRouting::OneDialog,
                                            test::DialogRouting::EveryDialog};
    for (test::DialogRouting routing : routings) {
        driver_->SetDialogRouting(routing);  // OneDialog: no program dialog at all
        const char* what = routing == test::DialogRouting::OneDialog ? "one" : "every";
        Call(HelpPath(), HELP_INDEX);
        ASSERT_NE(Window(), nullptr) << what;
        ASSERT_EQ(driver_->Focus(), Item(12)) << what;
        driver_->Key(VK_TAB);
        EXPECT_EQ(driver_->Focus(), Item(10)) << what << ": Tab from the list to the first button";
        driver_->Key('I', kModAlt);  // "&Ireki" opens the selected topic
        EXPECT_EQ(Heading(), "Zer da?") << what;
        driver_->Key('A', kModAlt);  // "&Aurkibidea"
        EXPECT_EQ(Heading(), "Gaiak") << what;
        driver_->Key('T', kModAlt);  // "I&txi"
        EXPECT_EQ(Window(), nullptr) << what;
    }
}

}  // namespace
}  // namespace lx::help
