// lxdict from the outside: the program run with argument vectors, its output and exit status.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>
#include <memory>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tools/lxdict/dictfile.h"

namespace {

using Outcome = lxtest::ProgramRun;

class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch_ = std::make_unique<lxtest::TempDir>("lexaro-lxdict");
        dir_ = scratch_->path();
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return Path(name);
    }

    std::string Read(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Runs lxdict with these arguments (no shell involved).
    Outcome Lxdict(const std::vector<std::string>& args) const {
        std::vector<std::string> all = {LXDICT_PATH};
        all.insert(all.end(), args.begin(), args.end());
        return lxtest::RunProgram(all, dir_);
    }

    // Builds from TSV text; returns the output path.
    std::string Build(const std::string& tsv, std::vector<std::string> flags,
                      const std::string& name = "out.dic") {
        const std::string in = Write(name + ".tsv", tsv);
        std::vector<std::string> args = {"build"};
        args.insert(args.end(), flags.begin(), flags.end());
        args.insert(args.end(), {"-o", Path(name), in});
        const Outcome r = Lxdict(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return Path(name);
    }

    std::unique_ptr<lxtest::TempDir> scratch_;
    std::string dir_;
};

const std::vector<std::vector<std::string>> kFlagSets = {
    {}, {"--coded"}, {"--collation", "digraph"}, {"--coded", "--collation", "digraph"}};

std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& a : v) {
        s += a + " ";
    }
    return s;
}

TEST_F(CliTest, BuildThenDumpGivesTheInputInCollationOrder) {
    struct Case {
        const char* what;
        std::string tsv;
        std::string simple;   // dump of a simple-collation file
        std::string digraph;  // dump of a digraph-collation file
    };
    const Case kCases[] = {
        {"worked example", "ur\twater\netxe\thouse,home\naita\tfather\n",
         "aita\tfather\netxe\thouse,home\nur\twater\n",
         "aita\tfather\netxe\thouse,home\nur\twater\n"},
        {"accents, N-tilde, spaces, empty items and a CR LF",
         "\xC3\xB1u\tgnu\r\nnz\tx\no\t\na b\t a, b ,\n\xC3\xA9tat\t\xC3\xA9tat\n\xC2\x81x\tc1\n",
         "a b\t a, b ,\n\xC3\xA9tat\t\xC3\xA9tat\nnz\tx\n\xC3\xB1u\tgnu\no\t\n\xC2\x81x\tc1\n",
         "a b\t a, b ,\n\xC3\xA9tat\t\xC3\xA9tat\nnz\tx\n\xC3\xB1u\tgnu\no\t\n\xC2\x81x\tc1\n"},
        {"digraphs and ties keep input order", "llama\t1\nluz\t2\nchico\t3\nczar\t4\nluz\t5\n",
         "chico\t3\nczar\t4\nllama\t1\nluz\t2\nluz\t5\n",
         "czar\t4\nchico\t3\nluz\t2\nluz\t5\nllama\t1\n"},
    };
    for (const Case& c : kCases) {
        for (const auto& flags : kFlagSets) {
            const bool digraph = flags.size() >= 2 && flags.back() == "digraph";
            const std::string file = Build(c.tsv, flags);
            const Outcome dump = Lxdict({"dump", file});
            EXPECT_EQ(dump.status, 0) << c.what << " " << Joined(flags) << dump.err;
            EXPECT_EQ(dump.out, digraph ? c.digraph : c.simple) << c.what << " " << Joined(flags);
            const Outcome check = Lxdict({"check", file});
            EXPECT_EQ(check.status, 0) << c.what << " " << Joined(flags) << check.out;
            // The dump builds the same file again.
            const std::string again = Write("again.tsv", dump.out);
            std::vector<std::string> args = {"build"};
            args.insert(args.end(), flags.begin(), flags.end());
            args.insert(args.end(), {"-o", Path("again.dic"), again});
            ASSERT_EQ(Lxdict(args).status, 0) << c.what;
            EXPECT_EQ(Read(Path("again.dic")), Read(file)) << c.what << " " << Joined(flags);
        }
    }
}

