// The order of a headword's translations (`lxdict build --order`) and the entries merged from a
// second source (`--extra`, `--extra-new`, `--extra-existing`).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/transducer_text.h"
#include "tools/lxdict/apertium.h"
#include "tools/lxdict/ranking.h"

namespace fs = std::filesystem;

namespace {

using lxdict::SourceEntry;
using lxdict::TranslationWeights;

// GoogleTest builds a new fixture object for each test, so every TEST_F starts with its own
// directory and reads no file that another test wrote.
class RankingFiles : public ::testing::Test {
  protected:
    void SetUp() override { scratch_ = std::make_unique<lxtest::TempDir>("lexaro-ranking"); }
    // Runs before the fixture's members are destroyed, so the tree is deleted while scratch_ still
    // holds its path.
    void TearDown() override { fs::remove_all(fs::path(scratch_->path())); }

    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (fs::path(scratch_->path()) / name).string();
        // The stream is a temporary that ends with this statement, so the text is flushed and the
        // file closed before a reader gets the path. Opening truncates, which lets each case of a
        // loop reuse one name such as w.order. Binary mode keeps the line ends as given.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::unique_ptr<lxtest::TempDir> scratch_;

    struct RankCase {
        const char* what;
        std::string weights;
        bool invert;
        std::string headword;
        std::vector<std::string> items;
    };
    // The headword's translations in the sample data ordered by the case's weights.
    std::vector<std::string> Ranked(const RankCase& c);
};

// One pair of the bilingual data: left lemma and tag, right lemma, each letter an arc.
lxtest::SymbolPairs Pair(const std::string& left, const std::string& leftTag,
                         const std::string& right) {
    lxtest::SymbolPairs symbols;
    // The left word is spelled on the input side against ε, then the right word on the output
    // side, and the tag ends the path on both sides. Pair("behar", "n", "need") gives 5 + 4 + 1 =
    // 10 symbols. The loops go byte by byte, so a letter is one symbol only in ASCII words.
    for (char c : left) {
        symbols.push_back({std::string(1, c), "ε"});
    }
    for (char c : right) {
        symbols.push_back({"ε", std::string(1, c)});
    }
    symbols.push_back({"<" + leftTag + ">", "<" + leftTag + ">"});
    return symbols;
}

// behar: necessary (adj), need (n); eragile: agent (n), motive (adj), operator (n); etxe:
// house, home (n); etxebizitza: home (n). The order of the data, which the weights reorder.
std::string SampleData() {
    // The order of these calls is part of the fixture: cases that expect the data's order, such as
    // necessary before need, depend on it.
    lxtest::TransducerText text;
    text.AddPath(Pair("behar", "adj", "necessary"));
    text.AddPath(Pair("behar", "n", "need"));
    text.AddPath(Pair("eragile", "n", "agent"));
    text.AddPath(Pair("eragile", "adj", "motive"));
    text.AddPath(Pair("eragile", "n", "operator"));
    text.AddPath(Pair("etxe", "n", "house"));
    text.AddPath(Pair("etxe", "n", "home"));
    text.AddPath(Pair("etxebizitza", "n", "home"));
    return text.text();
}

// Gives the items of the first entry with this headword. An absent headword gives a one-item list
// with a message instead of an empty list, so a failed comparison prints the reason and a case can
// expect the absence, as the one for fitxategi does.
std::vector<std::string> ItemsOf(const std::vector<SourceEntry>& entries,
                                 const std::string& headword) {
    for (const SourceEntry& e : entries) {
        if (e.headword == headword) {
            return e.items;
        }
    }
    return {"(no headword " + headword + ")"};
}

// Runs a case from files to result: writes and reads the weights, reads the sample data with them,
// then picks out the headword. A refusal by either reader comes back as a single bracketed item,
// so the caller's comparison fails with the reader's error in its output.
std::vector<std::string> RankingFiles::Ranked(const RankCase& c) {
    TranslationWeights weights;
    auto r = lxdict::ReadTranslationWeights(Write("w.order", c.weights), weights);
    if (!r.ok) {
        return {"(weights refused: " + r.error + ")"};
    }
    lxdict::ApertiumReadOptions options;
    options.invert = c.invert;
    // Options hold only a pointer, so weights has to stay alive until the read below has returned.
    options.weights = &weights;
    std::vector<SourceEntry> out;
    r = lxdict::ReadApertiumAttWith(Write("data.att", SampleData()), options, out, nullptr);
    if (!r.ok) {
        return {"(data refused: " + r.error + ")"};
    }
    return ItemsOf(out, c.headword);
}

TEST_F(RankingFiles, WeightsOrderEachHeadwordsTranslations) {
    // The cases go from the strongest key to the weaker ones. With pos alone, need (noun, 9)
    // passes necessary (adjective, 2); a single pair count for necessary puts it back in front. A
    // pair line names the Basque word first even when the data is inverted and the English word is
    // the headword.
    const RankCase cases[] = {
        {"no counts: the data's order", "", false, "behar", {"necessary", "need"}},
        {"the translator's choice first",
         "pair\tbehar\tneed\t3\npair\tbehar\tnecessary\t1\n",
         false,
         "behar",
         {"need", "necessary"}},
        {"unchosen: the lemma's more frequent part of speech",
         "pos\tbehar\tn\t9\npos\tbehar\tadj\t2\n",
         false,
         "behar",
         {"need", "necessary"}},
        {"the choice outweighs the part of speech",
         "pair\tbehar\tnecessary\t1\npos\tbehar\tn\t9\n",
         false,
         "behar",
         {"necessary", "need"}},
        {"then the target word's frequency",
         "target\thome\t50\ntarget\thouse\t10\n",
         false,
         "etxe",
         {"home", "house"}},
        {"keys are compared in lower case",
         "pair\tetxe\thome\t2\n",
         false,
         "etxe",
         {"home", "house"}},
        {"inverted: the Basque word chosen most",
         "pair\tetxebizitza\thome\t4\npair\tetxe\thome\t1\n",
         true,
         "home",
         {"etxebizitza", "etxe"}},
        {"inverted, unchosen: the more frequent Basque word",
         "source\tetxebizitza\t3\nsource\tetxe\t30\n",
         true,
         "home",
         {"etxe", "etxebizitza"}},
    };
    for (const RankCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Ranked(c), c.items);
    }
}

