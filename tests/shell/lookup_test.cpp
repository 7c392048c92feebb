// `lxdict lookup`: the dialog's look-up and the headword list's paging, run by the program's
// own code, through the command line as its users run it.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/shell/program_fixture.h"
#include "tests/support/run_program.h"

namespace shelltest {
namespace {

using Outcome = lxtest::ProgramRun;

// Puts the path of the program in front, so callers pass only what a user would type after its
// name: {"lookup", file, "etxe"} runs LXDICT_PATH with those three arguments. args is taken by
// value, so the insertion leaves the caller's own list, often a table of cases, as it was.
Outcome Lxdict(const ProgramFolder& folder, std::vector<std::string> args) {
    args.insert(args.begin(), LXDICT_PATH);
    return lxtest::RunProgram(args, folder.WindowsDir());
}

class LookupTest : public ::testing::Test {
  protected:
    // Returns the full path of the file it wrote, ready to go into an argument list. Using a name
    // twice in one test replaces the earlier file.
    std::string Dictionary(const std::string& name, const std::string& bytes) {
        folder.WriteProgramFile(name, bytes);
        return folder.ProgramDir() + "/" + name;
    }
    // The format's three-entry example, as a file of the program folder.
    std::string ThreeEntries() {
        // PlainDictionary splits at commas, so etxe gets two translations. The expected JSON shows
        // both under "translations" and the first alone under "result".
        return Dictionary(
            "three.dic",
            PlainDictionary({{"aita", "father"}, {"etxe", "house,home"}, {"ur", "water"}}));
    }
    // GoogleTest makes a new fixture object for each test, so no test works through another one's
    // ProgramFolder object.
    ProgramFolder folder;
};

// A word and the whole JSON line that `lookup --json` prints for it.
struct JsonCase {
    // Passed on exactly as written, leading blanks included.
    const char* word;
    // Held without the final newline, which is added when the output is compared.
    const char* json;
};

// Compares the whole output, so the order of the fields and the spacing count too. Three entries
// fit into the window together, hence "start" is 0 and "rows" is the same in every case. The word
// zazpi sorts after the last headword and gets that one, ur, as "nearest" with no row selected. "
// ETXE" must give the same line as etxe, so leading blanks and case make no difference.
TEST_F(LookupTest, LookUpsInTheThreeEntryExample) {
    std::string file = ThreeEntries();
    const JsonCase cases[] = {
        {"etxe",
         R"({"start": 0, "rows": ["aita", "etxe", "ur"], "selected": 1, )"
         R"("found": true, "headword": "etxe", "via": "exact", "lemma": null, "result": "house", )"
         R"("translations": ["house", "home"]})"},
        {"aita",
         R"({"start": 0, "rows": ["aita", "etxe", "ur"], "selected": 0, )"
         R"("found": true, "headword": "aita", "via": "exact", "lemma": null, "result": "father", )"
         R"("translations": ["father"]})"},
        {"zazpi", R"({"start": 0, "rows": ["aita", "etxe", "ur"], "selected": null, )"
                  R"("found": false, "headword": null, "via": null, "lemma": null, "result": "", )"
                  R"("translations": [], "nearest": "ur"})"},
        {"  ETXE",
         R"({"start": 0, "rows": ["aita", "etxe", "ur"], "selected": 1, )"
         R"("found": true, "headword": "etxe", "via": "exact", "lemma": null, "result": "house", )"
         R"("translations": ["house", "home"]})"},
    };
    for (const JsonCase& c : cases) {
        SCOPED_TRACE(std::string("word: '") + c.word + "'");
        Outcome run = Lxdict(folder, {"lookup", "--json", file, c.word});
        // A word that is not found also ends with status 0; only the JSON tells a miss from a hit.
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, std::string(c.json) + "\n");
    }
}

// --analyser: a word that is no headword is looked up by its lemmas, and "lemma" says which
// one was shown (null when the word itself was, or nothing was).
TEST_F(LookupTest, AnAnalyserFindsLemmasAndTheJsonNamesThem) {
    // The two literals are joined by the compiler, so LEXARO_PROGRAM_DIR has to be a string
    // literal.
    const std::string analyser = LEXARO_PROGRAM_DIR "/eu-en.lxa";
    if (!std::ifstream(analyser).good()) {
        GTEST_SKIP() << analyser << " is not installed";
    }
    std::string file = ThreeEntries();
    // The third word is a headword itself: the exact match wins even with an analyser given, and
    // "lemma" stays null. The last one leads to no entry and gets ur as "nearest", the headword
    // that follows it in the order, whereas zazpi in the test above got the one before it.
    const JsonCase cases[] = {
        {"etxean",
         R"({"start": 0, "rows": ["aita", "etxe", "ur"], "selected": 1, )"
         R"("found": true, "headword": "etxe", "via": "analysis", "lemma": "etxe", "result": "house", )"
         R"("translations": ["house", "home"]})"},
        {"Aitarekin",
         R"({"start": 0, "rows": ["aita", "etxe", "ur"], "selected": 0, )"
         R"("found": true, "headword": "aita", "via": "analysis", "lemma": "aita", "result": "father", )"
         R"("translations": ["father"]})"},
        {"etxe",
         R"({"start": 0, "rows": ["aita", "etxe", "ur"], "selected": 1, )"
         R"("found": true, "headword": "etxe", "via": "exact", "lemma": null, "result": "house", )"
         R"("translations": ["house", "home"]})"},
        {"mendira",
         R"({"start": 0, "rows": ["aita", "etxe", "ur"], "selected": null, )"
         R"("found": false, "headword": null, "via": null, "lemma": null, "result": "", )"
         R"("translations": [], "nearest": "ur"})"},
    };
    for (const JsonCase& c : cases) {
        SCOPED_TRACE(std::string("word: '") + c.word + "'");
        Outcome run = Lxdict(folder, {"lookup", "--json", "--analyser", analyser, file, c.word});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, std::string(c.json) + "\n");
    }
    // Readable output names the lemma on its own line.
    Outcome readable = Lxdict(folder, {"lookup", "--analyser", analyser, file, "etxean"});
    EXPECT_EQ(readable.status, 0) << readable.err;
    // The newlines on both sides make sure that the lemma fills a line, not just that the text
    // occurs somewhere.
    EXPECT_NE(readable.out.find("\nlemma: etxe\n"), std::string::npos) << readable.out;