// A build of more entries than one piece of the file it writes at a time, from two inputs,
// gives the bytes the in-memory encoder gives for the same entries, plain and coded.
TEST_F(CliTest, LargeBuildFromSeveralInputsMatchesTheEncoder) {
    std::vector<lxdict::Entry> entries;
    std::string first;
    std::string second;
    for (int n = 0; n < 60000; ++n) {
        char word[16];
        std::snprintf(word, sizeof word, "hitz%06d", n);
        const std::vector<std::string> items = {"itzulpen" + std::to_string(n % 977), "beste"};
        entries.push_back({word, items});
        (n % 2 == 0 ? first : second) +=
            std::string(word) + "\t" + items[0] + "," + items[1] + "\n";
    }
    const std::string one = Write("one.tsv", first);
    const std::string two = Write("two.tsv", second);
    for (const bool coded : {false, true}) {
        std::vector<std::string> args = {"build"};
        if (coded) {
            args.push_back("--coded");
        }
        args.insert(args.end(), {"-o", Path("large.dic"), two, one});
        const Outcome r = Lxdict(args);
        ASSERT_EQ(r.status, 0) << r.err;
        std::string expected;
        std::string error;
        ASSERT_TRUE(lxdict::EncodeDictionary(entries, coded, false, expected, error)) << error;
        ASSERT_GT(expected.size(), std::size_t{1} << 20);
        EXPECT_TRUE(Read(Path("large.dic")) == expected) << (coded ? "coded" : "plain");
    }
}

TEST_F(CliTest, WorkedExampleFileAndJson) {
    const std::string file = Build("aita\tfather\netxe\thouse,home\nur\twater\n", {});
    EXPECT_EQ(Read(file).size(), 113u);
    const Outcome dump = Lxdict({"dump", "--json", file});
    EXPECT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(dump.out,
              "{\"entry\": 0, \"headword\": \"aita\", \"translations\": [\"father\"]}\n"
              "{\"entry\": 1, \"headword\": \"etxe\", \"translations\": [\"house\", \"home\"]}\n"
              "{\"entry\": 2, \"headword\": \"ur\", \"translations\": [\"water\"]}\n");
    const Outcome info = Lxdict({"info", "--json", file});
    EXPECT_EQ(info.status, 0) << info.err;
    for (const char* key : {"\"coded\": false", "\"collation\": \"simple\"", "\"count\": 3",
                            "\"index_offset\": 64", "\"size\": 113"}) {
        EXPECT_NE(info.out.find(key), std::string::npos) << key << " in " << info.out;
    }
    const std::string coded = Build("ab\tba\n", {"--coded", "--collation", "digraph"}, "c.dic");
    const Outcome codedInfo = Lxdict({"info", "--json", coded});
    for (const char* key : {"\"coded\": true", "\"collation\": \"digraph\"", "\"count\": 1"}) {
        EXPECT_NE(codedInfo.out.find(key), std::string::npos) << key << " in " << codedInfo.out;
    }
}

TEST_F(CliTest, JsonEscapesControlCharacters) {
    const std::string file = Build(
        "a\"\\\x01"
        "b\tx\x7F\x1F"
        "y\n",
        {});
    const Outcome dump = Lxdict({"dump", "--json", file});
    EXPECT_EQ(dump.out,
              "{\"entry\": 0, \"headword\": \"a\\\"\\\\\\u0001b\", \"translations\": "
              "[\"x\\u007f\\u001fy\"]}\n");
}

