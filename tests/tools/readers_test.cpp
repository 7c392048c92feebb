// lxdict's source readers on small fixtures: FreeDict's layouts, StarDict files, and the
// messages that name what a file holds.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/dictionaries.h"
#include "tests/support/temp_dir.h"
#include "tools/lxdict/apertium.h"
#include "tools/lxdict/formats.h"
#include "tools/lxdict/readers.h"

namespace {

// Takes a full path and hands it back, so a call can stand directly as a reader's argument. The
// temporary stream is closed by the end of its statement, before the reader opens the file.
std::string Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(DictdLayouts, HeadlinesAndTranslations) {
    // The key is the word as the index has it, and the headword is the form expected from the
    // definition's text.
    struct Case {
        const char* what;
        std::string key, text, headword;
        std::vector<std::string> items;
    };
    // The headword comes from the headline where the key can be matched to it: haus finds Haus,
    // mda finds the form in parentheses, and setaside finds set-aside despite the hyphen. For
    // chat, matou nothing matches cat, so the key itself is the headword and the first line is
    // already a translation.
    const Case kCases[] = {
        {"grammar in the headline",
         "maison",
         "maison /mɛzɔ̃/ <n, fem>\nhouse\n",
         "maison",
         {"house"}},
        {"capitals kept",
         "haus",
         "Haus /hˈaʊs/ <neut, n, sg>\nhouse <n>, home\n",
         "Haus",
         {"house", "home"}},
        {"a form in parentheses",
         "mda",
         "3,4-Methylendioxyamphetamin /dɾˈaɪ/ (MDA /ˌɛm/) <neut, n, sg>\n [pharm.] mda <n>\n",
         "MDA",
         {"mda"}},
        {"examples, notes, synonyms, cross-references",
         "paragraph",
         "Paragraph /pˌara/ (§) <masc, n, sg>\n [jur.] section <n>s.,  /ˈɛs/\n"
         "         Note: of a legal document\n      \"Paragraph 15\"  - section 15\n"
         "   Synonym: {Paragraf}\n\n see: {Paragrafen}\n",
         "Paragraph",
         {"section", "s."}},
        {"an example's translation one space in",
         "falloir",
         "falloir /falwaʀ/ <v>\n1. must\n      \"Il faut\"\n We need\n",
         "falloir",
         {"must"}},
        {"sense numbers and a slash in a word",
         "and",
         "and /ænd/\n1. et\n2. et/ou; 3/8\n",
         "and",
         {"et", "et/ou", "3/8"}},
        {"a slash inside the headword",
         "setaside of setaside land",
         "set-aside / of set-aside land /sˈɛt/\njachère\n",
         "set-aside / of set-aside land",
         {"jachère"}},
        {"an older layout: the headword alone", "paris", "Paris\nParis\n", "Paris", {"Paris"}},
        {"no headline: the first line translates",
         "cat",
         "chat, matou\n",
         "cat",
         {"chat", "matou"}},
        {"a stray bracket", "iron", "iron /aiən/\nrepasser]\n", "iron", {"repasser"}},
    };
    // Both functions get the same key and text and have to agree on where the headline ends; if it
    // were taken for a translation, its words would turn up among the items.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lxdict::DefinitionHeadword(c.key, c.text), c.headword);
        EXPECT_EQ(lxdict::SplitDefinition(c.key, c.text), c.items);
    }
}