    // An analyser in a folder, or under a name, that Windows-1252 cannot spell is still read.
    for (const char* name : {"\u0142\u00F3d\u017A/eu-en.lxa", "eu-en-\u0142.lxa"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path copy = folder.ProgramDir() + "/" + name;
        // The first name needs its folder made before the copy. For the second the parent is the
        // program folder, which exists already, and the call does nothing.
        std::filesystem::create_directories(copy.parent_path());
        std::filesystem::copy_file(analyser, copy);
        Outcome run = Lxdict(folder, {"lookup", "--json", "--analyser", copy, file, "etxean"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("\"lemma\": \"etxe\""), std::string::npos) << run.out;
    }
}

// A named analyser that cannot be read is an error, not a quiet look-up without one.
TEST_F(LookupTest, AnAnalyserThatCannotBeReadIsRefused) {
    // The dictionary is a good one, so a refusal can only come from the analyser argument.
    std::string file = Dictionary("one.dic", PlainDictionary({{"etxe", "house"}}));
    std::string bad = Dictionary("bad.automorf.bin", "not a transducer\n");
    // A pipe would keep the loader waiting for ever: it is refused as a dictionary would be.
    const std::string fifo = folder.ProgramDir() + "/fifo.automorf.bin";
    // Stops the test if the pipe cannot be made, since its case would then meet a missing file and
    // not a pipe.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Only a path: nothing is written there, which gives the "not found" case.
    const std::string none = folder.ProgramDir() + "/none.bin";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each message is searched for anywhere in the error output, so a case may give just a part of
    // it, as the folder case does. In the last case the option ends the line with no value after
    // it.
    const Case cases[] = {
        {{"lookup", "--analyser", bad, file, "etxean"},
         "cannot read the analyser " + bad + ": not an analysis file"},
        {{"lookup", "--analyser", none, file, "etxean"},
         "cannot read the analyser " + none + ": not found"},
        {{"lookup", "--analyser", fifo, file, "etxean"},
         "cannot read the analyser " + fifo + ": is a pipe or socket, not a file"},
        {{"lookup", "--analyser", folder.ProgramDir(), file, "etxean"},
         "is a directory, not a file"},
        {{"lookup", file, "etxean", "--analyser"}, "--analyser needs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        Outcome run = Lxdict(folder, c.args);
        EXPECT_EQ(run.status, 2);
        // Nothing may reach standard output on a refusal, so a caller reading results from there
        // gets no partial answer.
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

// The look-up puts entry 50 on row 4 of a window that starts at 46. Four Ups reach row 0; the
// fifth moves the window back seven to 39, where entry 46 is on row 7, and then goes up to row 6,
// entry 45. Ten Downs reach row 14, entry 60; the eleventh moves the window to 53 and ends on row
// 8, entry 61. Each sbup takes seven off the start and clears the selection: 46, 39, 32, 25, 18,
// 11, 4, then 0, where further ones change nothing.
TEST_F(LookupTest, ActionsPageThroughTheDictionaryAsTheListDoes) {
    std::string file = Dictionary("numbers.dic", PlainDictionary(NumberedEntries(100)));
    // The numbers are kept as text because they are matched against the JSON as printed, where a
    // missing selection reads null.
    struct Case {
        const char* actions;
        const char* start;
        const char* selected;
        const char* result;
    };
    const Case cases[] = {
        {"", "46", "4", "t0050"},
        {"down", "46", "5", "t0051"},
        {"up,up,up,up", "46", "0", "t0046"},
        {"up,up,up,up,up", "39", "6", "t0045"},  // Up on row 0 moves the window back
        {"down,down,down,down,down,down,down,down,down,down,down", "53", "8", "t0061"},
        {"sbup", "39", "null", ""},
        {"sbup,sbup,sbup,sbup,sbup,sbup,sbup,sbup,sbup,sbup", "0", "null", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("then: ") + c.actions);
        std::vector<std::string> args = {"lookup", "--json", file, NumberedHeadword(50)};
        // The empty case leaves --then out altogether and so shows the state that the other cases
        // start from.
        if (*c.actions != '\0') {
            args.push_back("--then");
            args.push_back(c.actions);
        }
        Outcome run = Lxdict(folder, args);
        ASSERT_EQ(run.status, 0) << run.err;
        // The comma closes the number: without it a start of 4 would also match 46.
        EXPECT_NE(run.out.find(std::string("\"start\": ") + c.start + ","), std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find(std::string("\"selected\": ") + c.selected + ","), std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find(std::string("\"result\": \"") + c.result + "\","), std::string::npos)
            << run.out;
    }
}

TEST_F(LookupTest, PlainAndCodedFilesLookUpAlike) {
    std::string tsv = folder.WindowsDir() + "/words.tsv";
    {
        // The inner block closes the stream before build reads the file; rows still in its buffer
        // would otherwise be missing.
        std::ofstream out(tsv, std::ios::binary);
        for (const Entry& e : BasqueWords()) {
            out << e.headword << '\t' << e.translations << '\n';
        }
        // The letter u is no hexadecimal digit, so it ends the escape before it and the string
        // holds the bytes C3 B1 75.
        out << "\xC3\xB1u\tgnu\n";  // ñu, in UTF-8 as lxdict reads it
    }
    std::string plain = folder.ProgramDir() + "/plain.dic";
    std::string coded = folder.ProgramDir() + "/coded.dic";
    // Both builds must succeed first, because two look-ups that fail alike would also print the
    // same output.
    ASSERT_EQ(Lxdict(folder, {"build", "-o", plain, tsv}).status, 0);
    ASSERT_EQ(Lxdict(folder, {"build", "--coded", "-o", coded, tsv}).status, 0);
    struct Case {
        const char* word;
        const char* then;
    };
    // Covers headwords, one of them outside ASCII, a word that is not in the list and an empty
    // one, each followed by a key or scroll action.
    const Case cases[] = {
        {"etxe", "down"}, {"bide", "up"}, {"\xC3\xB1u", "up"}, {"zzz", "sbup"}, {"", "sbdown"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("word: '") + c.word + "' then " + c.then);
        Outcome a = Lxdict(folder, {"lookup", "--json", plain, c.word, "--then", c.then});
        Outcome b = Lxdict(folder, {"lookup", "--json", coded, c.word, "--then", c.then});
        EXPECT_EQ(a.status, 0) << a.err;
        EXPECT_EQ(a.out, b.out);
    }
    // The loop shows only that both files agree; this look-up checks that the entry is really
    // found in the coded one.
    Outcome n = Lxdict(folder, {"lookup", "--json", coded, "\xC3\xB1u"});
    EXPECT_NE(n.out.find("\"result\": \"gnu\""), std::string::npos) << n.out;
}

TEST_F(LookupTest, ReadableWindowMarksTheSelectedEntry) {
    std::string file = Dictionary("numbers.dic", PlainDictionary(NumberedEntries(30)));
    Outcome run = Lxdict(folder, {"lookup", file, NumberedHeadword(10)});
    ASSERT_EQ(run.status, 0) << run.err;
    // The marker takes the first column, which is blank on other rows, and the numbers are
    // right-aligned: 10 and 9 end in the same column.
    EXPECT_NE(run.out.find(">       10  hitz0010\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("         9  hitz0009\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  t0010\n  u0010\n"), std::string::npos) << run.out;
}

TEST_F(LookupTest, RefusedFilesAndWrongUsageExitWithStatus2) {
    std::string bad = Dictionary("bad.dic", std::string(100, 'x'));
    std::string good = Dictionary("good.dic", PlainDictionary({{"etxe", "house"}}));
    struct Case {
        std::vector<std::string> args;
        const char* errStart;
    };
    // The first two cases fail on the dictionary, one missing and one with unusable contents, and
    // share one message. The others are wrong usage: no word, a word too many, an unknown action,
    // and --then without a value.
    const Case cases[] = {
        {{"lookup", folder.ProgramDir() + "/missing.dic", "etxe"}, "Ez dut hiztegia aurkitu: "},
        {{"lookup", "--json", bad, "etxe"}, "Ez dut hiztegia aurkitu: "},
        {{"lookup", good}, ""},
        {{"lookup", good, "etxe", "extra"}, ""},
        {{"lookup", good, "etxe", "--then", "left"}, ""},
        {{"lookup", good, "etxe", "--then"}, ""},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) {
            line += a + " ";
        }
        SCOPED_TRACE(line);
        Outcome run = Lxdict(folder, c.args);
        EXPECT_EQ(run.status, 2);
        // Searching backwards from position 0 can match only at the start, so this tests how the
        // message begins. An empty errStart matches whatever was printed.
        EXPECT_EQ(run.err.rfind(c.errStart, 0), 0u) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
}  // namespace shelltest