TEST_F(CliTest, BuildRefusesNamingFileAndLine) {
    const std::string x79(79, 'x');
    const std::string x80(80, 'x');
    const std::string i80(80, 'i');
    std::string items101 = "w";
    for (int i = 1; i < 101; ++i) {
        items101 += ",w";
    }
    struct Case {
        const char* what;
        std::string tsv;
        std::vector<std::string> flags;
        std::string error;  // expected in standard error, after "FILE:"
    };
    const Case kCases[] = {
        {"character outside Windows-1252", "ok\tfine\n\xC4\x89u\tx\n", {}, ":2: headword"},
        {"malformed UTF-8", "ok\tfine\nb\t\xC3\n", {}, ":2: translation 1"},
        {"plain headword of 79", "ok\tx\n" + x79 + "\tx\n", {}, ":2: headword of 79"},
        {"coded headword of 80", x80 + "\tx\n", {"--coded"}, ":1: headword of 80"},
        {"translation of 80", "h\ta," + i80 + "\n", {}, ":1: translation 2 has 80"},
        {"101 translations", "h\t" + items101 + "\n", {}, ":1: 101 translations"},
        {"empty headword", "\n\tx\n", {}, ":2: empty headword"},
        {"no tab", "a\tb\nab\n", {}, ":2: no tab"},
        {"NUL in a translation", std::string("a\tb\0c\n", 6), {}, ":1: translation 1"},
    };
    for (const Case& c : kCases) {
        const std::string in = Write("bad.tsv", c.tsv);
        std::vector<std::string> args = {"build"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        args.insert(args.end(), {"-o", Path("bad.dic"), in});
        const Outcome r = Lxdict(args);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.err.find(in + c.error), std::string::npos) << c.what << ": " << r.err;
        EXPECT_FALSE(std::filesystem::exists(Path("bad.dic"))) << c.what;
    }
    // The limits themselves are accepted.
    Build("ok\tx\n" + std::string(78, 'x') + "\tx\n", {}, "p.dic");
    Build(x79 + "\tx\n", {"--coded"}, "c.dic");
    Build("h\t" + std::string(79, 'i') + "\n", {}, "i.dic");
}

TEST_F(CliTest, BuildNeverWritesOverItsInput) {
    const std::string tsv = "a\tb\n";
    const std::string in = Write("in.tsv", tsv);
    const Outcome r = Lxdict({"build", "-o", in, in});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("input"), std::string::npos) << r.err;
    EXPECT_EQ(Read(in), tsv);
    // Through another name for the same file.
    std::filesystem::create_symlink(in, Path("link.dic"));
    EXPECT_NE(Lxdict({"build", "-o", Path("link.dic"), in}).status, 0);
    EXPECT_EQ(Read(in), tsv);
}

TEST_F(CliTest, FailedBuildKeepsTheOldOutput) {
    const std::string file = Build("a\tb\n", {});
    const std::string before = Read(file);
    const std::string bad = Write("bad.tsv", "\tb\n");
    EXPECT_EQ(Lxdict({"build", "-o", file, bad}).status, 1);
    EXPECT_EQ(Read(file), before);
}

TEST_F(CliTest, WrongUsageExitsWith2) {
    const std::string file = Build("a\tb\n", {});
    const std::vector<std::vector<std::string>> kCases = {
        {},
        {"frobnicate"},
        {"build"},
        {"build", Path("x.tsv")},
        {"build", "-o", Path("x.dic")},
        {"build", "--collation", "spanish", "-o", Path("x.dic"), Path("x.tsv")},
        {"build", "--from", "csv", "-o", Path("x.dic"), Path("x.tsv")},
        {"build", "--invert", "-o", Path("x.dic"), Path("x.tsv")},
        {"build", "--generator", Path("g.bin"), "-o", Path("x.dic"), Path("x.tsv")},
        {"build", "--from", "apertium", "--postgenerator", Path("p.bin"), "-o", Path("x.dic"),
         Path("x.att")},
        {"info"},
        {"info", file, file},
        {"info", "--bogus", file},
        {"dump"},
        {"check"},
        {"check", "--json", file},
    };
    for (const auto& args : kCases) {
        const Outcome r = Lxdict(args);
        EXPECT_EQ(r.status, 2) << Joined(args);
        EXPECT_NE(r.err.find("Usage:"), std::string::npos) << Joined(args);
    }
    EXPECT_EQ(Lxdict({"help"}).status, 0);
}

