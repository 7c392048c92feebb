// The Apertium converter of `lxdict build --from apertium`, on transducers printed by lt-print.

#include <gtest/gtest.h>

#include <memory>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/transducer_text.h"
#include "tools/lxdict/apertium.h"

namespace fs = std::filesystem;

namespace {

using lxdict::ApertiumStats;
using lxdict::SourceEntry;

struct Expected {
    std::string headword;
    std::vector<std::string> items;
};

// The entries of the sample transducer (data/apertium-sample.dix), Basque to English.
const std::vector<Expected> kSampleForward = {
    {"etxe", {"house", "home"}},
    {"etxebizitza", {"home"}},
    {"herri", {"village", "country"}},
    {"musu eman", {"kiss"}},
    {"parte hartu", {"take part"}},
    {"jaio", {"be born"}},
    {"maltzur", {"sly"}},
    {"xapi", {"shoo"}},
    {"Espainia",
     {"Espa\xC3\xB1"
      "a"}},
};

// The same pairs the other way round; "ha, ha" is a fine headword, only not a translation.
const std::vector<Expected> kSampleInverted = {
    {"house", {"etxe"}},
    {"home", {"etxe", "etxebizitza"}},
    {"village", {"herri"}},
    {"country", {"herri"}},
    {"kiss", {"musu eman"}},
    {"take part", {"parte hartu"}},
    {"be born", {"jaio"}},
    {"sly", {"maltzur"}},
    {"shoo", {"xapi"}},
    {"Espa\xC3\xB1"
     "a",
     {"Espainia"}},
    {"ha, ha", {"kar-kar"}},
};

std::string DataPath(const std::string& name) {
    return std::string(LEXARO_APERTIUM_TEST_DATA) + "/" + name;
}

std::string Describe(const std::vector<SourceEntry>& entries) {
    std::string text;
    for (const SourceEntry& e : entries) {
        text += e.headword + "\t";
        for (std::size_t i = 0; i < e.items.size(); ++i) {
            text += (i ? "," : "") + e.items[i];
        }
        text += "\n";
    }
    return text;
}

void ExpectEntries(const std::vector<SourceEntry>& got, const std::vector<Expected>& want,
                   const std::string& what) {
    std::vector<SourceEntry> wantEntries;
    for (const Expected& e : want) {
        wantEntries.push_back({e.headword, e.items, "", 0});
    }
    EXPECT_EQ(Describe(got), Describe(wantEntries)) << what;
}

// A scratch directory for transducer texts written by a test.
class ApertiumFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch_ = std::make_unique<lxtest::TempDir>("lexaro-apertium");
        dir_ = scratch_->path();
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::unique_ptr<lxtest::TempDir> scratch_;
    fs::path dir_;
};

using lxtest::Chain;

// A pair of plain words as a chain, letters on the input side first, then the output side.
std::string WordPair(const std::string& left, const std::string& right) {
    std::vector<std::pair<std::string, std::string>> symbols;
    for (char c : left) {
        symbols.push_back({std::string(1, c), "ε"});
    }
    for (char c : right) {
        symbols.push_back({"ε", std::string(1, c)});
    }
    symbols.push_back({"<n>", "<n>"});
    return Chain(symbols);
}

// ---- the real-shaped sample -------------------------------------------------------------

TEST(ApertiumSample, ForwardKeepsPlainLemmasInFirstSeenOrder) {
    std::vector<SourceEntry> out;
    ApertiumStats stats;
    auto r = lxdict::ReadApertiumAttStats(DataPath("apertium-sample.att"), false, out, &stats);
    ASSERT_TRUE(r.ok) << r.error;
    ExpectEntries(out, kSampleForward, "forward");
    EXPECT_EQ(stats.nSections, 2u);
    EXPECT_EQ(stats.nLoopingSections, 1u) << "the numbers section loops";
    EXPECT_EQ(stats.nPaths, 16u);
    EXPECT_EQ(stats.nNoLemma, 2u) << "a tags-only side and joined units";
    EXPECT_EQ(stats.nNotCp1252, 1u);
    EXPECT_EQ(stats.nComma, 1u);
    EXPECT_EQ(stats.nDuplicates, 1u) << "house<n><sg> repeats house";
}

TEST(ApertiumSample, InvertedMakesTheRightSideTheHeadword) {
    std::vector<SourceEntry> out;
    ApertiumStats stats;
    auto r = lxdict::ReadApertiumAttStats(DataPath("apertium-sample.att"), true, out, &stats);
    ASSERT_TRUE(r.ok) << r.error;
    ExpectEntries(out, kSampleInverted, "inverted");
    EXPECT_EQ(stats.nComma, 0u);
    EXPECT_EQ(stats.nDuplicates, 1u);
}

