// lxdict find and lxdict lookup's batch mode from the outside: small dictionaries built by
// lxdict itself, a configuration beside them, the program run with argument vectors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

// Runs lxdict as a child process and compares its exit status, standard output and standard error
// with literal text. The fixture first has lxdict build four small dictionaries in a temporary
// folder and writes a configuration naming them; the tests then pass argument vectors through
// shared helpers, mostly from tables of cases. Expected blocks follow the order of languages and
// buttons in the configuration, so the sources, the configuration and the expected strings must
// change together. One test instead keeps the program running over a pair of pipes and talks to it
// line by line. The last tests use the dictionaries of the program folder and skip themselves when
// the build did not make them.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Outcome = lxtest::ProgramRun;

// Basque to English and Spanish and back; GEU is coded with the digraph collation.
struct Source {
    // Serves twice: as the end of the built file's name, LEXARO.EUI for instance, and as the key
    // after the comma in a configuration line. The two must agree, or the button finds no file.
    const char* extension;
    // One entry a line: the headword, a tab, then the translations with commas between them.
    // "house,home" comes out of find as two lines and out of the JSON as a list of two.
    const char* tsv;
    // Extra arguments of lxdict build, put between "build" and "-o". An empty list builds with the
    // defaults, so the set covers coded and plain dictionaries alike.
    std::vector<std::string> flags;
};
// The listing test expects the numbers of rows here, 3, 2, 2 and 3, as entry counts. Adding a row
// also changes the nearest headwords and windows that other tests spell out.
const Source kSources[] = {
    {"EUI", "etxe\thouse,home\nkaixo\thello\nmendi\tmountain\n", {"--coded"}},
    {"IEU", "house\tetxe\nmountain\tmendi\n", {}},
    {"EUG", "etxe\tcasa\nmendi\tmonte\n", {}},
    {"GEU", "casa\tetxe\nllave\tgiltza\nlocal\tlokal\n", {"--coded", "--collation", "digraph"}},
};

// "etxe" stands in EUI and EUG, so its Ingelesa block comes before its Gaztelania block. The text
// must end in a newline, because the hunspell test appends a further section directly to it.
const char kConfig[] =
    "[Lexaro]\n"
    "Hizkuntzak=Ingelesa,Gaztelania\n"
    "[Ingelesa]\n"
    "1=&Euskaratik,EUI\n"
    "2=&Ingelesetik,IEU\n"
    "[Gaztelania]\n"
    "1=&Euskaratik,EUG\n"
    "2=&Gaztelaniatik,GEU\n";

// Googletest makes a new fixture object for each test, so each gets its own folder and may
// overwrite LEXARO.CFG or add files without disturbing the others.
class FindTest : public ::testing::Test {
  protected:
    // The folder path has to be in dir_ before the first Write or Path. A failed ASSERT here is
    // fatal, and googletest then leaves out the test's body, so no case runs against a half-built
    // set of dictionaries.
    void SetUp() override {
        scratch_ = std::make_unique<lxtest::TempDir>("lexaro-find");
        dir_ = scratch_->path();
        for (const Source& s : kSources) {
            const std::string tsv = Write(std::string("src.") + s.extension + ".tsv", s.tsv);
            std::vector<std::string> args = {"build"};
            args.insert(args.end(), s.flags.begin(), s.flags.end());
            // For GEU the whole vector reads: build --coded --collation digraph -o LEXARO.GEU
            // src.GEU.tsv, the last two with the folder in front.
            args.insert(args.end(), {"-o", Path(std::string("LEXARO.") + s.extension), tsv});
            const Outcome r = Lxdict(args);
            ASSERT_EQ(r.status, 0) << r.err;
        }
        Write("LEXARO.CFG", kConfig);
    }
    void TearDown() override { scratch_.reset(); }

    // The name may hold a subfolder, as in "ni\xF1o/LEXARO.CFG"; it is joined as bytes, with no
    // conversion, which the tests with unusual folder names rely on.
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    // Replaces a file that is already there, and gives its full path back so that a call can stand
    // directly in an argument list.
    std::string Write(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a child process can open the file. Binary mode keeps the bytes as given.
        std::ofstream(Path(name), std::ios::binary | std::ios::trunc) << bytes;
        return Path(name);
    }

    // The program's path comes from the build as a macro and goes in as the first element, since
    // RunProgram takes the whole vector, program included.
    Outcome Lxdict(const std::vector<std::string>& args, const std::string& input = "") const {
        std::vector<std::string> all = {LXDICT_PATH};
        all.insert(all.end(), args.begin(), args.end());
        return lxtest::RunProgram(all, dir_, input);
    }

    // lxdict find with the test's configuration (or another one in the folder).
    Outcome Find(std::vector<std::string> args, const std::string& input = "",
                 const std::string& config = "LEXARO.CFG") const {
        // The configuration goes in front of the case's own arguments, because a case may contain
        // "--", after which "--config" would be read as a word. The vector is a copy, so the
        // case's table stays as it was.
        args.insert(args.begin(), {"find", "--config", Path(config)});
        return Lxdict(args, input);
    }

    // Runs find as a case says, with that configuration, and checks what it gives.
    template <typename C>
    void ExpectFind(const C& c, const std::string& config = "LEXARO.CFG") const {
        const Outcome r = Find(c.args, c.input, config);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        if (c.err.empty()) {
            // An empty expectation needs its own check: a search for the empty string succeeds in
            // any text, so the branch below would let unexpected messages through.
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        }
    }

    // Held by pointer because the folder is made in SetUp, not when the fixture is constructed.
    std::unique_ptr<lxtest::TempDir> scratch_;
    std::string dir_;
};

struct FindCase {
    // Goes into the failure trace, where it tells apart cases that share the same assertion lines.
    const char* what;
    std::vector<std::string> args;
    std::string input;  // standard input
    // In these tables 0 means found, 1 not found, and 2 a command line that find refuses.
    int status;
    std::string out;
    std::string err;  // a part of standard error; empty: nothing on it
};

