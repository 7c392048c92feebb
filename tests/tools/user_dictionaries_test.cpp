// A user's own dictionary from end to end, without writing anything beside the program: a
// FreeDict-style database made into a dictionary by `lxdict build`, put into the user's data
// folder ($XDG_DATA_HOME, a scratch folder here) by `lxdict add`, a button of its own in the
// program (the real WinMain, driven headless) and answers in `lxdict find`; `lxdict remove` takes
// it away again.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/winapi.h"
#include "resources/resource.h"
#include "tests/shell/program_fixture.h"
#include "tests/support/dictionaries.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using shelltest::PlainDictionary;

// English to French as FreeDict's packages lay it out: NAME.index beside NAME.dict.
const std::vector<std::pair<std::string, std::string>> kEnglishFrench = {
    {"00databaseshort", "English-French FreeDict Dictionary\n"},
    {"cat", "cat /kat/\n1. chat, matou\n2. chatte\n"},
    {"house", "house /haus/\nmaison\n"},
    {"houses", "houses /hauziz/\nmaisons\n"},
};

// Redirects the user's data folder before either lxdict or the program starts, so both read and
// write the same scratch folder. Each test begins with a program that has two languages and three
// small dictionaries, an index and data pair ready to build, and no configuration of the user's.
class UserDictionaryTest : public shelltest::ProgramTest {
  protected:
    UserDictionaryTest() {
        const char* before = std::getenv("XDG_DATA_HOME");
        // The text is copied because a later setenv may invalidate the pointer getenv gave. The
        // optional keeps a variable that was unset apart from one that was set to nothing.
        savedDataHome_ = before != nullptr ? std::optional<std::string>(before) : std::nullopt;
        ::setenv("XDG_DATA_HOME", folder.UserDataDir().c_str(), 1);
        folder.WriteConfig(shelltest::kTwoLanguages);
        folder.WriteProgramFile("LEXARO.EIN", PlainDictionary({{"etxe", "house"}}));
        folder.WriteProgramFile("LEXARO.INE", PlainDictionary({{"house", "etxe"}}));
        folder.WriteProgramFile("LEXARO.EGA", PlainDictionary({{"etxe", "casa"}}));
        std::string index;
        std::string data;
        for (const auto& [word, text] : kEnglishFrench) {
            // The offset is the size of the data so far, so it has to be taken before the text is
            // appended. The description text is 35 bytes long, so cat is written with offset 35.
            index += word + "\t" + lxtest::DictdNumber(data.size()) + "\t" +
                     lxtest::DictdNumber(text.size()) + "\n";
            data += text;
        }
        source_.Write("freedict-eng-fra.index", index);
        source_.Write("freedict-eng-fra.dict", data);
    }
    // Restoring the variable, or unsetting it if it was missing, keeps the scratch path from
    // reaching later tests in the same process.
    ~UserDictionaryTest() override {
        if (savedDataHome_) {
            ::setenv("XDG_DATA_HOME", savedDataHome_->c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
    }

    // lxdict with the program's configuration of the test, as the user runs it.
    lxtest::ProgramRun Lxdict(std::vector<std::string> args, bool withConfig = true) const {
        // The option goes in after the subcommand, so args must hold at least that one word.
        // {"find", "house"} becomes find --config .../LEXARO.CFG house.
        if (withConfig) {
            args.insert(args.begin() + 1, {"--config", folder.ProgramDir() + "/LEXARO.CFG"});
        }
        // The path of lxdict is put in front last; done earlier, it would make begin() + 1 point
        // before the subcommand instead of after it.
        args.insert(args.begin(), LXDICT_PATH);
        return lxtest::RunProgram(args, source_.path());
    }
    std::vector<std::string> Languages() const { return driver->Items(Item(IDC_LANGUAGE)); }

    // Sources and built dictionaries live here, apart from the program's and the user's folders,
    // so the exact folder listings in the tests show only what lxdict itself put there.
    lxtest::TempDir source_{"lexaro-userdict-src"};
    std::optional<std::string> savedDataHome_;
};

TEST_F(UserDictionaryTest, AFreeDictPackageBecomesAButtonAndAnAnswerWithoutTouchingTheProgram) {
    // Taken before the first run of lxdict, as the state that the listing after both adds must
    // equal.
    const std::vector<std::string> programFiles = lxtest::FolderEntries(folder.ProgramDir());
    const std::string dic = source_.path() + "/eng-fra.dic";
    // This run goes without --config: building needs only the index and an output path.
    lxtest::ProgramRun r = Lxdict(
        {"build", "--from", "dictd", "-o", dic, source_.path() + "/freedict-eng-fra.index"}, false);
    // An assertion that stops the test, since every later step needs the built file.
    ASSERT_EQ(r.status, 0) << r.err;

    // A language of its own, after the program's; and a button joining one of the program's.
    r = Lxdict({"add", dic, "--language", "Frantsesa", "--button", "&Ingelesetik"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The access mark is left out of the printed name, and the file takes its extension from the
    // first three letters of the label. The index has four lines but the count is 3, as
    // 00databaseshort describes the database and is no headword.
    EXPECT_EQ(r.out, "Frantsesa / Ingelesetik: button 1, " + folder.UserFolder() +
                         "/LEXARO.ING (3 entries)\n");
    // The language is written in lower case on purpose: it has to join the program's Ingelesa and
    // not make a new language. Two buttons are there already, so this one is number 3.
    r = Lxdict({"add", dic, "--language", "ingelesa", "--button", "&Frantsesera"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Ingelesa / Frantsesera: button 3, " + folder.UserFolder() +
                         "/LEXARO.FRA (3 entries)\n");
    EXPECT_EQ(lxtest::FolderEntries(folder.ProgramDir()), programFiles)
        << "nothing is written beside the program";
    // The first add also makes LEXARO.CFG. An exact list is compared, so a stray temporary file
    // would fail here too.
    EXPECT_EQ(lxtest::FolderEntries(folder.UserFolder()),
              (std::vector<std::string>{"LEXARO.CFG", "LEXARO.FRA", "LEXARO.ING"}));

    r = Lxdict({"find", "house"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Blocks come in the order of the languages, and within a language in the order of its
    // buttons, the user's after the program's. Gaztelania gives no block, because its dictionary
    // knows only etxe. The headword line with the pronunciation is not part of the answer.
    EXPECT_EQ(r.out,
              "Ingelesa / Ingelesetik\netxe\n\nIngelesa / Frantsesera\nmaison\n\n"
              "Frantsesa / Ingelesetik\nmaison\n");
    r = Lxdict({"find", "--list"});
    // The label stands without its access mark here as well, and the path shows which of the two
    // buttons called Ingelesetik is the user's.
    EXPECT_NE(r.out.find("Frantsesa            Ingelesetik                   3  " +
                         folder.UserFolder() + "/LEXARO.ING\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.err, "");

    Start();
    EXPECT_EQ(Languages(), (std::vector<std::string>{"Ingelesa", "Gaztelania", "Frantsesa"}));
    // On the button itself the access mark stays, unlike in the names lxdict prints.
    EXPECT_EQ(driver->Text(Item(IDC_DICTBUTTON3)), "&Frantsesera");
    // Buttons count from 0 here, so 2 is the third button, the one just added. The numbered senses
    // and the comma in "1. chat, matou" must come apart into single translations.
    LookUp("cat", 2);
    EXPECT_EQ(Translations(), (std::vector<std::string>{"chat", "matou", "chatte"}));
    // Languages count from 0 as well: Ingelesa, Gaztelania, then Frantsesa. Its button 1 must now
    // carry the user's label, where Ingelesa has one of the program's.
    shelltest::ChooseLanguage(*driver, hDlg, 2);
    EXPECT_EQ(driver->Text(Item(IDC_DICTBUTTON1)), "&Ingelesetik");
    LookUp("house");
    EXPECT_EQ(Result(), "maison");
    EXPECT_TRUE(driver->MessageBoxes().empty());
    Close();

    // Of two buttons Ingelesetik, the user's is the one a remove takes.
    r = Lxdict({"remove", "ingelesetik"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The label is matched without regard to case or to the access mark; the next remove shows
    // that writing the mark works too.
    EXPECT_EQ(r.out, "Frantsesa / Ingelesetik removed: " + folder.UserFolder() + "/LEXARO.ING\n");
    r = Lxdict({"remove", "&Frantsesera"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Both dictionaries went with their buttons, since no other button names them. The
    // configuration file stays, though it is now empty.
    EXPECT_EQ(lxtest::FolderEntries(folder.UserFolder()), (std::vector<std::string>{"LEXARO.CFG"}));
    EXPECT_EQ(lxtest::ReadFile(folder.UserFolder() + "/LEXARO.CFG"), "")
        << "every line the adds wrote is gone";
    // A fresh start reads the emptied configuration, so the third language and the third button
    // must both be gone.
    Start();
    EXPECT_EQ(Languages(), (std::vector<std::string>{"Ingelesa", "Gaztelania"}));
    EXPECT_FALSE(driver->Visible(Item(IDC_DICTBUTTON3)));
    Close();
}

TEST_F(UserDictionaryTest, AnAnalyserGoesBesideItsDictionaryAndFindsInflectedWords) {
    const char kEnglishAnalyser[] = LEXARO_PROGRAM_DIR "/eng-spa.lxa";  // compiled by the build
    if (!fs::exists(kEnglishAnalyser)) {
        GTEST_SKIP() << kEnglishAnalyser << " is not installed";
    }
    // The dictionary holds house but not houses, so an answer for houses can only come by way of
    // the analyser.
    const std::string dic = source_.Write("ok.dic", PlainDictionary({{"house", "maison"}}));
    lxtest::ProgramRun r = Lxdict({"add", dic, "--language", "Frantsesa", "--button", "&Nirea",
                                   "--analyser", kEnglishAnalyser});
    ASSERT_EQ(r.status, 0) << r.err;
    // The analyser is named after the dictionary file with .bin added. A single entry is reported
    // in the singular.
    EXPECT_EQ(r.out, "Frantsesa / Nirea: button 1, " + folder.UserFolder() +
                         "/LEXARO.NIR (1 entry), analyser LEXARO.NIR.bin\n");
    // The copy must be the same byte for byte as the installed analyser.
    EXPECT_EQ(lxtest::ReadFile(folder.UserFolder() + "/LEXARO.NIR.bin"),
              lxtest::ReadFile(kEnglishAnalyser));
    r = Lxdict({"find", "-l", "frantsesa", "houses"});
    EXPECT_EQ(r.out, "Frantsesa / Nirea\nmaison\n") << r.err;
    Start();
    shelltest::ChooseLanguage(*driver, hDlg, 2);
    LookUp("houses");
    EXPECT_EQ(Result(), "maison");
    Close();
    r = Lxdict({"remove", "nirea"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Removing the button takes the analyser along with the dictionary, though only the button was
    // named.
    EXPECT_EQ(lxtest::FolderEntries(folder.UserFolder()), (std::vector<std::string>{"LEXARO.CFG"}));
}

// Every refusal leaves the user's folder as it was, byte for byte.
TEST_F(UserDictionaryTest, WhatDoesNotFitOrCannotBeUsedIsRefusedAndChangesNothing) {
    const std::string dic = source_.Write("ok.dic", PlainDictionary({{"house", "maison"}}));
    std::string unsound = PlainDictionary({{"house", "maison"}});
    // The position depends on the layout PlainDictionary writes; if that layout changes, this
    // index has to follow it, or the case no longer tests a bad offset.
    unsound[64] = '\x7F';  // the only entry's offset lies past the end of the file
    source_.Write("unsound.dic", unsound);
    source_.Write("text.txt", "house\tmaison\n");
    // Two languages here and the program's two make four, so the next new one is refused.
    const std::string two = "[Lexaro]\nHizkuntzak=Frantsesa,Alemana\n[Frantsesa]\n1=&Bat,BAT\n";
    // Three buttons here and the program's two in Ingelesa make five, so &Lau would be the sixth.
    const std::string threeMore = "[Ingelesa]\n1=&Bat,BAT\n2=&Bi,BI\n3=&Hiru,HIR\n";
    std::string huge = "[Lexaro]\nHizkuntzak=Frantsesa\n";
    // The filler alone is as long as the limit, so with the lines before it the file is over.
    // Semicolons begin a comment, which leaves the size as the only thing to object to.
    huge.append(static_cast<std::size_t>(kMaxProfileBytes), ';');
    struct Case {
        const char* what;
        std::string user;  // the user's LEXARO.CFG beforehand; "" for none
        std::vector<std::string> args;
        int status;
        std::string err;  // a part of standard error
    };
    const Case cases[] = {
        // What does not fit: exit 1.
        {"a fifth language",
         two,
         {dic, "--language", "Italiera", "--button", "&Bat"},
         1,
         "four languages at most, and has them (Ingelesa, Gaztelania, Frantsesa, Alemana)"},
        {"a sixth button",
         threeMore,
         {dic, "--language", "Ingelesa", "--button", "&Lau"},
         1,
         "Ingelesa has five buttons already (&Euskaratik, &Ingelesetik, &Bat, &Bi, &Hiru)"},
        {"a label the language has",
         "",
         {dic, "--language", "Ingelesa", "--button", "euskaratik"},
         1,
         "Ingelesa has a button \"Euskaratik\" already"},
        {"a dictionary that is not sound",
         "",
         {source_.path() + "/unsound.dic", "--language", "Frantsesa", "--button", "&Bat"},
         1,
         "is not sound; nothing was added"},
        // Names the configuration cannot hold, and files that cannot be used: exit 2.
        {"a language with a slash",
         "",
         {dic, "--language", "Fr/a", "--button", "&Bat"},
         2,
         "the language \"Fr/a\" may not hold"},
        {"a label with a space",
         "",
         {dic, "--language", "Frantsesa", "--button", "Bi hitz"},
         2,
         "the button \"Bi hitz\" may not hold"},
        {"a label the program cannot show",
         "",
         {dic, "--language", "Frantsesa", "--button", "\u0395\u03BB"},
         2,
         "has a character the program cannot show"},
        {"a language over 19 characters",
         "",
         {dic, "--language", std::string(20, 'L'), "--button", "&Bat"},
         2,
         "must have 1 to 19 characters"},
        {"an access mark alone",
         "",
         {dic, "--language", "Frantsesa", "--button", "&"},
         2,
         "must have 1 to"},
        {"a file that is no dictionary",
         "",
         {source_.path() + "/text.txt", "--language", "Frantsesa", "--button", "&Bat"},
         2,
         "Ez dut hiztegia aurkitu: "},
        {"an analyser that is none",
         "",
         {dic, "--language", "Frantsesa", "--button", "&Bat", "--analyser",
          source_.path() + "/text.txt"},
         2,
         "cannot use the analyser " + source_.path() + "/text.txt: not an analyser"},
        {"a user file over the size a configuration may have",
         huge,
         {dic, "--language", "Frantsesa", "--button", "&Bat"},
         2,
         "too large"},
        {"an option without its value",
         "",
         {dic, "--button", "&Bat", "--language"},
         2,
         "--language needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without a user folder, so nothing is carried over from the case before,
        // and a case with no configuration can check that no folder appears.
        fs::remove_all(folder.UserFolder());
        if (!c.user.empty()) {
            folder.WriteUserFile("LEXARO.CFG", c.user);
        }
        // The subcommand has to come first, because Lxdict inserts --config right behind it.
        std::vector<std::string> args = {"add"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const lxtest::ProgramRun r = Lxdict(args);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        // With no configuration beforehand this expects an empty text for a missing file. That
        // would also pass for an empty file, which is why the existence of the folder is checked
        // separately below.
        EXPECT_EQ(lxtest::ReadFile(folder.UserFolder() + "/LEXARO.CFG"), c.user);
        if (c.user.empty()) {
            EXPECT_FALSE(fs::exists(folder.UserFolder())) << "no folder is made for nothing";
        } else {
            EXPECT_EQ(lxtest::FolderEntries(folder.UserFolder()),
                      (std::vector<std::string>{"LEXARO.CFG"}));
        }
    }
}

// What the program does not show of the user's file, find --list says, and why.
TEST_F(UserDictionaryTest, FindListNamesWhatOfTheUsersFileIsNotOffered) {
    folder.WriteUserFile("LEXARO.NIR", PlainDictionary({{"house", "maison"}}));
    // With the program's two languages, Frantsesa and Alemana fill the four places and Italiera is
    // left over. In Ingelesa the buttons Bat, Bi and Hiru follow the program's two, so Lau is the
    // sixth. Bi keeps its place in that count although its file is refused.
    folder.WriteUserFile("LEXARO.CFG",
                         "[Lexaro]\nHizkuntzak=Frantsesa,Alemana,Italiera\n"
                         "[Frantsesa]\n1=&Nirea,NIR\n[Italiera]\n1=&Ez,NIR\n"
                         "[Ingelesa]\n1=&Bat,NIR\n2=&Bi,../NIR\n3=&Hiru,NIR\n4=&Lau,NIR\n"
                         "[Analizatzaileak]\nNIR=/usr/share/x.bin\n");
    const lxtest::ProgramRun r = Lxdict({"find", "--list"});
    // Entries that are not offered are only reported; listing the rest still succeeds.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Frantsesa            Nirea"), std::string::npos) << r.out;
    // Standard output lists what is offered, so the language left over may appear only on standard
    // error.
    EXPECT_EQ(r.out.find("Italiera"), std::string::npos) << r.out;
    for (const char* said : {
             "your language \"Italiera\" is not offered: Lexaro offers four languages at most "
             "(Ingelesa, Gaztelania, Frantsesa, Alemana)\n",
             "your button \"Ingelesa / Bi\" names a file outside your folder; it has no "
             "dictionary\n",
             "your button \"Ingelesa / Lau\" is not offered: its language has five buttons "
             "already\n",
             "your button \"Frantsesa / Nirea\" names an analyser outside your folder; it is not "
             "used\n",
         }) {
        // Each expected text ends with a line break and is searched for behind the command's
        // prefix, so a whole message has to match and not just its beginning.
        EXPECT_NE(r.err.find(std::string("lxdict find: ") + said), std::string::npos)
            << said << "\nwas not said in:\n"
            << r.err;
    }
    std::string huge = "[Lexaro]\nHizkuntzak=Frantsesa\n";
    huge.append(static_cast<std::size_t>(kMaxProfileBytes), ';');
    folder.WriteUserFile("LEXARO.CFG", huge);
    const lxtest::ProgramRun tooLarge = Lxdict({"find", "--list"});
    // A configuration that is too large is a warning here, with status 0, while add refuses the
    // same file with status 2: listing can go on with the program's own dictionaries, but add
    // would have to change the file.
    EXPECT_EQ(tooLarge.status, 0) << tooLarge.err;
    EXPECT_NE(tooLarge.err.find("too large"), std::string::npos) << tooLarge.err;
    EXPECT_NE(tooLarge.err.find("the program offers none of its dictionaries"), std::string::npos);
}

TEST_F(UserDictionaryTest, RemoveTakesOnlyTheUsersOwnButtons) {
    // Both buttons have the same label and the same dictionary, which makes a remove by label
    // alone ambiguous and lets the end of the test check a shared file.
    folder.WriteUserFile("LEXARO.CFG",
                         "[Lexaro]\nHizkuntzak=Frantsesa\n; mine\n[Frantsesa]\n1=&Nirea,NIR\n"
                         "[Ingelesa]\n1=&Nirea,NIR\n");
    const std::string before = lxtest::ReadFile(folder.UserFolder() + "/LEXARO.CFG");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string err;
    };
    // The message for two languages names Ingelesa first, in the order the program offers them,
    // although the user's file has the section of Frantsesa first.
    const Case cases[] = {
        {"the program's own", {"Euskaratik"}, "is the program's own button"},
        {"one of two languages",
         {"Nirea"},
         "you have a button \"Nirea\" in Ingelesa, Frantsesa: say which with --language"},
        {"none", {"Besterik"}, "you have no button \"Besterik\" (yours: "},
        {"none in that language",
         {"Nirea", "--language", "Gaztelania"},
         "you have no button \"Nirea\" in Gaztelania"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"remove"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const lxtest::ProgramRun r = Lxdict(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        // A refused remove must leave the file untouched, the comment and the order of its
        // sections included.
        EXPECT_EQ(lxtest::ReadFile(folder.UserFolder() + "/LEXARO.CFG"), before);
    }
    // One dictionary behind two buttons stays while a button names it; a comment stays.
    folder.WriteUserFile("LEXARO.NIR", PlainDictionary({{"house", "maison"}}));
    // Once this button is gone only the one in Frantsesa is left, so the remove after it needs no
    // --language.
    EXPECT_EQ(Lxdict({"remove", "Nirea", "--language", "ingelesa"}).status, 0);
    EXPECT_TRUE(fs::exists(folder.UserFolder() + "/LEXARO.NIR"));
    EXPECT_EQ(Lxdict({"remove", "Nirea"}).status, 0);
    EXPECT_FALSE(fs::exists(folder.UserFolder() + "/LEXARO.NIR"));
    // The language list and both button sections are gone. Only the heading above the user's
    // comment is kept, whereas a file without comments ends up empty.
    EXPECT_EQ(lxtest::ReadFile(folder.UserFolder() + "/LEXARO.CFG"), "[Lexaro]\n; mine\n")
        << "a section with a note of the user's stays";
}

}  // namespace