TEST_F(CliTest, RefusedFilesForEverySubcommand) {
    const std::string good = Read(Build("a\tb\nc\td\n", {}));
    const std::string coded = Read(Build("a\tb\nc\td\n", {"--coded"}, "c.dic"));
    std::string badSignature = good;
    badSignature[3] = 'X';
    std::string noEntries = good;
    noEntries[60] = noEntries[61] = noEntries[62] = noEntries[63] = '\0';
    struct Case {
        const char* what;
        std::string bytes;  // empty: the file does not exist
        const char* reason;
    };
    const Case kCases[] = {
        {"missing", "", "not found"},
        {"short", good.substr(0, 40), "shorter than its header"},
        {"signature", badSignature, "wrong signature"},
        {"tree", coded.substr(0, 65), "unreadable code tree"},
        {"count", noEntries, "no entries"},
    };
    for (const Case& c : kCases) {
        const std::string file = c.bytes.empty() ? Path("absent.dic") : Write("bad.dic", c.bytes);
        for (const char* command : {"info", "dump", "check"}) {
            const Outcome r = Lxdict({command, file});
            EXPECT_EQ(r.status, 2) << command << " " << c.what;
            EXPECT_NE(r.err.find("Ez dut hiztegia aurkitu: "), std::string::npos)
                << command << " " << c.what << ": " << r.err;
            EXPECT_NE(r.err.find(c.reason), std::string::npos)
                << command << " " << c.what << ": " << r.err;
        }
    }
}

// A file written entry by entry, for problems that build never makes.
std::string Encoded(const std::vector<lxdict::Entry>& entries, bool coded) {
    std::string out;
    std::string error;
    EXPECT_TRUE(lxdict::EncodeDictionary(entries, coded, false, out, error)) << error;
    return out;
}

TEST_F(CliTest, CheckReportsProblems) {
    const std::vector<lxdict::Entry> sorted = {
        {"a", {"1"}}, {"b", {"2"}}, {"c", {"3"}}, {"d", {"4"}}};
    struct Case {
        const char* what;
        std::vector<lxdict::Entry> entries;
        bool coded;
        const char* problem;
    };
    const Case kCases[] = {
        {"two entries swapped",
         {{"a", {"1"}}, {"c", {"3"}}, {"b", {"2"}}, {"d", {"4"}}},
         false,
         "entries 1 and 2 are out of order"},
        {"two coded entries swapped",
         {{"a", {"1"}}, {"c", {"3"}}, {"b", {"2"}}, {"d", {"4"}}},
         true,
         "entries 1 and 2 are out of order"},
        {"long headword", {{std::string(79, 'h'), {"1"}}}, false, "entry 0: headword of 79"},
        {"long coded headword", {{std::string(80, 'h'), {"1"}}}, true, "entry 0: headword of 80"},
        {"long item", {{"h", {std::string(80, 'i')}}}, false, "translation 1 has 80"},
        {"too many items", {{"h", std::vector<std::string>(101, "w")}}, true, "101 translations"},
    };
    for (const Case& c : kCases) {
        const std::string file = Write("p.dic", Encoded(c.entries, c.coded));
        const Outcome r = Lxdict({"check", file});
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.out.find(c.problem), std::string::npos) << c.what << ": " << r.out;
    }
    // Offsets that lie.
    std::string bytes = Encoded(sorted, false);
    bytes[64 + 4 * 2] = '\x7F';
    bytes[64 + 4 * 2 + 3] = '\x7F';
    Outcome r = Lxdict({"check", Write("o.dic", bytes)});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("entry 2: offset"), std::string::npos) << r.out;
    bytes = Encoded(sorted, false);
    bytes[60] = 100;
    r = Lxdict({"check", Write("n.dic", bytes)});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("index table"), std::string::npos) << r.out;
    bytes = Encoded(sorted, false);
    bytes.pop_back();
    r = Lxdict({"check", Write("t.dic", bytes)});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("entry 3: the translations do not end"), std::string::npos) << r.out;
}