TEST_F(FindTest, LooksWordsUpInEveryDictionary) {
    // A single word as an argument prints its blocks bare; several words, or words from standard
    // input, each get a "word:" heading. A blank line parts the blocks. A missing word leaves
    // nothing on standard output but turns the status to 1 even if others are found: "zzz kaixo"
    // prints the kaixo block alone. In JSON each chosen dictionary answers, so "etxe" under
    // Ingelesa gives one object found and one not, and the status is still 0.
    const FindCase kCases[] = {
        // Where a word is.
        {"one dictionary", {"kaixo"}, "", 0, "Ingelesa / Euskaratik\nhello\n", ""},
        {"two languages",
         {"etxe"},
         "",
         0,
         "Ingelesa / Euskaratik\nhouse\nhome\n\nGaztelania / Euskaratik\ncasa\n",
         ""},
        {"the other direction", {"house"}, "", 0, "Ingelesa / Ingelesetik\netxe\n", ""},
        {"digraph collation, coded", {"llave"}, "", 0, "Gaztelania / Gaztelaniatik\ngiltza\n", ""},
        {"letter case as the program compares it",
         {"KAIXO"},
         "",
         0,
         "Ingelesa / Euskaratik\nhello\n",
         ""},
        {"several words, in order, each heading its blocks",
         {"kaixo", "llave"},
         "",
         0,
         "kaixo:\nIngelesa / Euskaratik\nhello\n\nllave:\nGaztelania / Gaztelaniatik\ngiltza\n",
         ""},
        {"a word in two dictionaries, among several",
         {"etxe", "kaixo"},
         "",
         0,
         "etxe:\nIngelesa / Euskaratik\nhouse\nhome\n\nGaztelania / Euskaratik\ncasa\n\n"
         "kaixo:\nIngelesa / Euskaratik\nhello\n",
         ""},
        {"a word that looks like an option, after --",
         {"--", "-ko"},
         "",
         1,
         "",
         "\"-ko\" not found"},

        // Not found: exit 1, the nearest headword on standard error.
        {"not found", {"etxa"}, "", 1, "", "\"etxa\" not found; nearest headword: \"etxe\""},
        {"the nearest of all dictionaries",
         {"llavero"},
         "",
         1,
         "",
         "nearest headword: \"llave\" (Gaztelania / Gaztelaniatik)"},
        {"one of two found",
         {"zzz", "kaixo"},
         "",
         1,
         "kaixo:\nIngelesa / Euskaratik\nhello\n",
         "\"zzz\""},
        {"a letter outside Windows-1252",
         {"\xE6\x97\xA5"},
         "",
         1,
         "",
         "letter \xE6\x97\xA5 is outside Windows-1252"},
        {"bytes that are not UTF-8", {"etx\xFF"}, "", 1, "", "not UTF-8"},

        // Choosing dictionaries.
        {"-l", {"-l", "gaztelania", "etxe"}, "", 0, "Gaztelania / Euskaratik\ncasa\n", ""},
        {"-d without the &, case-blind",
         {"-d", "EUSKARATIK", "mendi"},
         "",
         0,
         "Ingelesa / Euskaratik\nmountain\n\nGaztelania / Euskaratik\nmonte\n",
         ""},
        {"-d with the &",
         {"-d", "&Ingelesetik", "house"},
         "",
         0,
         "Ingelesa / Ingelesetik\netxe\n",
         ""},
        {"-l and -d together",
         {"-l", "Ingelesa", "-d", "euskaratik", "etxe"},
         "",
         0,
         "Ingelesa / Euskaratik\nhouse\nhome\n",
         ""},
        {"two -d",
         {"-d", "ingelesetik", "-d", "gaztelaniatik", "house"},
         "",
         0,
         "Ingelesa / Ingelesetik\netxe\n",
         ""},
        {"a word outside the chosen ones", {"-l", "gaztelania", "kaixo"}, "", 1, "", "\"kaixo\""},

        // Words on standard input, one a line, blank lines skipped, CR LF taken.
        {"standard input",
         {"-"},
         "kaixo\n\nllave\r\n  \nmendi",
         0,
         "kaixo:\nIngelesa / Euskaratik\nhello\n\nllave:\nGaztelania / Gaztelaniatik\ngiltza\n\n"
         "mendi:\nIngelesa / Euskaratik\nmountain\n\nGaztelania / Euskaratik\nmonte\n",
         ""},
        {"arguments and standard input in their order",
         {"llave", "-", "house"},
         "kaixo\n",
         0,
         "llave:\nGaztelania / Gaztelaniatik\ngiltza\n\nkaixo:\nIngelesa / Euskaratik\nhello\n\n"
         "house:\nIngelesa / Ingelesetik\netxe\n",
         ""},
        {"not found on standard input",
         {"-"},
         "kaixo\netxa\n",
         1,
         "kaixo:\nIngelesa / Euskaratik\nhello\n",
         "\"etxa\" not found"},
        {"empty standard input", {"-"}, "", 0, "", ""},
        {"one word on standard input is headed too",
         {"-"},
         "kaixo\n",
         0,
         "kaixo:\nIngelesa / Euskaratik\nhello\n",
         ""},

        // JSON: one object per word and dictionary.
        {"--json",
         {"--json", "-l", "ingelesa", "etxe"},
         "",
         0,
         "{\"word\": \"etxe\", \"language\": \"Ingelesa\", \"dictionary\": \"Euskaratik\", "
         "\"found\": true, \"headword\": \"etxe\", \"via\": \"exact\", \"lemma\": null, "
         "\"result\": \"house\", \"translations\": [\"house\", \"home\"]}\n"
         "{\"word\": \"etxe\", \"language\": \"Ingelesa\", \"dictionary\": \"Ingelesetik\", "
         "\"found\": false, \"headword\": null, \"via\": null, \"lemma\": null, \"result\": \"\", "
         "\"translations\": [], \"nearest\": \"house\"}\n",
         ""},
        {"--json, a word the program cannot hold",
         {"--json", "-d", "ingelesetik", "\xCE\xA9"},
         "",
         1,
         "{\"word\": \"\xCE\xA9\", \"language\": \"Ingelesa\", \"dictionary\": \"Ingelesetik\", "
         "\"found\": false, \"headword\": null, \"via\": null, \"lemma\": null, \"result\": \"\", "
         "\"translations\": [], \"nearest\": null}\n",
         "outside Windows-1252"},
        {"--json, a word that is not UTF-8: still UTF-8 output",
         {"--json", "-d", "ingelesetik", "-"},
         "ni\xF1os\n",
         1,
         "{\"word\": \"ni\xEF\xBF\xBDos\", \"language\": \"Ingelesa\", \"dictionary\": "
         "\"Ingelesetik\", \"found\": false, \"headword\": null, \"via\": null, \"lemma\": null, "
         "\"result\": \"\", \"translations\": [], \"nearest\": null}\n",
         "not UTF-8"},
        {"--json, standard input",
         {"--json", "-d", "ingelesetik", "-"},
         "mountain\n",
         0,
         "{\"word\": \"mountain\", \"language\": \"Ingelesa\", \"dictionary\": \"Ingelesetik\", "
         "\"found\": true, \"headword\": \"mountain\", \"via\": \"exact\", \"lemma\": null, "
         "\"result\": \"mendi\", \"translations\": [\"mendi\"]}\n",
         ""},

        // Wrong usage: exit 2.
        {"no word", {}, "", 2, "", "lxdict find: no WORD given"},
        {"--list with a word", {"--list", "etxe"}, "", 2, "", "lxdict find: --list takes no WORD"},
        {"an unknown language",
         {"-l", "Frantsesa", "etxe"},
         "",
         2,
         "",
         "no language \"Frantsesa\" in the configuration (Ingelesa, Gaztelania)"},
        {"an unknown button", {"-d", "Frantsesetik", "etxe"}, "", 2, "", "no dictionary button"},
        {"a button of another language",
         {"-l", "gaztelania", "-d", "ingelesetik", "llave"},
         "",
         2,
         "",
         "the languages chosen with -l have no such dictionary button (they have Euskaratik, "
         "Gaztelaniatik)"},
        {"-l without its value", {"etxe", "-l"}, "", 2, "", "option -l needs a value"},
        {"an unknown option", {"--fast", "etxe"}, "", 2, "", "unknown option --fast"},
    };
    // Each case starts the program afresh, so no case depends on the one before it.
    for (const FindCase& c : kCases) {
        SCOPED_TRACE(c.what);
        ExpectFind(c);
    }
}

