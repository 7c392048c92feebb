// The real dictionaries as a user meets them: their LEXARO.CFG and the four files made from
// the Apertium data in a program folder, looked up through the real WinMain.
#include <algorithm>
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

// Translations are the generator's citation forms, with the gender and number the data fixes:
// the girl is "chica", not "chico", and the Spanish headwords are those forms too.
TEST_F(RealDictionariesTest, GeneratedFormsBothWays) {
    if (!GENERATED_FORMS) {
        GTEST_SKIP() << "the pairs' generators are not installed: translations are plain lemmas";
    }
    struct Case {
        int language;
        int button;
        const char* word;  // Windows-1252
        const char* first;
        const char* among;  // another translation it must list, or null
    };
    const Case cases[] = {
        // Basque -> Spanish and back: the family words
        {1, 0, "neska", "chica", nullptr},
        {1, 0, "alaba", "hija", nullptr},
        {1, 0, "ahizpa", "hermana", nullptr},
        {1, 0, "amona", "abuela", nullptr},
        {1, 0, "erregina", "reina", nullptr},
        {1, 0, "anai-arreba", "hermanos", nullptr},
        {1, 0, "mutil", "chico", nullptr},
        {1, 1, "chica", "neskatila", "neska"},
        {1, 1, "hija", "alaba", nullptr},
        {1, 1, "hermana", "aizpa", "ahizpa"},
        {1, 1, "abuela", "amama", "amona"},
        {1, 1, "reina", "erregina", nullptr},
        {1, 1, "hermanos", "anai-arreba", nullptr},
        {1, 1, "chico", "mutil", nullptr},
        {1, 1, "hijo", "seme", nullptr},
        // Basque -> English and back: pronouns, months and names with their capitals
        {0, 0, "ni", "I", nullptr},
        {0, 0, "gu", "we", nullptr},
        {0, 0, "maiatz", "May", nullptr},
        {0, 0, "gabon", "Christmas", nullptr},
        {0, 0, "euskara", "Basque", nullptr},
        {0, 1, "I", "en", "ni"},
        {0, 1, "May", "maiatz", nullptr},
        {0, 1, "Christmas", "gabon", nullptr},
        {0, 1, "Basque", "euskara", "euskaldun"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("word: ") + c.word);
        ChooseLanguage(*driver, hDlg, c.language);
        LookUp(c.word, c.button);
        ASSERT_GE(Selected(), 0);
        EXPECT_EQ(Rows()[Selected()], c.word);
        const std::vector<std::string> items = Translations();
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.front(), c.first);
        if (c.among != nullptr) {
            EXPECT_NE(std::find(items.begin(), items.end(), c.among), items.end());
        }
    }
    // the placeholder lemma of English pronouns is no headword
    ChooseLanguage(*driver, hDlg, 0);
    LookUp("prpers", 1);
    EXPECT_TRUE(Selected() < 0 || Rows()[Selected()] != "prpers");
    Close();
}

}  // namespace
}  // namespace shelltest