TEST_F(CliTest, DumpWarnsOfAnEntryItsTsvCannotHold) {
    // Only a file made by other means can hold a tab in a headword.
    const std::string file = Write("tab.dic", Encoded({{"a\tb", {"c"}}, {"d", {"e"}}}, false));
    const Outcome tsv = Lxdict({"dump", file});
    EXPECT_EQ(tsv.status, 1);
    EXPECT_NE(tsv.err.find("entry 0 holds a tab"), std::string::npos) << tsv.err;
    EXPECT_EQ(tsv.out, "a\tb\tc\nd\te\n");
    const Outcome json = Lxdict({"dump", "--json", file});
    EXPECT_EQ(json.status, 0) << json.err;
}

TEST_F(CliTest, DumpStopsWhereTheIndexTableEnds) {
    std::string bytes = Read(Build("a\tb\nc\td\n", {}));
    bytes[60] = '\xFF';
    bytes[61] = '\xFF';
    bytes[62] = '\xFF';
    bytes[63] = '\x7F';  // a count of 2147483647
    const Outcome r = Lxdict({"dump", Write("lying.dic", bytes)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("the index table holds"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.substr(0, 8), "a\tb\nc\td\n");
    EXPECT_LT(r.out.size(), 100u);
}

// A dict-server database of three definitions and its own information entry.
struct Dictd {
    std::string index;
    std::string data;
};

std::string Base64Number(unsigned long long v) {
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s;
    do {
        s.insert(s.begin(), kDigits[v % 64]);
        v /= 64;
    } while (v != 0);
    return s;
}

Dictd SampleDictd() {
    const std::vector<std::pair<std::string, std::string>> defs = {
        {"00databaseshort", "English-French test dictionary\n"},
        {"cat", "cat /kat/\n1. chat, matou\n2. chatte\n"},
        {"dog", "dog /dog/\nchien; chienne, chien\n"},
        {"hyphen",
         "hyphen\ntrait\xE2\x80\x90"
         "d'union, tiret\n"},  // U+2010 becomes '-'
        {"long", "long\n" + std::string(90, 'l') + ", court\n"},
        {"paris", "Paris /paris/\nParis\n"},  // the headword line repeats it in capitals
        {"isnt it", "isn't it /iznt it/\nn'est-ce pas\n"},  // and with punctuation
    };
    Dictd d;
    for (const auto& [word, text] : defs) {
        d.index +=
            word + "\t" + Base64Number(d.data.size()) + "\t" + Base64Number(text.size()) + "\n";
        d.data += text;
    }
    return d;
}

TEST_F(CliTest, BuildFromDictd) {
    const Dictd d = SampleDictd();
    const std::string expected =
        "cat\tchat,matou,chatte\ndog\tchien,chienne\nhyphen\ttrait-d'union,tiret\n"
        "isnt it\tn'est-ce pas\nlong\tcourt\nparis\tParis\n";
    struct Case {
        const char* what;
        bool compressed;
    };
    for (const Case& c : {Case{"plain .dict", false}, Case{".dict.dz", true}}) {
        const std::string stem = Path(c.compressed ? "z" : "p");
        Write(std::filesystem::path(stem).filename().string() + ".index", d.index);
        if (c.compressed) {
            gzFile gz = gzopen((stem + ".dict.dz").c_str(), "wb");
            gzwrite(gz, d.data.data(), static_cast<unsigned>(d.data.size()));
            gzclose(gz);
        } else {
            Write(std::filesystem::path(stem).filename().string() + ".dict", d.data);
        }
        const Outcome b =
            Lxdict({"build", "--from", "dictd", "-o", stem + ".dic", stem + ".index"});
        EXPECT_EQ(b.status, 0) << c.what << ": " << b.err;
        const Outcome dump = Lxdict({"dump", stem + ".dic"});
        EXPECT_EQ(dump.out, expected) << c.what;
        // Its own data file is an input too.
        const Outcome over =
            Lxdict({"build", "--from", "dictd", "-o", stem + (c.compressed ? ".dict.dz" : ".dict"),
                    stem + ".index"});
        EXPECT_NE(over.status, 0) << c.what;
    }
}

TEST_F(CliTest, BuildFromTheInstalledFreeDictDatabase) {
    const std::string index = "/usr/share/dictd/freedict-eng-fra.index";
    if (!std::filesystem::exists(index)) {
        GTEST_SKIP() << "dict-freedict-eng-fra is not installed";
    }
    for (const auto& flags : kFlagSets) {
        std::vector<std::string> args = {"build", "--from", "dictd"};
        args.insert(args.end(), flags.begin(), flags.end());
        args.insert(args.end(), {"-o", Path("fr.dic"), index});
        const Outcome b = Lxdict(args);
        ASSERT_EQ(b.status, 0) << Joined(flags) << b.err;
        EXPECT_EQ(Lxdict({"check", Path("fr.dic")}).status, 0) << Joined(flags);
        const std::string dump = Lxdict({"dump", Path("fr.dic")}).out;
        EXPECT_NE(dump.find("\nhouse\tmaison\n"), std::string::npos) << Joined(flags);
        EXPECT_EQ(dump.find("00database"), std::string::npos) << Joined(flags);
        EXPECT_EQ(dump.find(" /"), std::string::npos) << "no pronunciation line kept";
    }
}

TEST_F(CliTest, BuildFromApertiumBothWays) {
    const std::string att = std::string(LXDICT_TEST_DATA) + "/apertium-sample.att";
    struct Case {
        std::vector<std::string> flags;
        const char* line;  // one line the dump holds
    };
    const Case kCases[] = {
        {{}, "etxe\thouse,home\n"},
        {{"--invert"}, "home\tetxe,etxebizitza\n"},
        {{"--coded", "--collation", "digraph"}, "etxe\thouse,home\n"},
    };
    for (const Case& c : kCases) {
        std::vector<std::string> args = {"build", "--from", "apertium"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        args.insert(args.end(), {"-o", Path("ap.dic"), att});
        const Outcome b = Lxdict(args);
        ASSERT_EQ(b.status, 0) << Joined(c.flags) << b.err;
        EXPECT_NE(Lxdict({"dump", Path("ap.dic")}).out.find(c.line), std::string::npos)
            << Joined(c.flags);
        EXPECT_EQ(Lxdict({"check", Path("ap.dic")}).status, 0) << Joined(c.flags);
    }
}

// A generator that cannot be loaded is named; the build goes on with plain lemmas and counts
// every form it could not spell.
TEST_F(CliTest, BuildFromApertiumWithAMissingGenerator) {
    const std::string att = std::string(LXDICT_TEST_DATA) + "/apertium-sample.att";
    const Outcome b = Lxdict({"build", "--from", "apertium", "--generator", Path("none.bin"), "-o",
                              Path("ap.dic"), att});
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_NE(b.err.find(Path("none.bin") + ": cannot load the generator"), std::string::npos)
        << b.err;
    EXPECT_NE(b.err.find("forms the generator refused kept as plain lemmas"), std::string::npos)
        << b.err;
    EXPECT_NE(Lxdict({"dump", Path("ap.dic")}).out.find("etxe\thouse,home\n"), std::string::npos);
}

TEST_F(CliTest, CheckOnTheSampleKinds) {
    for (const auto& flags : kFlagSets) {
        std::string tsv;
        for (int i = 0; i < 300; ++i) {
            tsv += "hitz" + std::to_string(1000 + i) + "\tt" + std::to_string(i) + ",u\n";
        }
        const std::string file = Build(tsv, flags);
        const Outcome r = Lxdict({"check", file});
        EXPECT_EQ(r.status, 0) << Joined(flags) << r.out;
        EXPECT_NE(r.out.find("sound, 300 entries"), std::string::npos) << r.out;
    }
}

}  // namespace