TEST(ApertiumSample, EntriesNameTheirFileAndLine) {
    std::vector<SourceEntry> out;
    ASSERT_TRUE(
        lxdict::ReadApertiumAttStats(DataPath("apertium-sample.att"), false, out, nullptr).ok);
    for (const SourceEntry& e : out) {
        EXPECT_EQ(e.file, DataPath("apertium-sample.att")) << e.headword;
        EXPECT_GT(e.line, 0) << e.headword;
    }
}

TEST(ApertiumSample, AppendsAfterEntriesAlreadyRead) {
    std::vector<SourceEntry> out = {{"aurretik", {"before"}, "other.tsv", 1}};
    ASSERT_TRUE(lxdict::ReadApertiumAtt(DataPath("apertium-sample.att"), false, out).ok);
    ASSERT_EQ(out.size(), kSampleForward.size() + 1);
    EXPECT_EQ(out[0].headword, "aurretik");
    EXPECT_EQ(out[1].headword, "etxe");
}

// HFST escapes, a start state other than 0, arcs without weight, a final line without weight.
TEST(ApertiumSample, HfstEscapesAndBareLines) {
    std::vector<SourceEntry> out;
    ApertiumStats stats;
    auto r = lxdict::ReadApertiumAttStats(DataPath("apertium-escapes.att"), false, out, &stats);
    ASSERT_TRUE(r.ok) << r.error;
    ExpectEntries(out, {{"on", {"good"}}, {"egun on", {"good morning"}}, {"ur", {"water"}}},
                  "escapes");
    EXPECT_EQ(stats.nSections, 3u);
    EXPECT_EQ(stats.nLoopingSections, 1u);
}

