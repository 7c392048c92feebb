// The look-up's analysers: LEXARO.CFG's [Analizatzaileak] names one per dictionary, and a search
// text that is not a headword is looked up by its lemmas. Runs against the Basque analysis file
// the build compiles from apertium-eu-en; the cases that need it skip when it is absent.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/shell/program_fixture.h"

namespace shelltest {
namespace {

namespace fs = std::filesystem;

const char kBasqueAnalyser[] = LEXARO_PROGRAM_DIR "/eu-en.lxa";

std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class AnalyserTest : public ProgramTest {
  protected:
    AnalyserTest() {
        folder.WriteProgramFile("LEXARO.EIN", PlainDictionary(BasqueWords()));
        folder.WriteProgramFile("LEXARO.INE", PlainDictionary({{"house", "etxe"}}));
    }
    // The two-language configuration with an analyser section of these lines.
    void Configure(const std::string& analyserLines) {
        folder.WriteConfig(std::string(kTwoLanguages) + "[Analizatzaileak]\n" + analyserLines);
    }
    bool HaveAnalyser() const { return fs::exists(kBasqueAnalyser); }
    void CopyAnalyser(const std::string& name) {
        folder.WriteProgramFile(name, ReadFile(kBasqueAnalyser));
    }
};

TEST_F(AnalyserTest, InflectedWordsShowTheirLemmaAsAnExactMatch) {
    if (!HaveAnalyser()) {
        GTEST_SKIP() << kBasqueAnalyser << " is not installed";
    }
    CopyAnalyser("eu.lxa");
    Configure("EIN=eu.lxa\n");
    Start();
    struct Case {
        const char* word;
        const char* selected;  // the headword then selected; "" for none
    };
    const Case cases[] = {
        // An exact headword wins before any analysis.
        {"etxe", "etxe"},
        // Cases and plurals; capitals at the start of a sentence and throughout.
        {"etxean", "etxe"},
        {"mendira", "mendi"},
        {"gizonak", "gizon"},
        {"Neskak", "neska"},
        {"ETXEAN", "etxe"},
        // A hyphenated word the analyser does not know whole: its last part.
        {"xqzw-etxean", "etxe"},
        {"  lagunekin", "lagun"},
        // Several words: the first one's lemma.
        {"herrian bizi", "herri"},
        // The first lemma that is a headword: "etxeko" itself is none, its second lemma is.
        {"etxeko", "etxe"},
        // No lemma is a headword, or the word is unknown: the neighbour, nothing selected.
        {"txakurrak", ""},
        {"xqzw", ""},
    };
    for (const Case& e : cases) {
        SCOPED_TRACE(std::string("word: ") + e.word);
        LookUp(e.word);
        ASSERT_FALSE(Rows().empty());
        if (e.selected[0] == '\0') {
            EXPECT_LT(Selected(), 0);
            EXPECT_TRUE(Translations().empty());
            EXPECT_EQ(Result(), "");
            continue;
        }
        ASSERT_GE(Selected(), 0);
        EXPECT_EQ(Rows()[Selected()], e.selected);
        ASSERT_FALSE(Translations().empty());
        EXPECT_EQ(Result(), Translations().front());
        EXPECT_EQ(driver->Focus(), Item(IDC_TRANSLATIONS));
    }
    Close();
}

// Where the analyser is missing, unreadable or not named, the look-up is the plain one.
TEST_F(AnalyserTest, WithoutAUsableAnalyserInflectedWordsLandOnTheirNeighbour) {
    struct Case {
        const char* what;
        std::string config;  // the section's lines
        const char* file;    // written to the program folder when not null
        const char* bytes;
    };
    const Case cases[] = {
        {"no section line", "INE=eu.lxa\n", nullptr, nullptr},
        {"a missing file", "EIN=nowhere.automorf.bin\n", nullptr, nullptr},
        {"an empty name", "EIN=\n", nullptr, nullptr},
        {"a file that is no transducer", "EIN=bad.automorf.bin\n", "bad.automorf.bin",
         "etxean etxe\n"},
        {"an empty file", "EIN=empty.automorf.bin\n", "empty.automorf.bin", ""},
        {"Apertium's transducer, not compiled", "EIN=eu.automorf.bin\n", "eu.automorf.bin",
         "LTTB\x01"},
        {"a name too long for a path", "EIN=" + std::string(90, 'a') + "\n", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Configure(c.config);
        if (c.file != nullptr) {
            folder.WriteProgramFile(c.file, c.bytes);
        }
        if (driver == nullptr) {
            Start();
        } else {
            Restart();
        }
        LookUp("etxean");
        EXPECT_LT(Selected(), 0);
        EXPECT_TRUE(Translations().empty());
        LookUp("etxe");
        ASSERT_GE(Selected(), 0);
        EXPECT_EQ(Rows()[Selected()], "etxe");
    }
    Close();
}

// A named pipe in the analyser's place is as good as none: the look-up does not wait on it.
TEST_F(AnalyserTest, APipeAsTheAnalyserIsNoneAndDoesNotStopTheLookUp) {
    Configure("EIN=eu.lxa\n");
    lxtest::TempDir pipes("lxshell-pipe");
    const std::string fifo = pipes.MakeFifo("eu.lxa");
    fs::create_symlink(fifo, folder.ProgramDir() + "/eu.lxa");
    Start();
    EXPECT_TRUE(lxtest::EndsWithoutAWriter(fifo, [&] { LookUp("etxean"); }));
    EXPECT_LT(Selected(), 0);
    LookUp("etxe");
    ASSERT_GE(Selected(), 0);
    EXPECT_EQ(Rows()[Selected()], "etxe");
    Close();
}

// Nothing is read at the start, nor by a look-up that finds its headword: an analyser that only
// appears after those is still used by the first look-up that needs one.
TEST_F(AnalyserTest, TheAnalyserIsReadAtTheFirstLookUpThatNeedsIt) {
    if (!HaveAnalyser()) {
        GTEST_SKIP() << kBasqueAnalyser << " is not installed";
    }
    Configure("EIN=eu.lxa\n");
    Start();
    LookUp("etxe");
    ASSERT_GE(Selected(), 0);
    CopyAnalyser("eu.lxa");
    LookUp("mendira");
    ASSERT_GE(Selected(), 0);
    EXPECT_EQ(Rows()[Selected()], "mendi");
    Close();
}

// The program's own path fits its buffer, but the analyser's beside it does not: the analyser
// is still found, through a shorter name of the program folder.
TEST_F(AnalyserTest, AnAnalyserWhosePathIsTooLongForABufferIsStillFound) {
    if (!HaveAnalyser()) {
        GTEST_SKIP() << kBasqueAnalyser << " is not installed";
    }
    const std::size_t nFolder = folder.ProgramDir().size() + 1;  // with its '/'
    ASSERT_LT(nFolder + std::strlen("LEXARO.EXE"), 80U) << "the program's path must fit";
    const std::string name = std::string(80 - nFolder - 4, 'e') + ".bin";  // 80 characters in all
    ASSERT_LT(name.size(), 60U) << "/proc/self/fd/N/ and the name must fit";
    CopyAnalyser(name);
    Configure("EIN=" + name + "\n");
    Start();
    LookUp("mendira");
    ASSERT_GE(Selected(), 0);
    EXPECT_EQ(Rows()[Selected()], "mendi");
    Close();
}

// The section follows the language: each button's dictionary takes the analyser named for its
// extension, and a language change brings the other language's analysers.
TEST_F(AnalyserTest, EachDictionaryTakesTheAnalyserNamedForItsExtension) {
    if (!HaveAnalyser()) {
        GTEST_SKIP() << kBasqueAnalyser << " is not installed";
    }
    CopyAnalyser("eu.lxa");
    folder.WriteProgramFile("LEXARO.EGA", PlainDictionary({{"etxe", "casa"}}, 1));
    Configure("EGA=" + std::string(kBasqueAnalyser) + "\n");  // a full path
    Start();
    LookUp("etxean");  // Ingelesa, EIN: no analyser named
    EXPECT_LT(Selected(), 0);
    ChooseLanguage(*driver, hDlg, 1);
    LookUp("etxean");  // Gaztelania, EGA
    ASSERT_GE(Selected(), 0);
    EXPECT_EQ(Rows()[Selected()], "etxe");
    EXPECT_EQ(Translations(), (std::vector<std::string>{"casa"}));
    ChooseLanguage(*driver, hDlg, 0);
    LookUp("etxean");
    EXPECT_LT(Selected(), 0);
    Close();
}

}  // namespace
}  // namespace shelltest