// The translator's near ties: what human translators wrote decides, or where they wrote none of
// the tied translations, the data's order.
TEST_F(RankingFiles, TranslatorsDecideANearTie) {
    // 5 is at least two fifths of 8 (3.2), so these two counts are a near tie and the attested
    // lines added by the cases can decide it.
    const std::string chosen = "pair\tbehar\tnecessary\t8\npair\tbehar\tneed\t5\n";
    // Also a near tie, as 16 is above two fifths of 27 (10.8). The third translation, operator,
    // has no pair line, so it takes no part in the tie.
    const std::string motive = "pair\teragile\tmotive\t27\npair\teragile\tagent\t16\n";
    // The cases sit on both sides of each threshold. For the choices, 4 of 10 is exactly two
    // fifths and ties, while 4 of 11 does not, even with 50 attested. For the attested counts, 6
    // against 1 passes five times and moves need forward, 7 against 4 does not, and 3 against none
    // is enough.
    const RankCase cases[] = {
        {"written clearly more often: it goes first",
         chosen + "attested\tbehar\tnecessary\t1\nattested\tbehar\tneed\t6\n",
         false,
         "behar",
         {"need", "necessary"}},
        {"written in too few messages",
         chosen + "attested\tbehar\tneed\t2\nattested\tbehar\tnecessary\t3\n",
         false,
         "behar",
         {"necessary", "need"}},
        {"written more often, but not five times as often",
         chosen + "attested\tbehar\tnecessary\t4\nattested\tbehar\tneed\t7\n",
         false,
         "behar",
         {"necessary", "need"}},
        {"no near tie: chosen less than two fifths as often",
         "pair\tbehar\tnecessary\t11\npair\tbehar\tneed\t4\nattested\tbehar\tneed\t50\n",
         false,
         "behar",
         {"necessary", "need"}},
        {"two fifths is a near tie",
         "pair\tbehar\tnecessary\t10\npair\tbehar\tneed\t4\nattested\tbehar\tneed\t3\n",
         false,
         "behar",
         {"need", "necessary"}},
        {"translators silent: the data's order",
         motive,
         false,
         "eragile",
         {"agent", "motive", "operator"}},
        {"translators wrote the translator's first: it stays",
         motive + "attested\teragile\tmotive\t3\n",
         false,
         "eragile",
         {"motive", "agent", "operator"}},
        {"an unchosen translation never moves for what translators wrote",
         motive + "attested\teragile\toperator\t40\n",
         false,
         "eragile",
         {"agent", "motive", "operator"}},
        {"inverted: the Basque word translators wrote",
         "pair\tetxe\thome\t4\npair\tetxebizitza\thome\t3\nattested\tetxebizitza\thome\t8\n",
         true,
         "home",
         {"etxebizitza", "etxe"}},
    };
    for (const RankCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Ranked(c), c.items);
    }
}