// The same sample compiled here from its source, when lttoolbox is installed: the converter
// must read what the installed lt-print writes today, not only the copy kept beside the test.
TEST_F(ApertiumFiles, FreshlyCompiledSampleReadsTheSame) {
    const std::string ltComp = LEXARO_LT_COMP;
    const std::string ltPrint = LEXARO_LT_PRINT;
    if (ltComp.empty() || ltPrint.empty()) {
        GTEST_SKIP() << "lttoolbox (lt-comp, lt-print) is not installed";
    }
    const std::string bin = (dir_ / "sample.bin").string();
    const std::string att = (dir_ / "sample.att").string();
    auto run = [](std::vector<std::string> args) {
        pid_t pid = fork();
        if (pid == 0) {
            std::freopen("/dev/null", "w", stdout);
            std::vector<char*> argv;
            for (auto& a : args) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    ASSERT_EQ(run({ltComp, "lr", DataPath("apertium-sample.dix"), bin}), 0);
    ASSERT_EQ(run({ltPrint, bin, att}), 0);
    for (bool invert : {false, true}) {
        std::vector<SourceEntry> out;
        auto r = lxdict::ReadApertiumAttStats(att, invert, out, nullptr);
        ASSERT_TRUE(r.ok) << r.error;
        ExpectEntries(out, invert ? kSampleInverted : kSampleForward,
                      invert ? "fresh inverted" : "fresh forward");
    }
}

// ---- lemmas -----------------------------------------------------------------------------

TEST(ApertiumLemma, TagsMarksAndMultiwords) {
    struct Case {
        std::vector<std::string> symbols;
        std::string lemma;
    };
    const Case cases[] = {
        // tags dropped, wherever they stand at the end
        {{"e", "t", "x", "e", "<n>", "<ND>"}, "etxe"},
        {{"<n>", "e"}, ""},
        // epsilons, in both spellings, carry nothing
        {{"u", "ε", "r", "@0@", "<n>"}, "ur"},
        // blanks: a space, its HFST escape, '_' and runs of them become one space
        {{"a", " ", "b"}, "a b"},
        {{"a", "@_SPACE_@", "b"}, "a b"},
        {{"a", "_", "b", "_", "c"}, "a b c"},
        {{"_", "a", " ", " ", "b", "_"}, "a b"},
        {{"a", "@_TAB_@", "b"}, "a b"},
        // a sense label after "__" tells homographs apart and is not part of the word
        {{"h", "e", "r", "r", "i", "_", "_", "v", "i", "l", "<n>"}, "herri"},
        // the invariable part of a group, before or after the tags
        {{"b", "e", "#", " ", "b", "o", "r", "n", "<vblex>"}, "be born"},
        {{"t", "a", "k", "e", "<vblex>", "#", " ", "p", "a", "r", "t"}, "take part"},
        // text after a tag is a mark
        {{"x", "a", "p", "i", "<parol>", "n", "o", "K"}, "xapi"},
        {{"z", "a", "p", "e", "<pos>", "[", "I", "]"}, "zape"},
        // a '+' after a tag joins a second lexical unit: no single lemma
        {{"j", "a", "k", "i", "n", "<vblex>", "+", "a"}, ""},
        {{"<vpost>", "+", "l", "a"}, ""},
        // a '+' inside the lemma is an ordinary character
        {{"C", "+", "+", "<np>"}, "C++"},
        // flag diacritics spell nothing; other multi-character symbols end the lemma as tags do
        {{"a", "@P.x.y@", "b"}, "ab"},
        {{"a", "[ITJ]", "b"}, "a"},
        // characters are kept as the data spells them
        {{"\xC3\xB1", "o", "<n>"}, "\xC3\xB1o"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        std::string input;
        for (const std::string& s : c.symbols) {
            input += "[" + s + "]";
        }
        EXPECT_EQ(lxdict::PlainLemma(c.symbols), c.lemma) << "symbols " << input;
    }
}

// ---- what build would refuse is left out ---------------------------------------------------

TEST_F(ApertiumFiles, PairsAreCutToTheLimitsThatBuildAccepts) {
    struct Case {
        std::string left, right;
        bool kept;
        const char* why;
    };
    const std::string h78(78, 'h'), h79(79, 'h'), i79(79, 'i'), i80(80, 'i');
    const Case cases[] = {
        {h78, "ok", true, "headword of 78 bytes"},
        {h79, "ok", false, "headword of 79 bytes"},
        {"ok", i79, true, "item of 79 characters"},
        {"ok", i80, false, "item of 80 characters"},
        // 78 characters of which one takes two bytes in UTF-8 but one in Windows-1252
        {std::string(77, 'h') + "\xC3\xB1", "ok", true, "78 characters with an accent"},
        {"caf\xC3\xA9", "\xE2\x82\xAC", true, "the euro sign is in Windows-1252"},
        {"\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "Lodz", false, "Polish letters are not"},
        {"a", "\xE2\x80\x9Cquoted\xE2\x80\x9D", true, "curly quotes are"},
        {"a", "\xC2\x81", false, "the undefined byte 0x81 is a control character"},
        {"a", "b, c", false, "a comma would split the item"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::pair<std::string, std::string>> symbols;
        // UTF-8 characters are whole symbols, as lt-print prints them
        auto addChars = [&](const std::string& s, bool left) {
            for (std::size_t i = 0; i < s.size();) {
                std::size_t len = 1;
                const auto b = static_cast<unsigned char>(s[i]);
                len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
                const std::string ch = s.substr(i, len);
                symbols.push_back(left ? std::make_pair(ch, std::string("ε"))
                                       : std::make_pair(std::string("ε"), ch));
                i += len;
            }
        };
        addChars(c.left, true);
        addChars(c.right, false);
        symbols.push_back({"<n>", "<n>"});
        const std::string path = Write("limit.att", Chain(symbols) + "--\n" + WordPair("x", "y"));
        std::vector<SourceEntry> out;
        auto r = lxdict::ReadApertiumAttStats(path, false, out, nullptr);
        ASSERT_TRUE(r.ok) << r.error;
        const bool kept = out.size() == 2 && out[0].headword == c.left;
        EXPECT_EQ(kept, c.kept);
    }
}

TEST_F(ApertiumFiles, AHeadwordKeepsItsFirstHundredTranslations) {
    std::string text;
    for (int i = 0; i < 105; ++i) {
        if (i != 0) {
            text += "--\n";
        }
        const std::string number = std::to_string(i);
        text += WordPair("hitz", "w" + number);
    }
    text += "--\n" + WordPair("hitz", "w3");  // a repeat is no new item
    std::vector<SourceEntry> out;
    ApertiumStats stats;
    ASSERT_TRUE(lxdict::ReadApertiumAttStats(Write("many.att", text), false, out, &stats).ok);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].items.size(), 100u);
    EXPECT_EQ(out[0].items.front(), "w0");
    EXPECT_EQ(out[0].items.back(), "w99");
    EXPECT_EQ(stats.nOverItems, 5u);
    EXPECT_EQ(stats.nDuplicates, 1u);
}

// ---- loops and explosion ------------------------------------------------------------------

// A ladder of n diamonds from state `from`: 2^n paths of a and b, ending in a final state.
std::string Ladder(int from, int n) {
    std::string text;
    for (int i = from; i < from + n; ++i) {
        for (const char* c : {"a", "b"}) {
            text += std::to_string(i) + "\t" + std::to_string(i + 1) + "\t" + c + "\t" + c + "\n";
        }
    }
    return text + std::to_string(from + n) + "\n";
}

TEST_F(ApertiumFiles, LoopsAndPatternsAreLeftOutTheirWordsKept) {
    // a loop not through the start state: 0 -> 1 -> 2 -> 1, beside a path "xy" that takes none
    const std::string cycle = "0\t1\tx\tx\n1\t2\ty\ty\n2\t1\tz\tz\n2\n0\t5\tx\tx\n5\t6\ty\ty\n6\n";
    // digits spelt by a loop at the start, beside a word that takes no loop
    const std::string selfLoop = "0\t0\t1\t1\n0\t3\tb\tb\n3\t4\te\te\n4\n";
    // 2^12 paths of a pattern from the start, beside the word "ox"
    const std::string pattern = Ladder(0, 12) + "0\t100\to\to\n100\t101\tx\tx\n101\n";
    // no arc of the start leads to a tenth of the bound, but all of them to more than it
    std::string wide;  // the start's arcs come first: the first arc's source is the start
    for (const char c : std::string("abcdefghijklmnopqrst")) {
        wide += std::string("0\t1\t") + c + "\t" + c + "\n";
    }
    wide += Ladder(1, 6);
    const std::string text = cycle + "--\n" + selfLoop + "--\n" + pattern + "--\n" + wide + "--\n" +
                             WordPair("ur", "water");
    std::vector<SourceEntry> out;
    ApertiumStats stats;
    auto r = lxdict::ReadApertiumAttStats(Write("bad.att", text), false, out, &stats, 1000);
    ASSERT_TRUE(r.ok) << r.error;
    ExpectEntries(out, {{"xy", {"xy"}}, {"be", {"be"}}, {"ox", {"ox"}}, {"ur", {"water"}}},
                  "the words beside loops and patterns, and the sound section");
    EXPECT_EQ(stats.nLoopingSections, 2u);
    EXPECT_EQ(stats.nLoops, 3u) << "states 1 and 2, and the digits' state 0";
    EXPECT_EQ(stats.nPatternArcs, 2u) << "the a and b arcs of the pattern's start";
    EXPECT_EQ(stats.nHugeSections, 1u) << "the wide section";

    // twenty diamonds, a million paths, are a pattern under the default bound
    out.clear();
    stats = {};
    r = lxdict::ReadApertiumAttStats(
        Write("tall.att", Ladder(0, 20) + "--\n" + WordPair("ur", "water")), false, out, &stats);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(stats.nPatternArcs, 2u);

    // the ladder within the bound is read whole
    out.clear();
    r = lxdict::ReadApertiumAttStats(Write("ladder.att", Ladder(0, 12)), false, out, &stats, 5000);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(out.size(), 4096u);
}

// ---- bad files ------------------------------------------------------------------------------

TEST_F(ApertiumFiles, BadFilesAreRefusedWithFileAndLine) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;  // expected after "PATH:"
    };
    const Case cases[] = {
        {"empty", "", "0: empty file"},
        {"blank lines only", "\n\n", "2: empty file"},
        {"letters for a state", "0\t1\ta\ta\nx\t2\tb\tb\n", "2: expected a state number"},
        {"negative state", "0\t-1\ta\ta\n", "1: expected a target state number"},
        {"ten-digit state", "0\t1234567890\ta\ta\n", "1: expected a target state number"},
        {"three fields", "0\t1\ta\n", "1: expected 4 or 5"},
        {"seven fields", "0\t1\ta\ta\t0\tx\ty\n", "1: expected 4 or 5"},
        {"bad UTF-8", "0\t1\t\xC3\ta\n1\n", "1: a symbol is empty or not valid UTF-8"},
        {"empty symbol", "0\t1\t\ta\t0\n1\n", "1: a symbol is empty or not valid UTF-8"},
        {"only a loop", "0\t0\t1\t1\n0\n", "2: no lemma pairs found"},
        {"only tags", "0\t1\t<n>\t<n>\n1\n", "2: no lemma pairs found"},
        {"no final state", "0\t1\ta\tb\n", "1: no lemma pairs found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("bad.att", c.text);
        std::vector<SourceEntry> out;
        auto r = lxdict::ReadApertiumAttStats(path, false, out, nullptr);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error.rfind(path + ":" + c.error, 0), 0u) << "got \"" << r.error << "\"";
    }
}

// State numbers are names, not sizes: large and scattered ones read like small ones.
TEST_F(ApertiumFiles, LargeStateNumbersAreRead) {
    const std::string text =
        "7\t999999999\tu\tw\n999999999\t3\tr\ta\n3\t123456\t<n>\t<n>\n123456\t0.0\n";
    std::vector<SourceEntry> out;
    auto r = lxdict::ReadApertiumAttStats(Write("sparse.att", text), false, out, nullptr);
    ASSERT_TRUE(r.ok) << r.error;
    ExpectEntries(out, {{"ur", {"wa"}}}, "sparse states");
}

TEST_F(ApertiumFiles, MissingFileIsAnError) {
    std::vector<SourceEntry> out;
    auto r = lxdict::ReadApertiumAtt((dir_ / "none.att").string(), false, out);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("none.att: not found"), std::string::npos) << r.error;
}