// Beyond the exact look-up: headwords that begin with the word, headwords a few edits from it
// (closest first), and the window the program would show; the program's folding of case and
// accents, and the digraph collation's letters, hold in all of them.
TEST_F(FindTest, PrefixFuzzyAndNearMatches) {
    // Headwords one and two edits from "etxe" and "etxeak", in a configuration of their own.
    const std::string tsv = Write("rank.tsv",
                                  "etxe\ta\netxea\tb\netxeak\tc\netze\td\ntxe\te\n"
                                  "etxebizitza\tf\nEtxe\tg\nmendi\th\n");
    // Built without the collation or coding flags. An ASSERT, since the ranked cases below have
    // nothing to search if the build fails.
    ASSERT_EQ(Lxdict({"build", "-o", Path("RANK.EUI"), tsv}).status, 0);
    // The dictionary has to be called RANK.EUI because find looks beside the configuration for the
    // configuration's own name with the button's extension.
    Write("RANK.CFG", "[Lexaro]\nHizkuntzak=Ingelesa\n[Ingelesa]\n1=&Euskaratik,EUI\n");
    // Distances are counted after folding. From "etxe", Etxe is 0 edits away, etxea 1 (a letter
    // added), etze 1 (one replaced) and txe 1 (one dropped). From "etxeak", etxea is 1 and etxe
    // and Etxe are 2, while etze and txe need 3 and stay out. Equal distances keep the
    // dictionary's order. The prefix run for "etxe" ends after etxebizitza, and --max=3 cuts the
    // one for "ETX" after etxea.
    const FindCase kRanked[] = {
        {"fuzzy: one edit for a short word, the word itself first, then in order",
         {"--match=fuzzy", "etxe"},
         "",
         0,
         "Ingelesa / Euskaratik\netxe\nEtxe\netxea\netze\ntxe\n",
         ""},
        {"fuzzy: case and accents fold as the program folds them",
         {"--match=fuzzy", "\xC3\x89TXE"},
         "",
         0,
         "Ingelesa / Euskaratik\netxe\nEtxe\netxea\netze\ntxe\n",
         ""},
        {"fuzzy: two edits for a longer word, closest first",
         {"--match", "fuzzy", "etxeak"},
         "",
         0,
         "Ingelesa / Euskaratik\netxeak\netxea\netxe\nEtxe\n",
         ""},
        {"fuzzy: words of standard input, the headwords read once for all",
         {"--match=fuzzy", "-"},
         "etxe\netxeak\n",
         0,
         "etxe:\nIngelesa / Euskaratik\netxe\nEtxe\netxea\netze\ntxe\n\n"
         "etxeak:\nIngelesa / Euskaratik\netxeak\netxea\netxe\nEtxe\n",
         ""},
        {"fuzzy: --max",
         {"--match=fuzzy", "--max=2", "etxeak"},
         "",
         0,
         "Ingelesa / Euskaratik\netxeak\netxea\n",
         ""},
        {"fuzzy: a swap is one edit",
         {"--match=fuzzy", "mnedi"},
         "",
         0,
         "Ingelesa / Euskaratik\nmendi\n",
         ""},
        {"fuzzy: nothing near",
         {"--match=fuzzy", "zzzz"},
         "",
         1,
         "",
         "no headword is within 1 edit of \"zzzz\""},
        {"fuzzy, JSON: the edits beside the headwords",
         {"--json", "--match=fuzzy", "--max=3", "etxeak"},
         "",
         0,
         "{\"word\": \"etxeak\", \"language\": \"Ingelesa\", \"dictionary\": \"Euskaratik\", "
         "\"match\": \"fuzzy\", \"found\": true, \"headwords\": [\"etxeak\", \"etxea\", \"etxe\"], "
         "\"edits\": [0, 1, 2]}\n",
         ""},
        {"prefix: in order, --max",
         {"--match=prefix", "--max", "3", "ETX"},
         "",
         0,
         "Ingelesa / Euskaratik\netxe\nEtxe\netxea\n",
         ""},
        {"prefix: the whole run",
         {"--match=prefix", "etxe"},
         "",
         0,
         "Ingelesa / Euskaratik\netxe\nEtxe\netxea\netxeak\netxebizitza\n",
         ""},
    };
    for (const FindCase& c : kRanked) {
        SCOPED_TRACE(c.what);
        // Names the small ranking configuration; with the default one these words would be looked
        // up in the fixture's four dictionaries.
        ExpectFind(c, "RANK.CFG");
    }
    // These go back to the fixture's dictionaries. With the digraph collation LL is a letter after
    // L, so GEU is ordered casa, local, llave, and the window shows llave as row 2, where plain
    // letter order would put it before local. For the same reason the prefix "l" gives local
    // alone, and "lave" is one replaced letter away from llave. A window is printed for "hose"
    // too, without a mark and with status 1.
    const FindCase kCases[] = {
        {"prefix: in every dictionary that has some",
         {"--match=prefix", "m"},
         "",
         0,
         "Ingelesa / Euskaratik\nmendi\n\nIngelesa / Ingelesetik\nmountain\n\n"
         "Gaztelania / Euskaratik\nmendi\n",
         ""},
        {"prefix: accents fold",
         {"--match=prefix", "-d", "ingelesetik", "H\xC3\x93"},
         "",
         0,
         "Ingelesa / Ingelesetik\nhouse\n",
         ""},
        {"prefix: under the digraph collation L is not LL",
         {"--match=prefix", "-d", "gaztelaniatik", "l"},
         "",
         0,
         "Gaztelania / Gaztelaniatik\nlocal\n",
         ""},
        {"prefix: and LL is a letter",
         {"--match=prefix", "-d", "gaztelaniatik", "LL"},
         "",
         0,
         "Gaztelania / Gaztelaniatik\nllave\n",
         ""},
        {"prefix: none", {"--match=prefix", "zz"}, "", 1, "", "no headword begins with \"zz\""},
        {"prefix, JSON",
         {"--json", "--match=prefix", "-d", "gaztelaniatik", "l"},
         "",
         0,
         "{\"word\": \"l\", \"language\": \"Gaztelania\", \"dictionary\": \"Gaztelaniatik\", "
         "\"match\": \"prefix\", \"found\": true, \"headwords\": [\"local\"]}\n",
         ""},
        {"fuzzy: under the digraph collation LL is one letter",
         {"--match=fuzzy", "-d", "gaztelaniatik", "lave"},
         "",
         0,
         "Gaztelania / Gaztelaniatik\nllave\n",
         ""},
        {"near: the window, the match marked",
         {"--near", "-d", "gaztelaniatik", "llave"},
         "",
         0,
         "Gaztelania / Gaztelaniatik\n         0  casa\n         1  local\n>        2  llave\n",
         ""},
        {"near: nothing marked when nothing matches",
         {"--near", "-l", "ingelesa", "-d", "ingelesetik", "hose"},
         "",
         1,
         "Ingelesa / Ingelesetik\n         0  house\n         1  mountain\n",
         "\"hose\" not found; nearest headword: \"house\""},
        {"near, JSON: the window and the look-up's members",
         {"--near", "--json", "-d", "gaztelaniatik", "llave"},
         "",
         0,
         "{\"word\": \"llave\", \"language\": \"Gaztelania\", \"dictionary\": \"Gaztelaniatik\", "
         "\"start\": 0, \"rows\": [\"casa\", \"local\", \"llave\"], \"selected\": 2, "
         "\"found\": true, \"headword\": \"llave\", \"via\": \"exact\", \"lemma\": null, "
         "\"result\": \"giltza\", \"translations\": [\"giltza\"]}\n",
         ""},

        // Options as GNU tools take them.
        {"short options bundled with their values",
         {"-lingelesa", "-deuskaratik", "etxe"},
         "",
         0,
         "Ingelesa / Euskaratik\nhouse\nhome\n",
         ""},
        {"--name=value",
         {"--language=gaztelania", "--dictionary=euskaratik", "etxe"},
         "",
         0,
         "Gaztelania / Euskaratik\ncasa\n",
         ""},
        {"options after the words",
         {"etxe", "-l", "gaztelania"},
         "",
         0,
         "Gaztelania / Euskaratik\ncasa\n",
         ""},
    };
    for (const FindCase& c : kCases) {
        SCOPED_TRACE(c.what);
        ExpectFind(c);
    }
    // --config=FILE, and output that cannot be written.
    const Outcome r = Lxdict({"find", "--config=" + Path("RANK.CFG"), "mendi"});
    EXPECT_EQ(r.status, 0) << r.err;
    // In RANK.EUI "mendi" is translated as "h"; "mountain" here would mean that the configuration
    // given with the equals sign had been passed over.
    EXPECT_EQ(r.out, "Ingelesa / Euskaratik\nh\n");
    // On Linux every write to /dev/full fails as if the disk were full, which brings about an
    // output error without filling anything.
    const Outcome full = lxtest::RunProgramWritingTo(
        {LXDICT_PATH, "find", "--config", Path("LEXARO.CFG"), "etxe"}, dir_, "", "/dev/full");
    // The word itself is found, so the 1 comes from the output that was lost: a script must not
    // take a truncated answer for a success.
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("lxdict: cannot write the output"), std::string::npos) << full.err;
}

