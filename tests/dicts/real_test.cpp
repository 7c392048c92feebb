// The real dictionaries as a user meets them: their LEXARO.CFG and the four files made from
// the Apertium data in a program folder, looked up through the real WinMain.
#include <filesystem>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/shell/program_fixture.h"

namespace shelltest {
namespace {

namespace fs = std::filesystem;

class RealDictionariesTest : public ProgramTest {
  protected:
    void SetUp() override {
        fs::copy_file(REAL_CFG, fs::path(folder.ProgramDir()) / "LEXARO.CFG");
        for (const char* ext : {"EUI", "IEU", "EUG", "GEU"}) {
            const std::string name = std::string("LEXARO.") + ext;
            fs::copy_file(fs::path(PROGRAM_DIR) / name, fs::path(folder.ProgramDir()) / name);
        }
        Start();
    }
};

TEST_F(RealDictionariesTest, TwoLanguagesEachWithBothDirections) {
    EXPECT_EQ(driver->Items(Item(IDC_LANGUAGE)),
              (std::vector<std::string>{"Ingelesa", "Gaztelania"}));
    EXPECT_EQ(driver->Text(Item(IDC_DICTBUTTON1)), "&Euskaratik");
    EXPECT_EQ(driver->Text(Item(IDC_DICTBUTTON2)), "&Ingelesetik");
    EXPECT_TRUE(driver->Enabled(Item(IDC_DICTBUTTON1)));
    EXPECT_TRUE(driver->Enabled(Item(IDC_DICTBUTTON2)));
    EXPECT_FALSE(driver->Visible(Item(IDC_DICTBUTTON3)));
    ChooseLanguage(*driver, hDlg, 1);
    EXPECT_EQ(driver->Text(Item(IDC_DICTBUTTON1)), "&Euskaratik");
    EXPECT_EQ(driver->Text(Item(IDC_DICTBUTTON2)), "&Gaztelaniatik");
    EXPECT_TRUE(driver->Enabled(Item(IDC_DICTBUTTON2)));
    Close();
}

TEST_F(RealDictionariesTest, EveryDictionaryAnswersWithPlainLemmas) {
    struct Case {
        int language;
        int button;
        const char* word;  // Windows-1252
        std::vector<std::string> translations;
    };
    const Case cases[] = {
        // Basque -> English (coded), English -> Basque (plain): merged in the order first seen
        {0, 0, "liburu", {"book"}},
        {0, 0, "ur", {"water"}},
        {0, 1, "dog", {"txakur", "zakur"}},
        {0, 1, "cat", {"katu"}},
        // a multiword headword, its parts joined by a space
        {0, 0, "musu eman", {"kiss"}},
        // Basque -> Spanish (plain), Spanish -> Basque (coded, digraph collation)
        {1, 0, "liburu", {"libro"}},
        {1, 0, "ur", {"agua"}},
        {1, 1, "llave", {"giltza"}},
        {1, 1, "\xE1rbol", {"zuhaitz"}},
        {1, 1, "libro", {"liburu"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("word: ") + c.word);
        ChooseLanguage(*driver, hDlg, c.language);
        LookUp(c.word, c.button);
        ASSERT_EQ(Rows().size(), 15u);
        ASSERT_GE(Selected(), 0);
        EXPECT_EQ(Rows()[Selected()], c.word);
        EXPECT_EQ(Translations(), c.translations);
        EXPECT_EQ(Result(), c.translations.front());
    }
    Close();
}

}  // namespace
}  // namespace shelltest