TEST_F(ApertiumFiles, WindowsLineEndingsAreRead) {
    std::string text = WordPair("ur", "water");
    std::string crlf;
    for (char c : text) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    std::vector<SourceEntry> out;
    auto r = lxdict::ReadApertiumAttStats(Write("crlf.att", crlf), false, out, nullptr);
    ASSERT_TRUE(r.ok) << r.error;
    ExpectEntries(out, {{"ur", {"water"}}}, "CRLF");
}

TEST(ApertiumSummary, NamesEveryCountThatIsNotZero) {
    ApertiumStats stats;
    stats.nPaths = 12;
    stats.nLoopingSections = 1;
    stats.nLoops = 2;
    stats.nNotCp1252 = 3;
    stats.nOtherPos = 4;
    stats.letters.Add("\xC5\x99\xC5\x99\xCE\xA9");  // ř ř Ω
    const std::string text = lxdict::FormatApertiumStats("x.att", stats, 9);
    EXPECT_EQ(text,
              "x.att: 12 pairs, 9 headwords; 2 states on loops left out of 1 sections (their "
              "other paths kept); 4 pairs of other parts of speech left out; 3 pairs with "
              "characters outside Windows-1252 skipped "
              "(\xC5\x99 (U+0159) 2, \xCE\xA9 (U+03A9) 1)");
}

}  // namespace