// The hunspell fall-back: a word that neither is a headword nor has an analyser's lemma is
// found by a stem of the hunspell dictionary the configuration names for its dictionary; as
// today without one, and with a dictionary that cannot be used.
TEST_F(FindTest, WordsFoundByTheirHunspellStems) {
    // Suffix class A strips nothing (the 0), adds "ak", and applies after any ending (the dot). It
    // turns etxe into etxeak, so a look-up of etxeak can go back to etxe.
    Write("eu.aff", "SET UTF-8\nSFX A Y 1\nSFX A 0 ak .\n");
    // The first line is the number of entries that follow; /A gives each of them the suffix class
    // of the .aff file, which hunspell expects under the same base name.
    Write("eu.dic", "2\netxe/A\nmendi/A\n");
    struct Case {
        const char* what;
        std::string hunspell;  // the configuration's [Hunspell] section
        std::string word;
        std::string out;
    };
    // What a stem hit looks like: "via" says "stem", and both the headword and the lemma are the
    // stem, not the word that was asked for.
    const std::string stemmed =
        "{\"word\": \"etxeak\", \"language\": \"Ingelesa\", \"dictionary\": \"Euskaratik\", "
        "\"found\": true, \"headword\": \"etxe\", \"via\": \"stem\", \"lemma\": \"etxe\", "
        "\"result\": \"house\", \"translations\": [\"house\", \"home\"]}\n";
    // The same word without a usable stemmer. The suggestion "etxe" comes from the
    // nearest-headword search, so it appears although nothing was found.
    const std::string notFound =
        "{\"word\": \"etxeak\", \"language\": \"Ingelesa\", \"dictionary\": \"Euskaratik\", "
        "\"found\": false, \"headword\": null, \"via\": null, \"lemma\": null, \"result\": "
        "\"\", \"translations\": [], \"nearest\": \"etxe\"}\n";
    // The expected text also fixes the status, so a case needs no member for it. The IEU line
    // names a good file, but for another dictionary, and so must not help EUI. The last two cases
    // show that a bad hunspell file leaves find with its usual "not found" rather than an error.
    const Case cases[] = {
        {"a name alone: the file beside the configuration", "EUI=eu.dic\n", "etxeak", stemmed},
        {"a full path", "EUI=" + Path("eu.dic") + "\n", "etxeak", stemmed},
        {"the headword itself comes first", "EUI=eu.dic\n", "etxe",
         "{\"word\": \"etxe\", \"language\": \"Ingelesa\", \"dictionary\": \"Euskaratik\", "
         "\"found\": true, \"headword\": \"etxe\", \"via\": \"exact\", \"lemma\": null, "
         "\"result\": \"house\", \"translations\": [\"house\", \"home\"]}\n"},
        {"no line for the dictionary", "IEU=eu.dic\n", "etxeak", notFound},
        {"a missing file", "EUI=missing.dic\n", "etxeak", notFound},
        {"a file that is no hunspell dictionary", "EUI=LEXARO.EUI\n", "etxeak", notFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Writes the whole configuration anew for each case, so the section of the case before
        // does not linger.
        Write("LEXARO.CFG", std::string(kConfig) + "[Hunspell]\n" + c.hunspell);
        const Outcome r = Find({"--json", "-l", "ingelesa", "-d", "euskaratik", c.word});
        // Just one dictionary is chosen, so the output is a single object, and comparing it with
        // notFound decides between status 1 and 0.
        EXPECT_EQ(r.status, c.out == notFound ? 1 : 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
    // lookup names the hunspell dictionary itself; one it cannot read is an error.
    Outcome r =
        Lxdict({"lookup", "--json", "--hunspell", Path("eu.dic"), Path("LEXARO.EUI"), "mendiak"});
    EXPECT_EQ(r.status, 0) << r.err;
    // "mendiak" less "ak" is "mendi", a headword of EUI, so the answer must name mendi and say it
    // came by its stem.
    EXPECT_NE(r.out.find("\"headword\": \"mendi\", \"via\": \"stem\""), std::string::npos) << r.out;
    r = Lxdict({"lookup", "--hunspell", Path("missing.dic"), Path("LEXARO.EUI"), "mendiak"});
    // Here the file was asked for on the command line, so its absence is a usage error with status
    // 2. In find the same missing file, named in the configuration, passes as an ordinary miss.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot read the hunspell dictionary"), std::string::npos) << r.err;
}

// Over several dictionaries, the stems are tried only for a word that no dictionary has as a
// headword or through its analysis: a word of one language starts no hunspell helper for the
// dictionaries of the others, and one found nowhere still gets them everywhere.
TEST_F(FindTest, StemsOnlyForAWordNoDictionaryHasOtherwise) {
    // Both .xaa and .xbb dictionaries below are given these same stems, so a difference between
    // their answers cannot come from the rules.
    Write("eu.aff", "SET UTF-8\nSFX A Y 1\nSFX A 0 ak .\n");
    Write("eu.dic", "2\netxe/A\nmendi/A\n");
    // The first dictionary has the inflected form itself as a headword, the second has just the
    // base forms. Class template deduction makes both pairs a pair of const char pointers,
    // although the literals differ in length, so they can share one braced list.
    for (const auto& [name, tsv] : {std::pair{"TWO.XAA", "etxeak\tthe houses\n"},
                                    std::pair{"TWO.XBB", "etxe\thouse\nmendi\tmountain\n"}}) {
        // Write runs while the argument list is being made and returns the path of the source, so
        // the file is there before the build starts.
        const Outcome built =
            Lxdict({"build", "-o", Path(name), Write(std::string(name) + ".tsv", tsv)});
        ASSERT_EQ(built.status, 0) << built.err;
    }
    Write("TWO.CFG",
          "[Lexaro]\nHizkuntzak=Bat\n[Bat]\n1=&Aa,XAA\n2=&Bb,XBB\n[Hunspell]\nXAA=eu.dic\n"
          "XBB=eu.dic\n");
    struct Case {
        const char* what;
        const char* word;
        const char* out;
    };
    // "etxeak" could reach "etxe" in Bb by its stem, so the lack of a "Bat / Bb" block shows that
    // the hit in Aa kept the stems from being tried. "mendiak" is a headword of neither, so the
    // stems come into play and Bb answers for mendi.
    const Case cases[] = {
        {"a headword of one dictionary", "etxeak", "Bat / Aa\nthe houses\n"},
        {"a word no dictionary has otherwise", "mendiak", "Bat / Bb\nmountain\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome r = Lxdict({"find", "--config", Path("TWO.CFG"), c.word});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

TEST_F(FindTest, ListsTheConfigurationsDictionaries) {
    Outcome r = Find({"--list"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Rows are split at white space, so the test fixes the order and content of the columns but
    // not their padding. It relies on the names and paths holding no spaces.
    std::istringstream rows(r.out);
    std::vector<std::vector<std::string>> fields;
    for (std::string row; std::getline(rows, row);) {
        std::istringstream words(row);
        std::vector<std::string> f;
        for (std::string w; words >> w;) {
            f.push_back(w);
        }
        fields.push_back(f);
    }
    // The third column is the number of entries, the same as the rows of each source. The buttons
    // appear without the & they have in the configuration.
    const std::vector<std::vector<std::string>> want = {
        {"Ingelesa", "Euskaratik", "3", Path("LEXARO.EUI")},
        {"Ingelesa", "Ingelesetik", "2", Path("LEXARO.IEU")},
        {"Gaztelania", "Euskaratik", "2", Path("LEXARO.EUG")},
        {"Gaztelania", "Gaztelaniatik", "3", Path("LEXARO.GEU")},
    };
    EXPECT_EQ(fields, want) << r.out;

    // With -d the listing is narrowed like a search, and the entry count is a JSON number, not a
    // string.
    r = Find({"--list", "--json", "-d", "gaztelaniatik"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"language\": \"Gaztelania\", \"dictionary\": \"Gaztelaniatik\", \"file\": \"" +
                  Path("LEXARO.GEU") + "\", \"entries\": 3}\n");
}

// A button whose file is missing, one without a file, a file the program refuses: each named
// on standard error, the others still searched and listed.
TEST_F(FindTest, AMissingDictionaryIsNamedAndTheOthersSearched) {
    // ZZZ gets no file at all, Hutsa has no extension after its name, and BAD gets a file with the
    // wrong content. The languages are parted by a space here, where the fixture's configuration
    // has a comma.
    Write("BROKEN.CFG",
          "[Lexaro]\nHizkuntzak=Ingelesa Gaztelania\n"
          "[Ingelesa]\n1=&Euskaratik,EUI\n2=&Galdua,ZZZ\n3=&Hutsa\n"
          "[Gaztelania]\n1=&Euskaratik,EUG\n2=&Hautsia,BAD\n");
    // Dictionaries lie beside the configuration under its name.
    for (const char* ext : {"EUI", "EUG"}) {
        // Copies of the fixture's good dictionaries under the new base name; without them every
        // button of this configuration would fail, and nothing would be left to search.
        fs::copy_file(Path(std::string("LEXARO.") + ext), Path(std::string("BROKEN.") + ext));
    }
    Write("BROKEN.BAD", "not a dictionary");

    Outcome r = Find({"etxe"}, "", "BROKEN.CFG");
    // Three of the five buttons fail, yet the status is 0, because it reports whether the word was
    // found and not whether each dictionary could be opened.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Ingelesa / Euskaratik\nhouse\nhome\n\nGaztelania / Euskaratik\ncasa\n");
    EXPECT_NE(r.err.find("Ingelesa / Galdua: Ez dut hiztegia aurkitu: " + Path("BROKEN.ZZZ") +
                         ": not found"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Ingelesa / Hutsa: Ez dut hiztegia aurkitu: the button names no"),
              std::string::npos)
        << r.err;
    // Checks the button and the path, and leaves the wording of the reason open.
    EXPECT_NE(r.err.find("Gaztelania / Hautsia: Ez dut hiztegia aurkitu: " + Path("BROKEN.BAD")),
              std::string::npos)
        << r.err;

    r = Find({"--list"}, "", "BROKEN.CFG");
    EXPECT_EQ(r.status, 0) << r.err;
    // A button without its file keeps its row in the listing, with the path where the file was
    // expected, and is reported on standard error as well.
    EXPECT_NE(r.out.find(Path("BROKEN.ZZZ")), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("Galdua"), std::string::npos) << r.err;

    // Only missing dictionaries chosen: nothing can be searched.
    r = Find({"-d", "galdua", "etxe"}, "", "BROKEN.CFG");
    // Status 2, not 1: a 1 would tell a script that the word had been searched for and is missing.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("none of the chosen dictionaries can be read"), std::string::npos);
}

TEST_F(FindTest, ConfigurationsItCannotUse) {
    // The language is announced but has no section of its own, so the file can be read and still
    // yields nothing to search.
    Write("EMPTY.CFG", "[Lexaro]\nHizkuntzak=Ingelesa\n");
    // NONE.CFG is deliberately never written; the path alone is passed to find.
    struct Case {
        const char* config;
        const char* err;
    } const kCases[] = {
        {"NONE.CFG", "no such configuration file"},
        {"EMPTY.CFG", "gives no dictionary buttons"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.config);
        const Outcome r = Find({"etxe"}, "", c.config);
        EXPECT_EQ(r.status, 2);
        // Nothing may reach standard output, so a script reading it cannot mistake the failure for
        // an answer.
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

// The program keeps paths in 79 characters of Windows-1252: a configuration in a folder it
// cannot name is reached from that folder, and its dictionaries with it.
TEST_F(FindTest, AConfigurationInAFolderThePathCannotHold) {
    // Each name fails in its own way: letters outside Windows-1252, 90 characters that pass the
    // limit alone, 70 that pass it once "/LEXARO.CFG" adds 11 to make 81, and a byte that is not
    // valid UTF-8.
    for (const std::string& folder : {std::string("\xE6\x97\xA5\xE6\x9C\xAC"), std::string(90, 'h'),
                                      std::string(70, 'k'), std::string("ni\xF1o")}) {
        fs::create_directory(Path(folder));
        // The dictionaries are copied along with the configuration, since find looks for them
        // beside it.
        for (const std::string name :
             {"LEXARO.CFG", "LEXARO.EUI", "LEXARO.IEU", "LEXARO.EUG", "LEXARO.GEU"}) {
            fs::copy_file(Path(name), Path(folder + "/" + name));
        }
        const Outcome r = Find({"llave"}, "", folder + "/LEXARO.CFG");
        EXPECT_EQ(r.status, 0) << folder << "\n" << r.err;
        EXPECT_EQ(r.out, "Gaztelania / Gaztelaniatik\ngiltza\n") << folder;
        const Outcome list = Find({"--list", "-d", "gaztelaniatik"}, "", folder + "/LEXARO.CFG");
        // The listing must give the full path with the folder's original bytes, whatever shorter
        // form the program works with inside.
        EXPECT_NE(list.out.find(Path(folder + "/LEXARO.GEU")), std::string::npos) << list.out;
    }
    // JSON stays UTF-8 where a file name is not.
    const Outcome json =
        Find({"--list", "--json", "-d", "gaztelaniatik"}, "", "ni\xF1o/LEXARO.CFG");
    // The lone byte F1 becomes U+FFFD, which is EF BF BD in UTF-8. The plain listing in the loop
    // above keeps the raw byte, so the replacement belongs to JSON alone.
    EXPECT_NE(json.out.find("\"file\": \"" + Path("ni\xEF\xBF\xBDo/LEXARO.GEU") + "\""),
              std::string::npos)
        << json.out;
}

// More dictionaries than the engine's five slots: they take turns in the slots, each keeping
// its open file, and every word still comes from the right one.
TEST_F(FindTest, MoreDictionariesThanSlots) {
    // Seven buttons over four files, two more than there are slots. EUI, IEU and GEU each stand
    // behind two buttons, whose different letters show in the output which of them answered.
    Write("MANY.CFG",
          "[Lexaro]\nHizkuntzak=Bat,Bi,Hiru\n"
          "[Bat]\n1=&a,EUI\n2=&b,IEU\n3=&c,EUG\n"
          "[Bi]\n1=&d,GEU\n2=&e,EUI\n3=&f,IEU\n"
          "[Hiru]\n1=&g,GEU\n");
    for (const Source& s : kSources) {
        fs::copy_file(Path(std::string("LEXARO.") + s.extension),
                      Path(std::string("MANY.") + s.extension));
    }
    // "llave" is asked first and last, with two words in between that go through all seven
    // buttons. Its second answer must equal the first, even if its dictionaries had to give up
    // their slots meanwhile.
    const Outcome r = Find({"-"}, "llave\nhouse\nkaixo\nllave\n", "MANY.CFG");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "llave:\nBi / d\ngiltza\n\nHiru / g\ngiltza\n\n"
              "house:\nBat / b\netxe\n\nBi / f\netxe\n\n"
              "kaixo:\nBat / a\nhello\n\nBi / e\nhello\n\n"
              "llave:\nBi / d\ngiltza\n\nHiru / g\ngiltza\n");
}

// Without --config: the configuration of the program folder beside the installed lxdict.
TEST_F(FindTest, UsesTheInstalledConfiguration) {
    // A small installed tree inside the test's folder: the program in bin and its data in
    // lib/lexaro, under a common prefix.
    const std::string prefix = Path("usr");
    fs::create_directories(prefix + "/bin");
    fs::create_directories(prefix + "/lib/lexaro");
    // The program is copied, not called from its build path, so that its own location leads to
    // this tree's lib/lexaro.
    fs::copy_file(LXDICT_PATH, prefix + "/bin/lxdict");
    for (const std::string name :
         {"LEXARO.CFG", "LEXARO.EUI", "LEXARO.IEU", "LEXARO.EUG", "LEXARO.GEU"}) {
        fs::copy_file(Path(name), prefix + "/lib/lexaro/" + name);
    }
    // Goes straight to RunProgram because Find would add the --config that this test has to do
    // without.
    const Outcome r = lxtest::RunProgram({prefix + "/bin/lxdict", "find", "kaixo"}, dir_);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Ingelesa / Euskaratik\nhello\n");

    // With the installed configuration gone, the error must name that very path. The fixture's
    // LEXARO.CFG still lies in dir_, so status 2 also shows that it is not taken as a substitute.
    fs::remove(prefix + "/lib/lexaro/LEXARO.CFG");
    const Outcome none = lxtest::RunProgram({prefix + "/bin/lxdict", "find", "kaixo"}, dir_);
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find(prefix + "/lib/lexaro/LEXARO.CFG"), std::string::npos) << none.err;
}

// `lookup FILE -`: one line of output per line of input, each the same as a single look-up
// of that word gives.
TEST_F(FindTest, LookupBatchGivesWhatSingleLookUpsGive) {
    // Mixes headwords, near misses, a word far from all of them and an empty one, because in a
    // batch the empty line must get its answer too, or later answers would shift.
    const std::vector<std::string> words = {"etxe", "etxa", "", "kaixo", "zzz", "mendi"};
    for (const char* file : {"LEXARO.EUI", "LEXARO.GEU"}) {
        SCOPED_TRACE(file);
        // Runs everything once without and once with --then, so a batch must carry out the extra
        // steps for each word as a single look-up does.
        for (const std::vector<std::string>& extra :
             std::vector<std::vector<std::string>>{{}, {"--then", "down,pgdn"}}) {
            // Three texts grow together, word by word: what the batch will read, the JSON it
            // should print, and the bare results it should print without --json.
            std::string input;
            std::string want;
            std::string wantResults;
            for (const std::string& w : words) {
                input += w + "\n";
                std::vector<std::string> args = {"lookup", "--json", Path(file), w};
                args.insert(args.end(), extra.begin(), extra.end());
                const Outcome single = Lxdict(args);
                // lookup returns 0 even for "etxa" and "zzz", which EUI does not have; find would
                // return 1 for them.
                ASSERT_EQ(single.status, 0) << single.err;
                want += single.out;
                // Position 1 holds "--json". Dropping it gives the same look-up in its readable
                // form, from which the bare result is cut.
                args.erase(args.begin() + 1);
                const std::string readable = Lxdict(args).out;
                // Takes the last "result: " of the readable output. The 8 added further down is
                // the length of that label, so what remains is the result with its newline, just
                // the line the batch prints.
                const std::size_t at = readable.rfind("result: ");
                ASSERT_NE(at, std::string::npos) << readable;
                wantResults += readable.substr(at + 8);
            }
            // The same vector with "-" in place of the word, so file and extra options are equal
            // on both sides of the comparison.
            std::vector<std::string> args = {"lookup", "--json", Path(file), "-"};
            args.insert(args.end(), extra.begin(), extra.end());
            Outcome batch = Lxdict(args, input);
            EXPECT_EQ(batch.status, 0) << batch.err;
            EXPECT_EQ(batch.out, want) << (extra.empty() ? "" : "with --then");
            // Drops "--json" again: the same input must now give one bare result a line.
            args.erase(args.begin() + 1);
            batch = Lxdict(args, input);
            EXPECT_EQ(batch.status, 0) << batch.err;
            EXPECT_EQ(batch.out, wantResults) << (extra.empty() ? "" : "with --then");
        }
    }
}

// A word that is not UTF-8, or has a letter the dictionaries cannot hold, cannot be typed into
// the search field: it is named as find names it and counts as an error (status 1), while the
// other words of a batch go on, each still answered on its own line.
TEST_F(FindTest, LookupNamesAWordItCannotTypeIntoTheSearchField) {
    struct Case {
        const char* word;
        const char* why;
    };
    // The first word has a byte that breaks UTF-8. The second is valid UTF-8 whose letters
    // Windows-1252 lacks, and the message names the first such letter.
    const Case kCases[] = {
        {"ni\xF1o", "it is not UTF-8 text"},
        {"\u65E5\u672C",
         "its letter \u65E5 is outside Windows-1252, the letters dictionaries hold"},
    };
    const std::string file = Path("LEXARO.GEU");
    // Reference answers for a good word, taken from the program itself, so this test does not
    // depend on the layout of an answer, just on its place among the others.
    const std::string casa = Lxdict({"lookup", file, "-"}, "casa\n").out;
    const std::string casaJson = Lxdict({"lookup", "--json", file, "casa"}).out;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.word);
        const std::string word = c.word;
        // Compared in full on standard error, so the word must appear there with its original
        // bytes, even the one that is not UTF-8.
        const std::string kWhy =
            "lxdict lookup: \"" + word + "\" not found: " + std::string(c.why) + "\n";
        const Outcome single = Lxdict({"lookup", "--json", file, word});
        EXPECT_EQ(single.status, 1);
        // A single look-up prints no object for such a word, even with --json; the error object
        // below belongs to the batch, where a line is owed.
        EXPECT_EQ(single.out, "");
        EXPECT_EQ(single.err, kWhy);

        const Outcome batch = Lxdict({"lookup", file, "-"}, word + "\ncasa\n");
        EXPECT_EQ(batch.status, 1);
        // The refused word gives an empty line, so the second line of output still belongs to the
        // second line of input.
        EXPECT_EQ(batch.out, "\n" + casa);
        EXPECT_EQ(batch.err, kWhy);

        // The bad word comes last this time, which shows that the status 1 does not depend on its
        // place in the batch.
        const Outcome json = Lxdict({"lookup", "--json", file, "-"}, "casa\n" + word + "\n");
        EXPECT_EQ(json.status, 1);
        // In JSON the place is held by an object with the reason alone. It leaves out the word,
        // which may not be valid UTF-8.
        EXPECT_EQ(json.out, casaJson + "{\"error\": \"" + std::string(c.why) + "\"}\n");
        EXPECT_EQ(json.err, kWhy);
    }
}

TEST_F(FindTest, LookupBatchRefusesAFileAsASingleLookUpDoes) {
    // Of the two files tried, this one exists with the wrong content and NONE.DIC does not exist,
    // so both ways of failing are covered.
    Write("BAD.DIC", "not a dictionary");
    for (const std::string& file : {Path("BAD.DIC"), Path("NONE.DIC")}) {
        SCOPED_TRACE(file);
        const Outcome single = Lxdict({"lookup", file, "etxe"});
        const Outcome batch = Lxdict({"lookup", file, "-"}, "etxe\nmendi\n");
        EXPECT_EQ(batch.status, 2);
        EXPECT_EQ(batch.out, "");
        // Two words go in, but the message must equal that of one look-up: the file is refused
        // once, not once for each word.
        EXPECT_EQ(batch.err, single.err);
    }
}

// lxdict with pipes on both ends, as a script drives it: a line written, its answer read.
class Conversation {
  public:
    // Makes one pipe for each direction and starts the program with them as its standard input and
    // output. Standard error stays that of the test process, so messages show up in the test's
    // log.
    explicit Conversation(const std::vector<std::string>& args) {
        int in[2];
        int out[2];
        // Returning here leaves the members at -1, the state in which Finish has nothing to close
        // or wait for and returns -1.
        if (::pipe(in) != 0 || ::pipe(out) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // The child must not keep the writing end of its own input: while it held one, it would
        // never see the end of file that Finish relies on.
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // The argument vector needs writable char pointers, so they point into this copy. It is
        // complete before the first pointer is taken and lives past the spawn.
        std::vector<std::string> all = args;
        std::vector<char*> argv;
        for (std::string& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        // posix_spawn does not search PATH, so the first argument has to be a path to the program.
        // The environment is passed on unchanged.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            // After a failed spawn the id is not to be relied on; -1 keeps Finish from waiting for
            // it.
            pid_ = -1;
        }
        // The two closes that follow leave the child as holder of those ends, so that reading its
        // output gives end of file once it exits.
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        toChild_ = in[1];
        fromChild_ = out[0];
    }
    // Covers a test that leaves early; after an explicit Finish this second call finds -1 in both
    // places and does nothing.
    ~Conversation() { Finish(); }

    // Sends the text as it is, so the caller adds the newline that completes a line. It returns
    // void because googletest's ASSERT macros require that.
    void Say(const std::string& line) {
        ASSERT_EQ(::write(toChild_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }
    // What arrives until `ending` ends it, or until a generous time has passed.
    std::string Hear(const std::string& ending) {
        std::string heard;
        // The size is compared first, since the subtraction would wrap around while less than the
        // ending has arrived. The ending must stand at the end of all the text so far, not
        // somewhere inside it, so an answer split over several reads is put together.
        while (heard.size() < ending.size() ||
               heard.compare(heard.size() - ending.size(), ending.size(), ending) != 0) {
            pollfd p{fromChild_, POLLIN, 0};
            char buffer[4096];
            // The 20000 milliseconds count for each wait, not for the whole answer. A timeout or
            // an error ends the loop, and the caller's comparison then shows what did arrive.
            if (::poll(&p, 1, 20000) <= 0) {
                break;
            }
            const ssize_t n = ::read(fromChild_, buffer, sizeof buffer);
            // 0 means that the program has closed its output, so nothing more can come.
            if (n <= 0) {
                break;
            }
            heard.append(buffer, static_cast<std::size_t>(n));
        }
        return heard;
    }
    // Closes the program's input first, because its end is what tells it to stop; waiting before
    // that would never return. Read the answers before calling this, since what is still in the
    // pipe is dropped.
    int Finish() {
        if (toChild_ >= 0) {
            ::close(toChild_);
            toChild_ = -1;
        }
        // The value -1 does not count as a normal exit on Linux, so without a child to wait for
        // the result is -1, as it is for a program ended by a signal.
        int status = -1;
        if (pid_ > 0) {
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
            ::close(fromChild_);
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
};

// Each answer comes out before the next word is read, so a script can wait for it.
TEST_F(FindTest, AnswersEachLineBeforeTheNextArrives) {
    // The "-" makes find take its words from the pipe.
    Conversation find({LXDICT_PATH, "find", "--config", Path("LEXARO.CFG"), "-"});
    find.Say("kaixo\n");
    // A wait that runs out would give less than this text, so the comparison fails if the program
    // held its answer back for more input.
    EXPECT_EQ(find.Hear("hello\n"), "kaixo:\nIngelesa / Euskaratik\nhello\n");
    find.Say("llave\n");
    // The blank line between blocks comes in front of the later one. Were it printed after a
    // block, the program would have to know that another word follows, and the first answer could
    // not be complete here.
    EXPECT_EQ(find.Hear("giltza\n"), "\nllave:\nGaztelania / Gaztelaniatik\ngiltza\n");
    // Ended before the next conversation starts: the pipes are inherited by later children, and
    // one of them holding this input's writing end would keep the end of file from arriving.
    EXPECT_EQ(find.Finish(), 0);

    Conversation lookup({LXDICT_PATH, "lookup", Path("LEXARO.EUI"), "-"});
    lookup.Say("mendi\n");
    EXPECT_EQ(lookup.Hear("\n"), "mountain\n");
    lookup.Say("zzz\n");
    // A miss is answered with an empty line, so a script that reads one line for each word never
    // waits in vain.
    EXPECT_EQ(lookup.Hear("\n"), "\n");
    EXPECT_EQ(lookup.Finish(), 0);
}

}  // namespace

namespace {

// The program folder's own configuration and dictionaries, with their analysers, when they
// were built from the Apertium data: an inflected word is found by its dictionary form.
TEST(FindRealTest, InflectedWordsThroughTheConfigurationsAnalysers) {
    const std::string folder = LEXARO_PROGRAM_DIR;
    // With an error code, exists returns false instead of throwing, so a folder that cannot be
    // read leads to a skip and not to a failure.
    std::error_code ec;
    if (!fs::exists(folder + "/eu-en.lxa", ec) || !fs::exists(folder + "/LEXARO.EUI", ec)) {
        GTEST_SKIP() << "the real dictionaries and analysers were not built";
    }
    // Expected texts rest on the real dictionaries, such as the three Spanish translations of
    // "etxe", and have to follow when that data changes.
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } const kCases[] = {
        {{"etxean"},
         "Ingelesa / Euskaratik\nhouse\nhome\n\nGaztelania / Euskaratik\ncasa\ninicio\n"
         "carpeta personal\n"},
        {{"-d", "gaztelaniatik", "llaves"}, "Gaztelania / Gaztelaniatik\ngiltza\n"},
        {{"--json", "-l", "ingelesa", "-d", "euskaratik", "etxean"},
         "{\"word\": \"etxean\", \"language\": \"Ingelesa\", \"dictionary\": \"Euskaratik\", "
         "\"found\": true, \"headword\": \"etxe\", \"via\": \"analysis\", \"lemma\": \"etxe\", "
         "\"result\": \"house\", \"translations\": [\"house\", \"home\"]}\n"},
    };
    const lxtest::TempDir scratch("lexaro-find-real");
    const std::string& scratchPath = scratch.path();
    for (const Case& c : kCases) {
        // The last argument is the word in each of these cases, which makes it a fitting name for
        // the trace.
        SCOPED_TRACE(c.args.back());
        std::vector<std::string> argv = {LXDICT_PATH, "find", "--config", folder + "/LEXARO.CFG"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const Outcome r = lxtest::RunProgram(argv, scratchPath);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }

    // Eight dictionaries in five slots, each with its analyser: a dictionary that takes a slot
    // back takes its own analyser with it.
    const std::string many = scratchPath + "/MANY";
    // Links under the new base name, since find wants MANY.EUI and its fellows beside MANY.CFG;
    // the large files themselves are not copied.
    for (const char* ext : {"EUI", "IEU", "EUG", "GEU"}) {
        fs::create_symlink(folder + "/LEXARO." + ext, many + "." + ext, ec);
    }
    // The analysers keep their own names, because the configuration names them in full rather than
    // by its base name.
    for (const char* analyser : {"eu-en", "eng-spa", "eu-es", "es-eu"}) {
        const std::string name = std::string(analyser) + ".lxa";
        fs::create_symlink(folder + "/" + name, scratchPath + "/" + name, ec);
    }
    // Each of the four files stands behind two buttons, which makes eight. The last section ties
    // an analyser to an extension, so both buttons of one file share its line. The temporary
    // stream closes the file at the end of the statement.
    std::ofstream(many + ".CFG") << "[Lexaro]\nHizkuntzak=Bat,Bi\n"
                                    "[Bat]\n1=&a,EUI\n2=&b,IEU\n3=&c,EUG\n4=&d,GEU\n"
                                    "[Bi]\n1=&e,EUI\n2=&f,IEU\n3=&g,EUG\n4=&h,GEU\n"
                                    "[Analizatzaileak]\nEUI=eu-en.lxa\n"
                                    "IEU=eng-spa.lxa\nEUG=eu-es.lxa\n"
                                    "GEU=es-eu.lxa\n";
    const Outcome r = lxtest::RunProgram({LXDICT_PATH, "find", "--config", many + ".CFG", "-"},
                                         scratchPath, "etxean\nllaves\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // Neither word is answered as typed: "etxean" gives the translations of etxe, through the
    // analysers of EUI and EUG, and "llaves" that of llave, through GEU's. All eight buttons are
    // searched for the first word before the second needs d and h.
    EXPECT_EQ(r.out,
              "etxean:\nBat / a\nhouse\nhome\n\nBat / c\ncasa\ninicio\ncarpeta personal\n\n"
              "Bi / e\nhouse\nhome\n\nBi / g\ncasa\ninicio\ncarpeta personal\n\n"
              "llaves:\nBat / d\ngiltza\n\nBi / h\ngiltza\n");
}

// With hunspell-eu, -en-us and -es at build time, the configuration names their dictionaries:
// a word the analyser does not know is found by hunspell's stem.
TEST(FindRealTest, WordsTheAnalyserDoesNotKnowThroughHunspell) {
    const std::string config = std::string(LEXARO_PROGRAM_DIR) + "/LEXARO.CFG";
    std::ifstream in(config);
    // The extra parentheses around the first iterator make this a variable; without them the line
    // would declare a function.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The newlines on both sides match the heading as a whole line. A configuration that cannot be
    // opened gives an empty text and so also ends in the skip.
    if (text.find("\n[Hunspell]\n") == std::string::npos) {
        GTEST_SKIP() << "the build found no hunspell dictionaries";
    }
    const lxtest::TempDir scratch("lexaro-find-real");
    const Outcome r = lxtest::RunProgram({LXDICT_PATH, "find", "--config", config, "--json", "-l",
                                          "ingelesa", "-d", "euskaratik", "zenbakitzea"},
                                         scratch.path());
    EXPECT_EQ(r.status, 0) << r.err;
    // "stem" is what matters here: "analysis" would mean that the analyser had known the word, and
    // the hunspell path would go untested.
    EXPECT_NE(r.out.find("\"headword\": \"zenbaki\", \"via\": \"stem\""), std::string::npos)
        << r.out;
}

}  // namespace

namespace {

// The strategies beyond exact on the program folder's own dictionaries: accents folded in a
// fuzzy match, the digraph letters in a prefix, and the window with an inflected word's lemma.
TEST(FindRealTest, PrefixFuzzyAndNearOnTheRealDictionaries) {
    const std::string folder = LEXARO_PROGRAM_DIR;
    std::error_code ec;
    // Looks for the Spanish to Basque pair, the one dictionary and analyser that all the cases
    // below use.
    if (!fs::exists(folder + "/es-eu.lxa", ec) || !fs::exists(folder + "/LEXARO.GEU", ec)) {
        GTEST_SKIP() << "the real dictionaries and analysers were not built";
    }
    // The real dictionaries hold far more than a test should spell out, so a case fixes the
    // beginning, some parts and perhaps the number of lines, not the whole output.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string starts;                 // the output's beginning
        std::vector<std::string> contains;  // further parts of it
        std::size_t lines;                  // 0: any number
    } const kCases[] = {
        {"fuzzy, accents folded: the word with its accent first",
         {"--match=fuzzy", "cancion"},
         "Gaztelania / Gaztelaniatik\ncanci\xC3\xB3n\n",
         {"\nsanci\xC3\xB3n\n"},
         0},
        {"prefix: CH is a letter of its own, --max bounds the list",
         {"--match=prefix", "--max=3", "CHI"},
         "Gaztelania / Gaztelaniatik\nChibcha\nchica\n",
         {},
         4},
        {"near: the window the program shows for an inflected word",
         {"--near", "--json", "llaves"},
         "{\"word\": \"llaves\", \"language\": \"Gaztelania\", \"dictionary\": \"Gaztelaniatik\", ",
         {"\"selected\": 4, \"found\": true, \"headword\": \"llave\", \"via\": \"analysis\", "
          "\"lemma\": \"llave\", \"result\": \"giltza\""},
         1},
    };
    const lxtest::TempDir scratch("lexaro-find-real");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Language and button are fixed for all the cases, whose own options follow.
        std::vector<std::string> argv = {
            LXDICT_PATH, "find",       "--config", folder + "/LEXARO.CFG",
            "-l",        "gaztelania", "-d",       "gaztelaniatik"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const Outcome r = lxtest::RunProgram(argv, scratch.path());
        EXPECT_EQ(r.status, 0) << r.err;
        // With start position 0, rfind can match at the very beginning alone, so this is a test
        // for a prefix that does not search the rest of the output.
        EXPECT_EQ(r.out.rfind(c.starts, 0), 0u) << r.out;
        for (const std::string& part : c.contains) {
            EXPECT_NE(r.out.find(part), std::string::npos) << r.out;
        }
        if (c.lines != 0) {
            // Counts newlines, so the last line has to end in one to be counted. The cast brings
            // the signed result of std::count to the type of the expected number.
            EXPECT_EQ(static_cast<std::size_t>(std::count(r.out.begin(), r.out.end(), '\n')),
                      c.lines)
                << r.out;
        }
    }
}

}  // namespace
