// The bundled sample as a user meets it: its LEXARO.CFG and dictionaries in a program folder,
// looked up through the real WinMain.
#include <filesystem>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/shell/program_fixture.h"

namespace shelltest {
namespace {

namespace fs = std::filesystem;

class SampleTest : public ProgramTest {
  protected:
    void SetUp() override {
        fs::copy_file(fs::path(SAMPLE_DIR) / "LEXARO.CFG",
                      fs::path(folder.ProgramDir()) / "LEXARO.CFG");
        for (const char* ext : {"EIN", "INE", "EGA", "GAE"}) {
            std::string name = std::string("LEXARO.") + ext;
            fs::copy_file(fs::path(PROGRAM_DIR) / name, fs::path(folder.ProgramDir()) / name);
        }
        Start();
    }
};

TEST_F(SampleTest, OffersTwoLanguagesWithABothWaysButtonEach) {
    EXPECT_EQ(driver->Items(Item(IDC_LANGUAGE)),
              (std::vector<std::string>{"Ingelesa", "Gaztelania"}));
    EXPECT_EQ(driver->Text(Item(IDC_DICTBUTTON1)), "&Euskaratik");
    EXPECT_EQ(driver->Text(Item(IDC_DICTBUTTON2)), "&Ingelesetik");
    EXPECT_FALSE(driver->Visible(Item(IDC_DICTBUTTON3)));
    ChooseLanguage(*driver, hDlg, 1);
    EXPECT_EQ(driver->Text(Item(IDC_DICTBUTTON1)), "&Euskaratik");
    EXPECT_EQ(driver->Text(Item(IDC_DICTBUTTON2)), "&Gaztelaniatik");
    Close();
}

TEST_F(SampleTest, EveryDictionaryAnswers) {
    struct Case {
        int language;
        int button;
        const char* word;
        const char* result;
    };
    const Case cases[] = {
        {0, 0, "etxe", "house"},   {0, 1, "house", "etxe"},   {0, 1, "eat", "jan"},
        {1, 0, "etxe", "casa"},    {1, 1, "llave", "giltza"}, {1, 1, "chico", "mutil"},
        {1, 1, "ni\xF1o", "haur"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("word: ") + c.word);
        ChooseLanguage(*driver, hDlg, c.language);
        LookUp(c.word, c.button);
        EXPECT_EQ(Result(), c.result);
        EXPECT_EQ(Rows().size(), 15u);
    }
    Close();
}

}  // namespace
}  // namespace shelltest