// The index in its own (sorted) order, the data in another: each definition is read once, in
// the data's order, and the entries still come in the index's order.
TEST(DictdDatabase, IndexOrderSharedDefinitionsAndEmptyKeys) {
    lxtest::TempDir dir("lexaro-dictd");
    // The closing parenthesis inside the smiley makes the bracketed form end in two of them, and
    // the headword must still be Smiley.
    const std::string smiley = "Smiley /smˈaɪli/ (:-)) <masc, n, sg>\n [comp.] smiley <n>\n";
    const std::string haus = "Haus /hˈaʊs/ <neut, n, sg>\nhouse <n>, home\n";
    const std::string haus2 = "haus /hˈaʊs/ <v>\nto house\n";
    const std::string sigma = "Sigma /zˈɪɡma/ <n>\n\xCE\xA3, sigma\n";  // Σ
    // The definitions lie almost in reverse of the index, where haus comes first and sigma after
    // it, so entries that came out in the data's order would fail the checks below.
    const std::string data = sigma + smiley + haus2 + haus;
    // Offsets are sums of the sizes in bytes and must follow the order of the concatenation above.
    // Letters such as ˈ take more than one byte, so counting characters would point into the wrong
    // place.
    const std::uint64_t atSmiley = sigma.size();
    const std::uint64_t atHaus2 = atSmiley + smiley.size();
    const std::uint64_t atHaus = atHaus2 + haus2.size();
    // One index line: key, offset and length, separated by tabs, with both numbers in the form
    // DictdNumber writes.
    auto line = [](const std::string& key, std::uint64_t at, std::size_t n) {
        return key + "\t" + lxtest::DictdNumber(at) + "\t" + lxtest::DictdNumber(n) + "\n";
    };
    // an empty key before the rest, naming a definition that a keyed line names too
    const std::string index = line("", atSmiley, smiley.size()) +
                              line("haus", atHaus, haus.size()) +
                              line("haus", atHaus2, haus2.size()) + line("sigma", 0, sigma.size()) +
                              line("smiley", atSmiley, smiley.size());
    Write(dir.path() + "/db.index", index);
    Write(dir.path() + "/db.dict", data);
    std::vector<lxdict::SourceEntry> out;
    lxdict::DictdStats stats;
    const lxdict::ReadResult r = lxdict::ReadDictd(dir.path() + "/db.index", out, &stats);
    ASSERT_TRUE(r.ok) << r.error;
    struct Want {
        std::string headword;
        std::vector<std::string> items;
    };
    // The two haus lines become one entry, with the noun's items first because its index line
    // comes first, although the verb lies earlier in the data. The line with the empty key adds no
    // entry and does not move Smiley to the front.
    const std::vector<Want> want = {
        {"Haus", {"house", "home", "to house"}}, {"Sigma", {"sigma"}}, {"Smiley", {"smiley"}}};
    ASSERT_EQ(out.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].headword);
        EXPECT_EQ(out[i].headword, want[i].headword);
        EXPECT_EQ(out[i].items, want[i].items);
    }
    EXPECT_EQ(stats.nMerged, 2u) << "haus twice, and the empty key that repeats smiley";
    // Σ is outside Windows-1252, so it is dropped from Sigma's items and counted here, and the
    // summary names it with its code point.
    EXPECT_EQ(stats.nItemsCharset, 1u);
    EXPECT_NE(stats.Summary().find("\xCE\xA3 (U+03A3) 1"), std::string::npos) << stats.Summary();
}