TEST_F(RankingFiles, ABadWeightsFileIsRefusedWithItsLine) {
    // The last two have the wrong number of words for their kind: target takes one word before its
    // count, attested takes two.
    const std::string bad[] = {
        "pair\tbehar\tneed\n",        // a count missing
        "pair\tbehar\tneed\tmany\n",  // a count that is no number
        "pair\tbehar\tneed\t-3\n",
        "colour\tbehar\t3\n",  // an unknown kind
        "target\tbehar\tneed\t3\n",  "attested\tbehar\t3\n",
    };
    for (const std::string& text : bad) {
        SCOPED_TRACE(text);
        TranslationWeights weights;
        const std::string path = Write("bad.order", "# comment\n\n" + text);
        auto r = lxdict::ReadTranslationWeights(path, weights);
        EXPECT_FALSE(r.ok);
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // error begins with the path and line.
        EXPECT_EQ(r.error.rfind(path + ":3: ", 0), 0u) << r.error;
    }
    TranslationWeights weights;
    // The suffix turns the path just written into one that does not exist, so here it is the
    // opening that fails and not the parsing.
    EXPECT_FALSE(lxdict::ReadTranslationWeights(Write("x", "") + ".missing", weights).ok);
}

// Á and Ñ are lowered, but the multiplication sign × (U+00D7) lies among the Latin-1 capitals,
// where adding 0x20 would make it ÷. The three-byte euro sign must pass through unchanged.
TEST(RankingLower, AsciiAndLatinOneLettersOnly) {
    EXPECT_EQ(lxdict::LowerUtf8("Etxe \xC3\x81RBOL \xC3\x91U \xC3\x97 \xE2\x82\xAC"),
              "etxe \xC3\xA1rbol \xC3\xB1u \xC3\x97 \xE2\x82\xAC");
}