namespace {

// ---- citation forms -------------------------------------------------------------------------

// The symbols of one side as lt-print spells them: one character each, tags whole.
std::vector<std::string> Symbols(const std::string& text) {
    std::vector<std::string> symbols;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len = 1;
        const auto b = static_cast<unsigned char>(text[i]);
        if (text[i] == '<') {
            len = text.find('>', i) - i + 1;
        } else if (b >= 0x80) {
            len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        }
        symbols.push_back(text.substr(i, len));
        i += len;
    }
    return symbols;
}

TEST(ApertiumCitation, FixedTagsKeptPlaceholdersFilledOpenSlotsTried) {
    struct Case {
        std::string side;                // as the bilingual data spells it
        std::vector<std::string> first;  // the first forms offered, in order
        std::size_t nForms;              // how many are offered in all
    };
    const Case cases[] = {
        // gender fixed by the data, number left to the context: singular first
        {"chico<n><f><ND>", {"chico<n><f><sg>", "chico<n><f><sp>", "chico<n><f><pl>"}, 3},
        // a plural the data fixes is the only form
        {"hermano<n><m><pl>", {"hermano<n><m><pl>"}, 1},
        // both left open: masculine singular first
        {"vasco<adj><GD><ND>", {"vasco<adj><m><sg>", "vasco<adj><m><sp>"}, 12},
        // no gender in the data (English): first without one, then before the number
        {"girl<n><ND>", {"girl<n><sg>", "girl<n><sp>", "girl<n><pl>", "girl<n><m><sg>"}, 15},
        {"good<adj>", {"good<adj>", "good<adj><sg>"}, 20},
        // the data's own full tags first; an open gender slot goes before the fixed number
        {"yo<prn><tn><p1><mf>", {"yo<prn><tn><p1><mf>", "yo<prn><tn><p1><mf><sg>"}, 4},
        {"cada uno<prn><tn><sg>", {"cada uno<prn><tn><sg>", "cada uno<prn><tn><m><sg>"}, 5},
        // English pronouns: the placeholder lemma with person and number fixed
        {"prpers<prn><subj><p3><GD><sg>", {"prpers<prn><subj><p3><m><sg>"}, 4},
        {"prpers<prn><subj><p1><mf><sg>", {"prpers<prn><subj><p1><mf><sg>"}, 1},
        // verbs: the infinitive, after a separable mark, the invariable part after the tags
        {"go<vblex>", {"go<vblex><inf>", "go<vblex>"}, 2},
        {"take<vblex><sep># out", {"take<vblex><sep><inf># out"}, 2},
        {"take# part<vblex>", {"take<vblex><inf># part"}, 2},
        {"ir<vblex><pri><p3><sg>", {"ir<vblex><pri><p3><sg>"}, 1},
        // other categories as the data gives them; a sense label is not part of the lemma
        {"hasta luego<ij>", {"hasta luego<ij>"}, 1},
        {"herri__village<n><sg>", {"herri<n><sg>"}, 5},
        // a placeholder outside the table's categories is filled all the same
        {"uno<foo><GD>", {"uno<foo><m>"}, 4},
        // a determiner's lemma is its citation form unless the data fixes the form
        {"alguno<det><ind><GD><ND>", {}, 0},
        {"cuánto<det><itg><m><pl>", {"cuánto<det><itg><m><pl>"}, 1},
        {"a<det><ind><sg>", {"a<det><ind><sg>", "a<det><ind><m><sg>"}, 5},
        // what no generator reads: marks after the tags, joined units, reserved characters,
        // no tags, no lemma
        {"reina<pos>[IZE]", {}, 0},
        {"jakin<vblex>+a<det>", {}, 0},
        {"a/b<n><sg>", {}, 0},
        {"C++<np>", {}, 0},
        {"etxe", {}, 0},
        {"<n><sg>", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        const std::vector<std::string> forms = lxdict::CitationForms(Symbols(c.side));
        EXPECT_EQ(forms.size(), c.nForms);
        for (std::size_t i = 0; i < c.first.size() && i < forms.size(); ++i) {
            EXPECT_EQ(forms[i], c.first[i]) << "form " << i;
        }
    }
}

// A generator that knows a fixed list of forms, and says how often it was asked.
struct FakeGenerator {
    std::map<std::string, std::string> forms;
    std::shared_ptr<std::size_t> nCalls = std::make_shared<std::size_t>(0);

    lxdict::FormGenerator Function() const {
        return [forms = forms, nCalls = nCalls](const std::string& form) {
            ++*nCalls;
            auto it = forms.find(form);
            return it == forms.end() ? std::optional<std::string>() : it->second;
        };
    }
};

// Pairs whose right side carries tags, as a one-section file of chains from state 0.
std::string TaggedPairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
    lxtest::TransducerText text;
    for (const auto& [left, right] : pairs) {
        lxtest::SymbolPairs symbols;
        for (const std::string& s : Symbols(left)) {
            symbols.push_back({s, "ε"});
        }
        for (const std::string& s : Symbols(right)) {
            symbols.push_back({"ε", s});
        }
        text.AddPath(symbols);
    }
    return text.text();
}