// Writes a StarDict dictionary as separate files that share the stem d. A test may call Make
// repeatedly in one directory, so Make also has to clear what an earlier call left.
class StardictFiles : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = std::make_unique<lxtest::TempDir>("lexaro-stardict"); }
    std::string Path(const std::string& name) const { return dir_->path() + "/" + name; }

    // Writes the number with its highest byte first, as StarDict's index does: Number(258, 4)
    // gives the bytes 0, 0, 1, 2.
    static std::string Number(std::uint64_t v, int bytes) {
        std::string s;
        for (int i = bytes - 1; i >= 0; --i) {
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
        }
        return s;
    }
    // A dictionary of (word, data) with synonyms (word, entry number).
    std::string Make(const std::string& ifoExtra,
                     const std::vector<std::pair<std::string, std::string>>& entries,
                     const std::vector<std::pair<std::string, int>>& synonyms, bool b64,
                     bool compressed) {
        std::string idx;
        std::string data;
        for (const auto& [word, text] : entries) {
            // The offset is the size of the data before this text is added, so the append must
            // come after it. With the plain text fixture, cat takes 21 bytes and dog starts at 21.
            // Only the offset widens to 8 bytes; the size stays at 4. The '\0' has to be a char,
            // as an empty string literal would add nothing.
            idx += word + '\0' + Number(data.size(), b64 ? 8 : 4) + Number(text.size(), 4);
            data += text;
        }
        Write(Path("d.idx"), idx);
        // Both forms are removed first, or a case could leave its data file beside the other form
        // written by the next one. Removing a file that is not there is no error.
        std::filesystem::remove(Path("d.dict"));
        std::filesystem::remove(Path("d.dict.dz"));
        if (compressed) {
            gzFile gz = gzopen(Path("d.dict.dz").c_str(), "wb");
            gzwrite(gz, data.data(), static_cast<unsigned>(data.size()));
            // Closing writes out what zlib still holds, so it must come before a reader opens the
            // file.
            gzclose(gz);
        } else {
            Write(Path("d.dict"), data);
        }
        std::string syn;
        for (const auto& [word, n] : synonyms) {
            syn += word + '\0' + Number(static_cast<std::uint64_t>(n), 4);
        }
        // A leftover synonym file would attach the previous case's words to this dictionary, so it
        // goes even when no new one is written.
        std::filesystem::remove(Path("d.syn"));
        if (!synonyms.empty()) {
            Write(Path("d.syn"), syn);
        }
        // The 64-bit line has to agree with the offset width used for the index above. ifoExtra
        // brings its own line end; when it is empty there is no sametypesequence, and each field
        // in the data must start with its type letter.
        return Write(Path("d.ifo"), "StarDict's dict ifo file\nversion=3.0.0\nbookname=t\n" +
                                        std::string(b64 ? "idxoffsetbits=64\n" : "") + ifoExtra);
    }
    std::unique_ptr<lxtest::TempDir> dir_;
};