TEST_F(RankingFiles, ExtraEntriesAreMergedAsAsked) {
    using lxdict::ExtraHeadwords;
    struct Case {
        const char* what;
        ExtraHeadwords which;
        bool weighted;
        // What etxe must hold after the merge; it starts as house, home.
        std::vector<std::string> etxe;       // the headword there before
        std::vector<std::string> fitxategi;  // a headword the extra source adds
    };
    const Case cases[] = {
        {"all: after the data's own, without repeats",
         ExtraHeadwords::All,
         false,
         {"house", "home", "building"},
         {"file"}},
        {"new headwords only", ExtraHeadwords::New, false, {"house", "home"}, {"file"}},
        {"existing headwords only",
         ExtraHeadwords::Existing,
         false,
         {"house", "home", "building"},
         {"(no headword fitxategi)"}},
        {"an added word the translator chose more goes first",
         ExtraHeadwords::All,
         true,
         {"building", "house", "home"},
         {"file"}},
    };
    // The line for etxe repeats home, which must not appear twice, and adds building. The line for
    // fitxategi has no entry to join, so whether it appears depends on the mode.
    const std::string extra = Write("x.extra", "etxe\thome,building\nfitxategi\tfile\n");
    TranslationWeights weights;
    ASSERT_TRUE(
        lxdict::ReadTranslationWeights(Write("w.order", "pair\tetxe\tbuilding\t5\n"), weights).ok);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The merge changes the entries in place, so each case needs a fresh list.
        std::vector<SourceEntry> entries = {{"etxe", {"house", "home"}, "data", 1}};
        lxdict::ExtraOptions options;
        options.which = c.which;
        // With no weights the added word stays behind the entry's own. With them, building has 5
        // choices against none for house and home, and goes first.
        options.weights = c.weighted ? &weights : nullptr;
        lxdict::ExtraStats stats;
        auto r = lxdict::MergeExtraEntries(extra, options, entries, stats);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(ItemsOf(entries, "etxe"), c.etxe);
        EXPECT_EQ(ItemsOf(entries, "fitxategi"), c.fitxategi);
    }
}

// Translations merged in are ordered as the data's own are: a near tie of the translator's
// counts goes to what translators wrote, or else to the order before the merge.
TEST_F(RankingFiles, ExtraEntriesBreakANearTieAsTheDataDoes) {
    struct Case {
        const char* what;
        std::string weights;
        std::vector<std::string> etxe;
    };
    // The top count is 10, so 6 and 5 both reach two fifths of it and all three words tie. The tie
    // decides only who goes first; the rest keep the order of their counts. Hence house, building,
    // home when translators are silent, and not house, home, building.
    const std::string chosen =
        "pair\tetxe\tbuilding\t10\npair\tetxe\thouse\t6\npair\tetxe\thome\t5\n";
    const Case cases[] = {
        {"translators silent: the entry's order", chosen, {"house", "building", "home"}},
        {"translators wrote the translator's first: it stays",
         chosen + "attested\tetxe\tbuilding\t4\n",
         {"building", "house", "home"}},
        {"translators wrote another",
         chosen + "attested\tetxe\thome\t5\n",
         {"home", "building", "house"}},
    };
    const std::string extra = Write("x.extra", "etxe\tbuilding\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TranslationWeights weights;
        ASSERT_TRUE(lxdict::ReadTranslationWeights(Write("w.order", c.weights), weights).ok);
        std::vector<SourceEntry> entries = {{"etxe", {"house", "home"}, "data", 1}};
        // The mode is left at its default, which must let words join existing headwords, since
        // building is expected under etxe.
        lxdict::ExtraOptions options;
        options.weights = &weights;
        lxdict::ExtraStats stats;
        ASSERT_TRUE(lxdict::MergeExtraEntries(extra, options, entries, stats).ok);
        EXPECT_EQ(ItemsOf(entries, "etxe"), c.etxe);
    }
}

TEST_F(RankingFiles, ExtraEntriesKeepTheLimitAndRefuseABadFile) {
    std::vector<SourceEntry> entries = {{"etxe", {"house", "home"}, "data", 1}};
    lxdict::ExtraOptions options;
    // The limit covers the whole entry and not just the additions: house and home leave room for
    // one more, so building is taken and the other two are left out without an error.
    options.maxItems = 3;
    lxdict::ExtraStats stats;
    auto r = lxdict::MergeExtraEntries(Write("x.extra", "etxe\tbuilding,dwelling,abode\n"), options,
                                       entries, stats);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(ItemsOf(entries, "etxe"), (std::vector<std::string>{"house", "home", "building"}));
    EXPECT_EQ(stats.nAddedToExisting, 1u);

    const std::string bad = Write("bad.extra", "etxe\thome\nno tab here\n");
    r = lxdict::MergeExtraEntries(bad, options, entries, stats);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(bad + ":2"), std::string::npos) << r.error;
}

}  // namespace