TEST_F(ApertiumFiles, TheGeneratorSpellsTheRightSideBothWays) {
    FakeGenerator gen;
    gen.forms = {
        {"chico<n><f><sg>", "chica"},
        {"chico<n><m><sg>", "chico"},
        {"hermano<n><m><pl>", "hermanos"},
        {"prpers<prn><subj><p1><mf><sg>", "I"},
        {"prpers<prn><subj><p3><m><sg>", "he"},
        {"prpers<prn><subj><p3><f><sg>", "she"},
        {"prpers<prn><subj><p3><nt><sg>", "it"},
        {"may<n><sg>", "May"},
        {"a<det><ind><sg>", "~a"},
        {"hasta luego<ij>", "#hasta luego"},
    };
    const std::string path = Write("tagged.att", TaggedPairs({
                                                     {"neska<n>", "chico<n><f><ND>"},
                                                     {"mutil<n>", "chico<n><m><ND>"},
                                                     {"neskatila<n>", "chico<n><f><ND>"},
                                                     {"anai-arreba<n>", "hermano<n><m><pl>"},
                                                     {"ni<prn>", "prpers<prn><subj><p1><mf><sg>"},
                                                     {"hura<prn>", "prpers<prn><subj><p3><GD><sg>"},
                                                     {"maiatz<n>", "may<n><ND>"},
                                                     {"bat<num>", "a<det><ind><sg>"},
                                                     {"agur<ij>", "hasta luego<ij>"},
                                                     {"erregina<parol>NC", "reina<pos>[IZE]"},
                                                     {"edozein<det>", "cualquier<det><GD>"},
                                                 }));
    struct Case {
        bool invert;
        std::vector<Expected> entries;
    };
    const Case cases[] = {
        {false,
         {{"neska", {"chica"}},
          {"mutil", {"chico"}},
          {"neskatila", {"chica"}},
          {"anai-arreba", {"hermanos"}},
          {"ni", {"I"}},
          {"hura", {"he"}},
          {"maiatz", {"May"}},
          {"bat", {"a"}},
          {"agur", {"hasta luego"}},
          {"erregina", {"reina"}},
          {"edozein", {"cualquier"}}}},
        // the generated forms are the headwords: chica lists only girls, chico only a boy; a
        // pronoun whose gender the data leaves open is each of its forms
        {true,
         {{"chica", {"neska", "neskatila"}},
          {"chico", {"mutil"}},
          {"hermanos", {"anai-arreba"}},
          {"I", {"ni"}},
          {"he", {"hura"}},
          {"she", {"hura"}},
          {"it", {"hura"}},
          {"May", {"maiatz"}},
          {"a", {"bat"}},
          {"hasta luego", {"agur"}},
          {"reina", {"erregina"}},
          {"cualquier", {"edozein"}}}},
    };
    for (const Case& c : cases) {
        lxdict::ApertiumReadOptions options;
        options.invert = c.invert;
        options.generate = gen.Function();
        std::vector<SourceEntry> out;
        ApertiumStats stats;
        auto r = lxdict::ReadApertiumAttWith(path, options, out, &stats);
        ASSERT_TRUE(r.ok) << r.error;
        ExpectEntries(out, c.entries, c.invert ? "inverted" : "forward");
        EXPECT_EQ(stats.nGenerated, 8u);
        EXPECT_EQ(stats.nNotGenerated, 1u) << "hasta luego: the generator marked it unknown";
        EXPECT_EQ(stats.nNoForm, 1u) << "reina<pos>[IZE]";
        EXPECT_NE(FormatApertiumStats(path, stats, out.size())
                      .find("; 1 forms the generator refused kept as plain lemmas"),
                  std::string::npos);
    }
}