TEST_F(StardictFiles, EveryLayoutGivesTheSameEntries) {
    struct Case {
        const char* what;
        std::string sequence;
        std::vector<std::pair<std::string, std::string>> entries;
        bool b64, compressed;
    };
    const std::vector<std::pair<std::string, std::string>> kText = {
        {"cat", "chat, matou\n2. chatte"}, {"dog", "chien; chienne"}};
    // Strings with a zero byte inside are built with an explicit length, because the constructor
    // would otherwise stop at the first zero. The length counts the bytes of the content: kat, a
    // zero and the 18 bytes of text make 22. It must be corrected whenever such a text is changed.
    const Case kCases[] = {
        {"text, 32-bit, .dict", "sametypesequence=m\n", kText, false, false},
        {"text, 64-bit, .dict.dz", "sametypesequence=m\n", kText, true, true},
        {"HTML",
         "sametypesequence=h\n",
         {{"cat", "<b>chat</b>, matou<br>2. chatte"}, {"dog", "chien&#59; chienne"}},
         false,
         true},
        {"XDXF: the key and the transcription are no translations",
         "sametypesequence=x\n",
         {{"cat", "<k>cat</k> <tr>kæt</tr>\nchat, matou<br/>chatte"},
          {"dog", "<k>dog</k>chien; chienne"}},
         false,
         false},
        {"phonetics then text",
         "sametypesequence=tm\n",
         {{"cat", std::string("kat\0chat, matou\nchatte", 22)},
          {"dog", std::string("dog\0chien, chienne", 18)}},
         false,
         false},
        {"a definition that ends before its sequence",
         "sametypesequence=mt\n",
         {{"cat", std::string("chat, matou\nchatte\0", 19)}, {"dog", "chien, chienne"}},
         false,
         false},
        {"each field named",
         "",
         {{"cat", std::string("tkat\0mchat, matou\nchatte\0", 25)},
          {"dog", std::string("gchien; <i>chienne</i>\0", 23)}},
         false,
         false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Synonyms refer to entries by position from zero, so kitty points to cat and hound to
        // dog.
        const std::string ifo =
            Make(c.sequence, c.entries, {{"kitty", 0}, {"hound", 1}}, c.b64, c.compressed);
        std::vector<lxdict::SourceEntry> out;
        lxdict::DictdStats stats;
        const lxdict::ReadResult r = lxdict::ReadStardict(ifo, out, &stats);
        ASSERT_TRUE(r.ok) << r.error;
        // Two index words and two synonyms. Each synonym becomes an entry of its own after the
        // index's words, with the items of the entry it points to.
        ASSERT_EQ(out.size(), 4u);
        const std::vector<std::string> cat = {"chat", "matou", "chatte"};
        const std::vector<std::string> dog = {"chien", "chienne"};
        EXPECT_EQ(out[0].headword, "cat");
        EXPECT_EQ(out[0].items, cat);
        EXPECT_EQ(out[1].items, dog);
        EXPECT_EQ(out[2].headword, "kitty");
        EXPECT_EQ(out[2].items, cat);
        EXPECT_EQ(out[3].headword, "hound");
        EXPECT_EQ(out[3].items, dog);
    }
}

TEST_F(StardictFiles, RefusalsNameTheCause) {
    struct Case {
        const char* what;
        std::string sequence;
        std::vector<std::pair<std::string, std::string>> entries;
        std::vector<std::pair<std::string, int>> synonyms;
        const char* error;
    };
    // The synonym's number 5 is counted from zero and the message counts from one, hence entry 6
    // of 1.
    const Case kCases[] = {
        {"a type it does not read",
         "sametypesequence=k\n",
         {{"a", "x"}},
         {},
         "'k' (KingSoft PowerWord XML)"},
        {"a named field of sound", "", {{"a", "Wxxxx"}}, {}, "'W' (WAV sound)"},
        {"a synonym past the index",
         "sametypesequence=m\n",
         {{"a", "x"}},
         {{"b", 5}},
         "names entry 6 of 1"},
        {"a word with an escape", "sametypesequence=k\n", {{"a", "x"}}, {}, "KingSoft"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string ifo = Make(c.sequence, c.entries, c.synonyms, false, false);
        std::vector<lxdict::SourceEntry> out;
        const lxdict::ReadResult r = lxdict::ReadStardict(ifo, out, nullptr);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
    // an index cut short names its entry, and the word's escape is named, never sent
    Make("sametypesequence=m\n", {{"a", "x"}}, {}, false, false);
    // The first entry is whole: ok, a zero, offset 0 and size 1, 11 bytes in all. The second has
    // its word and the closing zero, but one byte where offset and size need eight. The length of
    // 17 keeps the zeros in the string.
    Write(Path("d.idx"), std::string("ok\0\0\0\0\0\0\0\0\x01\x1b[2J\0\0", 17));
    std::vector<lxdict::SourceEntry> out;
    const lxdict::ReadResult r = lxdict::ReadStardict(Path("d.ifo"), out, nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("entry 2 is cut short"), std::string::npos) << r.error;
    // The broken entry's word starts with an escape byte, which a terminal would act on if the
    // message carried it raw.
    EXPECT_EQ(r.error.find('\x1b'), std::string::npos) << r.error;
}

TEST(ReaderMessages, RawBytesAreNamedNeverSent) {
    lxtest::TempDir dir("lexaro-readers");
    struct Case {
        const char* what;
        std::string att;
        const char* named;
    };
    // An AT&T line holds source state, target state, input and output, so the bad bytes stand
    // where a state number belongs. Control characters are named by code point, but 0xFF cannot
    // occur in UTF-8 and is named as a byte.
    const Case kCases[] = {
        {"a source state", "\x1b[31m\t1\ta\ta\n1\n", "<U+001B>[31m"},
        {"a target state", "0\t\x07x\ta\ta\n", "<U+0007>x"},
        {"a byte that is not UTF-8", "\xff\t1\ta\ta\n", "<byte 0xFF>"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<lxdict::SourceEntry> out;
        const lxdict::ReadResult r =
            lxdict::ReadApertiumAttStats(Write(dir.path() + "/x.att", c.att), false, out, nullptr);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.named), std::string::npos) << r.error;
        // Finding the named form is not enough, as the raw byte might be there as well; this looks
        // for any of the three.
        EXPECT_EQ(r.error.find_first_of("\x1b\x07\xff"), std::string::npos) << r.error;
    }
}

TEST(TsvLimits, TooManyTranslationsAreCountedBeforeTheyAreSplit) {
    lxtest::TempDir dir("lexaro-readers");
    std::string line = "w\t";
    // 200000 times "a," and the last "a" make 200001 translations. The message must give that full
    // number, so the reader may not stop counting at its limit of 100, and repeats count too.
    for (int i = 0; i < 200000; ++i) {
        line += "a,";
    }
    std::vector<lxdict::SourceEntry> out;
    const lxdict::ReadResult r = lxdict::ReadTsv(Write(dir.path() + "/big.tsv", line + "a\n"), out);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("big.tsv:1: 200001 translations, more than the reader's 100"),
              std::string::npos)
        << r.error;
}

TEST(Letters, TheLettersOutsideWindows1252AreNamed) {
    lxdict::LetterTally tally;
    tally.Add("řeka ěř Ωmega é");
    // The most frequent letter comes first, here ř with 2. The é is in Windows-1252 and is not
    // listed.
    EXPECT_EQ(tally.Summary(), "ř (U+0159) 2, ě (U+011B) 1, Ω (U+03A9) 1");
    // Bytes are counted from one: D, v and o are bytes 1 to 3, so ř starts at 4. The á after it
    // belongs to Windows-1252 and is no problem.
    EXPECT_EQ(lxdict::CharsetProblem("Dvořák"),
              "has a character outside Windows-1252: ř (U+0159) at byte 4");
}

// The stream buffer iterator keeps spaces and line ends, which the searches below need. A file
// that cannot be opened gives an empty string, so those searches fail.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The help, the manual, the bash completion and the fuzz targets follow the table of formats.
TEST(SourceFormats, EveryPlaceFollowsTheTable) {
    // Both paths are macros that the build has to define. A new format needs a row in the table,
    // its help and manual paragraphs, a place in the synopsis and the completion, a fuzz target
    // and a directory of seeds.
    const std::string source = LXDICT_SOURCE_DIR;
    const std::string manual = ReadWhole(LXDICT_MAN_PAGE);
    const std::string completion = ReadWhole(source + "/install/lxdict.bash-completion");
    const std::string help = lxdict::SourceFormatsHelp();
    std::string synopsis;
    std::string words;
    for (const lxdict::SourceFormat& f : lxdict::SourceFormats()) {
        SCOPED_TRACE(f.name);
        const std::string name = f.name;
        synopsis += (synopsis.empty() ? "" : " | ") + name;
        // Joins the names with a backslash and an n, two characters, because the completion script
        // holds them that way inside $'...', where bash turns them into a line break.
        words += (words.empty() ? "" : "\\n") + name;
        EXPECT_NE(help.find("--from " + name), std::string::npos);
        // The manual is searched as roff source, where each hyphen of the option is written with a
        // backslash.
        EXPECT_NE(manual.find("\"\\-\\-from " + name + "\""), std::string::npos)
            << "the manual has no paragraph for it";
        EXPECT_TRUE(std::filesystem::exists(source + "/fuzz/fuzz_" + name + ".cpp"))
            << "no fuzz target reads it";
        // is_empty throws if the directory does not exist, so missing seeds fail the test just as
        // an empty directory does.
        EXPECT_FALSE(std::filesystem::is_empty(source + "/fuzz/seeds/" + name)) << "no seeds";
    }
    // The joined lists are complete only after the loop. They are compared as whole strings, so
    // the manual and the completion must also keep the table's order.
    EXPECT_NE(manual.find(".RB [ \\-\\-from \" \" " + synopsis + " ]"), std::string::npos)
        << "the manual's synopsis lists other formats";
    EXPECT_NE(completion.find("compgen -W $'" + words + "'"), std::string::npos)
        << "the completion offers other formats";
}

}  // namespace
