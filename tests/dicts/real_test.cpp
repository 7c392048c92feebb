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
        for (const fs::directory_entry& e : fs::directory_iterator(PROGRAM_DIR)) {
            if (e.path().string().ends_with(".lxa")) {
                fs::copy_file(e.path(), fs::path(folder.ProgramDir()) / e.path().filename());
            }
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
        // Apertium's translations first; the catalogs' vocabulary may follow them
        const std::vector<std::string> shown = Translations();
        ASSERT_GE(shown.size(), c.translations.size());
        EXPECT_EQ(std::vector<std::string>(
                      shown.begin(), shown.begin() + static_cast<long>(c.translations.size())),
                  c.translations);
        EXPECT_EQ(Result(), c.translations.front());
    }
    Close();
}

// Words as they stand in running text find their dictionary form through each dictionary's
// analyser, shown as an exact match of that form would be; the search field keeps the word.
TEST_F(RealDictionariesTest, InflectedWordsFindTheirLemma) {
    struct Case {
        int language;
        int button;
        const char* analyser;  // the file the case needs; skipped where it was not installed
        const char* word;      // Windows-1252, as typed
        const char* lemma;     // the headword selected
    };
    const Case cases[] = {
        // Basque -> English: cases, plurals, a capital at the start of a sentence, capitals
        {0, 0, "eu-en", "etxean", "etxe"},
        {0, 0, "eu-en", "mendira", "mendi"},
        {0, 0, "eu-en", "gizonak", "gizon"},
        {0, 0, "eu-en", "liburuak", "liburu"},
        {0, 0, "eu-en", "Etxean", "etxe"},
        {0, 0, "eu-en", "ETXEAN", "etxe"},
        {0, 0, "eu-en", "egin dut", "egin"},
        // a multiword headword from its inflected words, and a sentence's full stop
        {0, 0, "eu-en", "musua eman", "musu eman"},
        {0, 0, "eu-en", "gizona egin", "gizon egin"},
        {0, 0, "eu-en", "Etxean.", "etxe"},
        // English -> Basque: plurals and past tenses
        {0, 1, "eng-spa", "houses", "house"},
        {0, 1, "eng-spa", "dogs", "dog"},
        {0, 1, "eng-spa", "went", "go"},
        {0, 1, "eng-spa", "Books", "book"},
        // Basque -> Spanish
        {1, 0, "eu-es", "etxean", "etxe"},
        {1, 0, "eu-es", "liburuak", "liburu"},
        // Spanish -> Basque: plurals, verb forms, accents in capitals
        {1, 1, "es-eu", "casas", "casa"},
        {1, 1, "es-eu", "libros", "libro"},
        {1, 1, "es-eu", "\xE1rboles", "\xE1rbol"},
        {1, 1, "es-eu", "\xC1RBOLES", "\xE1rbol"},
        {1, 1, "es-eu", "tengo", "tener"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("word: ") + c.word);
        if (!fs::exists(fs::path(folder.ProgramDir()) / (std::string(c.analyser) + ".lxa"))) {
            continue;  // that analyser's package is not installed
        }
        ChooseLanguage(*driver, hDlg, c.language);
        LookUp(c.word, c.button);
        ASSERT_EQ(Rows().size(), 15u);
        ASSERT_GE(Selected(), 0);
        EXPECT_EQ(Rows()[Selected()], c.lemma);
        EXPECT_FALSE(Translations().empty());
        EXPECT_EQ(Result(), Translations().front());
        EXPECT_EQ(driver->Focus(), Item(IDC_TRANSLATIONS));
        EXPECT_EQ(driver->Text(Item(IDC_SEARCHTEXT)), c.word);
    }
    Close();
}

// A word that neither is a headword nor has a lemma that is one lands on its neighbour with
// nothing selected, as without an analyser; no tag ever reaches the lists.
TEST_F(RealDictionariesTest, WordsWithoutAHeadwordLemmaLandOnTheirNeighbour) {
    for (const char* word : {"xqzwetxean", "etxeanxqzw"}) {
        SCOPED_TRACE(std::string("word: ") + word);
        LookUp(word, 0);
        ASSERT_EQ(Rows().size(), 15u);
        EXPECT_LT(Selected(), 0);
        EXPECT_TRUE(Translations().empty());
        for (const std::string& row : Rows()) {
            EXPECT_EQ(row.find('<'), std::string::npos) << row;
        }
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
        {0, 1, "I", "ni", "en"},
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