// The legs of a pivot are one part of speech each: the right side's first tag decides, with
// --invert too, so that a Basque phrase (<parol>) is kept by its Spanish side's tag.
TEST_F(ApertiumFiles, APartOfSpeechKeepsThePairsOfItsRightSide) {
    const std::string path = Write("pos.att", TaggedPairs({
                                                  {"eguneratu<vblex>", "update<vblex>"},
                                                  {"eguneraketa<n>", "update<n><sg>"},
                                                  {"modernoa<adj>", "hip<adj>"},
                                                  {"aldaka<n>", "hip<n><sg>"},
                                                  {"erregina<parol>", "reina<n>"},
                                                  {"zenbait<det>", "some<det><qnt>"},
                                                  {"ezer", "nothing"},
                                              }));
    struct Case {
        const char* what;
        std::vector<std::string> wanted;
        bool invert;
        std::vector<Expected> entries;
        std::size_t nLeft;
    };
    const Case cases[] = {
        {"nouns",
         {"n"},
         false,
         {{"eguneraketa", {"update"}}, {"aldaka", {"hip"}}, {"erregina", {"reina"}}},
         4},
        {"nouns inverted",
         {"n"},
         true,
         {{"update", {"eguneraketa"}}, {"hip", {"aldaka"}}, {"reina", {"erregina"}}},
         4},
        {"verbs and adjectives",
         {"vblex", "adj"},
         true,
         {{"update", {"eguneratu"}}, {"hip", {"modernoa"}}},
         5},
        {"every pair",
         {},
         true,
         {{"update", {"eguneratu", "eguneraketa"}},
          {"hip", {"modernoa", "aldaka"}},
          {"reina", {"erregina"}},
          {"some", {"zenbait"}},
          {"nothing", {"ezer"}}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lxdict::ApertiumReadOptions options;
        options.invert = c.invert;
        options.partsOfSpeech = c.wanted;
        std::vector<SourceEntry> out;
        ApertiumStats stats;
        auto r = lxdict::ReadApertiumAttWith(path, options, out, &stats);
        ASSERT_TRUE(r.ok) << r.error;
        ExpectEntries(out, c.entries, c.what);
        EXPECT_EQ(stats.nOtherPos, c.nLeft);
    }
    // none of the pairs: refused as a file without pairs is, saying why
    lxdict::ApertiumReadOptions none;
    none.partsOfSpeech = {"cnjsub"};
    std::vector<SourceEntry> out;
    auto r = lxdict::ReadApertiumAttWith(path, none, out, nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("no lemma pairs of the parts of speech asked for"), std::string::npos)
        << r.error;
}

// A generator that refuses everything (or a missing one) leaves the plain lemmas of before.
TEST(ApertiumSample, ARefusingGeneratorLeavesPlainLemmasCounted) {
    FakeGenerator none;
    lxdict::ApertiumReadOptions options;
    options.generate = none.Function();
    std::vector<SourceEntry> out;
    ApertiumStats stats;
    auto r = lxdict::ReadApertiumAttWith(DataPath("apertium-sample.att"), options, out, &stats);
    ASSERT_TRUE(r.ok) << r.error;
    ExpectEntries(out, kSampleForward, "refusing generator");
    EXPECT_EQ(stats.nGenerated, 0u);
    EXPECT_GT(stats.nNotGenerated, 0u);
    EXPECT_GE(*none.nCalls, stats.nNotGenerated);

    std::string error;
    EXPECT_FALSE(lxdict::LoadApertiumGenerator("/nonexistent/x.autogen.bin", "", error));
    EXPECT_NE(error.find("cannot load the generator"), std::string::npos) << error;
}

// Apertium's own generators, where the packages are installed.
TEST(ApertiumCitation, RealGeneratorsSpellCitationForms) {
    const std::string kData = "/usr/share/apertium/";
    struct Case {
        const char* pair;
        std::string side;  // as the bilingual data spells it
        std::string form;  // UTF-8
    };
    const Case cases[] = {
        {"eu-es", "chico<n><f><ND>", "chica"},
        {"eu-es", "hijo<n><f><ND>", "hija"},
        {"eu-es", "hermano<n><f><ND>", "hermana"},
        {"eu-es", "abuelo<n><f><ND>", "abuela"},
        {"eu-es", "rey<n><f><ND>", "reina"},
        {"eu-es", "hermano<n><m><pl>", "hermanos"},
        {"eu-es", "vasco<adj><GD><ND>", "vasco"},
        {"eu-es", "yo<prn><tn><p1><mf>", "yo"},
        {"eu-es", "nosotros<prn><tn><p1><GD>", "nosotros"},
        {"eu-es", "ir<vblex>", "ir"},
        {"eu-es", "dar# las gracias<vblex>", "dar las gracias"},
        {"eu-en", "prpers<prn><subj><p1><mf><sg>", "I"},
        {"eu-en", "prpers<prn><subj><p3><GD><sg>", "he"},
        {"eu-en", "prpers<prn><subj><p3><mf><pl>", "they"},
        {"eu-en", "may<n><ND>", "May"},
        {"eu-en", "christmas<n><ND>", "Christmas"},
        {"eu-en", "basque<adj>", "Basque"},
        {"eu-en", "that<det><dem>", "that"},
        {"eu-en", "good<adj><sint><comp>", "better"},
        {"eu-en", "take# part<vblex>", "take part"},
        {"eu-en", "a<det><ind><sg>", "a"},
    };
    std::map<std::string, lxdict::FormGenerator> generators;
    for (const Case& c : cases) {
        const std::string base = kData + "apertium-" + c.pair + "/" + c.pair;
        if (!fs::exists(base + ".autogen.bin")) {
            GTEST_SKIP() << base << ".autogen.bin is not installed";
        }
        lxdict::FormGenerator& gen = generators[c.pair];
        if (!gen) {
            std::string error;
            gen =
                lxdict::LoadApertiumGenerator(base + ".autogen.bin", base + ".autopgen.bin", error);
            ASSERT_TRUE(gen) << error;
        }
        std::optional<std::string> spelt;
        for (const std::string& form : lxdict::CitationForms(Symbols(c.side))) {
            spelt = gen(form);
            if (spelt) {
                break;
            }
        }
        EXPECT_EQ(spelt.value_or("(refused)"), c.form) << c.pair << " " << c.side;
    }
}

}  // namespace

namespace {

// ---- work and memory bounded by the input ---------------------------------------------------

// A section whose paths share a long prefix: a chain of nChain arcs, then nDiamonds diamonds,
// 2^nDiamonds paths of nChain + nDiamonds symbols from a few dozen bytes per arc.
std::string LongPrefixSection(int nChain, int nDiamonds) {
    std::string text;
    int s = 0;
    for (; s < nChain; ++s) {
        text += std::to_string(s) + "\t" + std::to_string(s + 1) + "\ta\tb\n";
    }
    for (int d = 0; d < nDiamonds; ++d, ++s) {
        text += std::to_string(s) + "\t" + std::to_string(s + 1) + "\tx\tx\n";
        text += std::to_string(s) + "\t" + std::to_string(s + 1) + "\ty\ty\n";
    }
    return text + std::to_string(s) + "\n";
}

TEST_F(ApertiumFiles, SpellingIsBoundedByTheInput) {
    // 2^17 paths of 917 symbols each (120 million in all) from 20 KB: skipped before any is
    // spelt, and the sound section after it is read
    std::string flood = LongPrefixSection(900, 17) + "--\n" + WordPair("ur", "water");
    const std::string floodPath = Write("flood.att", flood);
    std::vector<SourceEntry> out;
    ApertiumStats stats;
    auto r = lxdict::ReadApertiumAttStats(floodPath, false, out, &stats);
    ASSERT_TRUE(r.ok) << r.error;
    ExpectEntries(out, {{"ur", {"water"}}}, "flood");
    EXPECT_EQ(stats.nOverBudgetSections, 1u);
    EXPECT_EQ(stats.nHugeSections, 0u) << "under the path bound: the spelling bound decides";
    EXPECT_LE(stats.nSymbolsSpelt, lxdict::kApertiumSpellingAllowance + flood.size());

    // the allowance is for the whole file: sections of 600,000 symbols each from a few KB,
    // of which only the first fits
    std::string many;
    for (int i = 0; i < 5; ++i) {
        many += LongPrefixSection(580, 10) + "--\n";
    }
    many += WordPair("ur", "water");
    out.clear();
    stats = {};
    r = lxdict::ReadApertiumAttStats(Write("many.att", many), false, out, &stats);
    ASSERT_TRUE(r.ok) << r.error;
    ExpectEntries(out, {{"ur", {"water"}}}, "many sections");
    EXPECT_EQ(stats.nOverBudgetSections, 4u);
    EXPECT_EQ(stats.nTooLong, 1024u) << "the first section's paths, each refused as it is spelt";
    EXPECT_LE(stats.nSymbolsSpelt, lxdict::kApertiumSpellingAllowance + many.size());
}

// Real-shaped data of several megabytes is read whole, each symbol spelt about once.
TEST_F(ApertiumFiles, ALargeSoundFileIsReadWhole) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 0; i < 20000; ++i) {
        pairs.push_back(
            {"hitz" + std::to_string(i) + "<n>", "word" + std::to_string(i) + "<n><ND>"});
    }
    const std::string text = TaggedPairs(pairs);
    ASSERT_GT(text.size(), 4u << 20);
    std::vector<SourceEntry> out;
    ApertiumStats stats;
    auto r = lxdict::ReadApertiumAttStats(Write("large.att", text), true, out, &stats);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(out.size(), 20000u);
    EXPECT_EQ(out[12345].headword, "word12345");
    EXPECT_EQ(out[12345].items, std::vector<std::string>{"hitz12345"});
    EXPECT_EQ(stats.nOverBudgetSections, 0u);
    EXPECT_LT(stats.nSymbolsSpelt, text.size() / 10);
}

}  // namespace
