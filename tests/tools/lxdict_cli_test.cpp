// lxdict from the outside: the program run with argument vectors, its output and exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>
#include <memory>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/dictionaries.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tools/lxdict/cli.h"
#include "tools/lxdict/dictfile.h"

namespace {

using Outcome = lxtest::ProgramRun;

// Fixture for the tests that run the program. GoogleTest makes a new object for each test, so each
// gets its own scratch folder, and names such as "out.dic" or "bad.tsv" can be reused across tests
// without clashing. Within one test a repeated name is overwritten.
class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch_ = std::make_unique<lxtest::TempDir>("lexaro-lxdict");
        dir_ = scratch_->path();
    }
    void TearDown() override {
        // The error_code overload reports a failed removal through ec instead of throwing, so
        // trouble with clean-up does not turn a passing test into a failing one.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Plain joining, with no check of the name: "a/b.dic" gives a path in a subfolder, which the
    // caller must have created before writing there.
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    // Binary mode keeps CR, LF and NUL bytes exactly as given, and trunc drops whatever an earlier
    // case left under the same name. The path comes back so that a call can stand directly in an
    // argument list.
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return Path(name);
    }

    // A file that cannot be opened reads as an empty string, with no error. Two absent files would
    // therefore compare equal, so check the program's exit status before comparing contents.
    std::string Read(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Runs lxdict with these arguments (no shell involved).
    Outcome Lxdict(const std::vector<std::string>& args, const std::string& input = "") const {
        // The program's path goes first because it becomes argv[0]; the caller's arguments follow
        // one by one, so spaces, commas and control characters in them reach the program without
        // any quoting.
        std::vector<std::string> all = {LXDICT_PATH};
        all.insert(all.end(), args.begin(), args.end());
        return lxtest::RunProgram(all, dir_, input);
    }

    // Builds from TSV text; returns the output path.
    std::string Build(const std::string& tsv, std::vector<std::string> flags,
                      const std::string& name = "out.dic") {
        // The source is named after the output, "out.dic.tsv" for "out.dic", so builds with
        // different names in one test keep separate sources.
        const std::string in = Write(name + ".tsv", tsv);
        std::vector<std::string> args = {"build"};
        args.insert(args.end(), flags.begin(), flags.end());
        args.insert(args.end(), {"-o", Path(name), in});
        const Outcome r = Lxdict(args);
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
        // so need a void function. After a failed build the path is still returned, and the caller
        // goes on with it.
        EXPECT_EQ(r.status, 0) << r.err;
        return Path(name);
    }

    // Owns the folder; dir_ is a copy of its path. It is a pointer because the folder is made in
    // SetUp, not when the fixture is constructed.
    std::unique_ptr<lxtest::TempDir> scratch_;
    std::string dir_;
};

// The four combinations of coding and collation that build offers. A digraph set must end with the
// word "digraph": BuildThenDumpGivesTheInputInCollationOrder looks at the last element to choose
// the dump it expects.
const std::vector<std::vector<std::string>> kFlagSets = {
    {}, {"--coded"}, {"--collation", "digraph"}, {"--coded", "--collation", "digraph"}};

// For trace and failure messages, where the trailing space does no harm; the result is not meant
// to be split back into arguments.
std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& a : v) {
        s += a + " ";
    }
    return s;
}

// A file written entry by entry, for problems that build never makes.
std::string Encoded(const std::vector<lxdict::Entry>& entries, bool coded) {
    // Entries must be written in the order given, since CheckReportsProblems passes swapped ones
    // and expects them to stay swapped. The limits on length and count are not enforced here
    // either, which is how headwords and items that build refuses get into a file.
    std::string out;
    std::string error;
    EXPECT_TRUE(lxtest::EncodeDictionary(entries, coded, false, out, error)) << error;
    return out;
}

// Round trip for each flag set: build from TSV, dump, compare with the expected order, check, then
// build again from the dump and compare the two files byte for byte.
TEST_F(CliTest, BuildThenDumpGivesTheInputInCollationOrder) {
    struct Case {
        const char* what;
        std::string tsv;
        std::string simple;   // dump of a simple-collation file
        std::string digraph;  // dump of a digraph-collation file
    };
    // In the last case simple order goes letter by letter, so "chico" comes before "czar" and
    // "llama" before "luz". Digraph order treats "ch" and "ll" as letters after "c" and "l", which
    // turns both pairs round. The two "luz" lines keep input order, 2 before 5, so the sort has to
    // be stable. In the accents case n-tilde sorts between "nz" and "o", and the CR before a line
    // feed is dropped.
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
        SCOPED_TRACE(c.what);
        for (const auto& flags : kFlagSets) {
            SCOPED_TRACE(Joined(flags));
            // The size test comes first because back() on the empty flag set would be undefined.
            // {"--coded"} has one element and falls out there too, leaving the two sets that name
            // a collation.
            const bool digraph = flags.size() >= 2 && flags.back() == "digraph";
            const std::string file = Build(c.tsv, flags);
            const Outcome dump = Lxdict({"dump", file});
            // A failure here does not stop the loop: the remaining flag sets still run, and the
            // traces above say which case and which flags went wrong.
            EXPECT_EQ(dump.status, 0) << dump.err;
            EXPECT_EQ(dump.out, digraph ? c.digraph : c.simple);
            const Outcome check = Lxdict({"check", file});
            EXPECT_EQ(check.status, 0) << check.out;
            // The dump builds the same file again.
            const std::string again = Write("again.tsv", dump.out);
            std::vector<std::string> args = {"build"};
            args.insert(args.end(), flags.begin(), flags.end());
            args.insert(args.end(), {"-o", Path("again.dic"), again});
            // Fatal, because "again.dic" is reused in each round: after a failed build the
            // comparison below would read the file of an earlier flag set.
            ASSERT_EQ(Lxdict(args).status, 0);
            EXPECT_EQ(Read(Path("again.dic")), Read(file));
        }
    }
}

// A build of more entries than one piece of the file it writes at a time, from two inputs,
// gives the bytes the in-memory encoder gives for the same entries, plain and coded.
TEST_F(CliTest, LargeBuildFromSeveralInputsMatchesTheEncoder) {
    std::vector<lxdict::Entry> entries;
    std::string first;
    std::string second;
    // The number is padded to six digits, "hitz000000" to "hitz059999", so counting order is also
    // collation order. The entries can then go to the encoder as they stand, while build has to
    // reach that order by sorting. Ten letters and the final NUL fit the 16-byte buffer.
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
        // The file with the odd numbers is named first, so joining the inputs in command-line
        // order would give the wrong sequence; the build matches only if it sorts across both.
        args.insert(args.end(), {"-o", Path("large.dic"), two, one});
        const Outcome r = Lxdict(args);
        ASSERT_EQ(r.status, 0) << r.err;
        std::string expected;
        std::string error;
        ASSERT_TRUE(lxtest::EncodeDictionary(entries, coded, false, expected, error)) << error;
        // Guards the test's own premise: if the entries were made smaller, the file might no
        // longer exceed one piece and the test would pass without proving anything. A plain entry
        // here takes about 32 bytes with its index slot, so 60000 of them come to nearly 2 MB
        // against the 1 MiB asked for.
        ASSERT_GT(expected.size(), std::size_t{1} << 20);
        // Compared inside EXPECT_TRUE so that a mismatch reports just "coded" or "plain";
        // EXPECT_EQ would try to print both strings, each over a megabyte.
        EXPECT_TRUE(Read(Path("large.dic")) == expected) << (coded ? "coded" : "plain");
    }
}

// Pins the file's exact size and the exact JSON lines of dump, while info's JSON is searched for
// single keys, so further keys can be added to info without breaking the test.
TEST_F(CliTest, WorkedExampleFileAndJson) {
    const std::string file = Build("aita\tfather\netxe\thouse,home\nur\twater\n", {});
    // The sum is 64 bytes of header, three index slots of 4 bytes (12), 30 letters in seven
    // strings, and one more byte for each string (7): 64 + 12 + 30 + 7 = 113.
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

// The headword is a quote, a backslash, the byte 01 and the letter b. Its literal is split before
// the b because b is a hex digit, and "\x01b" would be read as one escape.
TEST_F(CliTest, JsonEscapesControlCharacters) {
    // build refuses control characters: only a file made by other means holds them.
    const std::string file = Write("ctl.dic", Encoded({{"a\"\\\x01"
                                                        "b",
                                                        {"x\x7F\x1F"
                                                         "y"}}},
                                                      false));
    const Outcome dump = Lxdict({"dump", "--json", file});
    EXPECT_EQ(dump.out,
              "{\"entry\": 0, \"headword\": \"a\\\"\\\\\\u0001b\", \"translations\": "
              "[\"x\\u007f\\u001fy\"]}\n");
}

// Every JSON string is UTF-8: each byte that is no part of a character becomes U+FFFD, and the
// characters around it are kept and escaped as usual.
TEST(JsonString, ReplacesWhatIsNotUtf8) {
    struct Case {
        const char* what;
        std::string in;
        std::string out;
    };
    // U+FFFD, the replacement character, written as its three UTF-8 bytes.
    const std::string kBad = "\xEF\xBF\xBD";
    // Replacement goes by byte, not by sequence: the two bytes of the overlong slash give two
    // marks and the three of the surrogate give three. The expected strings include the enclosing
    // quotes, since JsonString returns a complete JSON string.
    const Case kCases[] = {
        {"plain UTF-8 kept", "ni\xC3\xB1o \xE6\x97\xA5", "\"ni\xC3\xB1o \xE6\x97\xA5\""},
        {"a Latin-1 byte", "ni\xF1o", "\"ni" + kBad + "o\""},
        {"a lead byte cut off at the end", "a\xC3", "\"a" + kBad + "\""},
        {"a stray continuation byte", "\x80z", "\"" + kBad + "z\""},
        {"an overlong slash, byte by byte", "\xC0\xAF", "\"" + kBad + kBad + "\""},
        {"a surrogate", "\xED\xA0\x80", "\"" + kBad + kBad + kBad + "\""},
        {"escapes on both sides", "\"\xFF\n", "\"\\\"" + kBad + "\\n\""},
        {"a control character after a bad byte", "\xFF\x01", "\"" + kBad + "\\u0001\""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lxdict::JsonString(c.in), c.out);
    }
}

// Covers the limits from both sides. The longest headword is 78 bytes in a plain file and 79 in a
// coded one; a translation may have 79 bytes, and an entry 100 translations. One more of any of
// these is refused, with the file and line in the message.
TEST_F(CliTest, BuildRefusesNamingFileAndLine) {
    const std::string x79(79, 'x');
    const std::string x80(80, 'x');
    const std::string i80(80, 'i');
    // Starts with one item and the loop appends 100 more, which gives 101, one over the limit.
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
    // The expected texts stop early on purpose, for example at "headword of 79", so the rest of a
    // message can be reworded. The NUL case gives its length, 6, because a string made from the
    // bare literal would end at the NUL.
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
        SCOPED_TRACE(c.what);
        const std::string in = Write("bad.tsv", c.tsv);
        std::vector<std::string> args = {"build"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        args.insert(args.end(), {"-o", Path("bad.dic"), in});
        const Outcome r = Lxdict(args);
        EXPECT_EQ(r.status, 1);
        // The path and the error are searched for as one string, so the line number must directly
        // follow the file's name, as in "bad.tsv:2: no tab".
        EXPECT_NE(r.err.find(in + c.error), std::string::npos) << r.err;
        // A refused build must leave no output at all. No case here should create "bad.dic", so
        // one left by a wrongly accepted case would fail the cases after it as well.
        EXPECT_FALSE(std::filesystem::exists(Path("bad.dic")));
    }
    // The limits themselves are accepted.
    Build("ok\tx\n" + std::string(78, 'x') + "\tx\n", {}, "p.dic");
    // The same 79-letter headword that the plain build refuses above: coding moves the limit by
    // one.
    Build(x79 + "\tx\n", {"--coded"}, "c.dic");
    Build("h\t" + std::string(79, 'i') + "\n", {}, "i.dic");
}

// Refusal alone is not enough: the source is read back after each attempt, because a build that
// opened its output first would have emptied the file before noticing.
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
    // An empty headword, which build refuses. The old dictionary must survive byte for byte, so
    // the output may be replaced only once the sources have been accepted.
    const std::string bad = Write("bad.tsv", "\tb\n");
    EXPECT_EQ(Lxdict({"build", "-o", file, bad}).status, 1);
    EXPECT_EQ(Read(file), before);
}

// A usage error as GNU tools give it: one line naming the command and the problem, then where
// the help is.
std::string UsageError(const std::string& command, const std::string& problem) {
    // An empty command stands for errors found before any command is known. UsageError("info", "no
    // FILE given") gives "lxdict info: no FILE given" and then "Try 'lxdict info --help' for more
    // information."; with "" both lines say just "lxdict".
    const std::string who = command.empty() ? "lxdict" : "lxdict " + command;
    return who + ": " + problem + "\nTry '" + who + " --help' for more information.\n";
}

// Command lines and what they give: the exit status, standard output (a part of it; empty:
// nothing), standard error (all of it). "FILE" stands for a small dictionary, "OUT" for a
// file build may write, "TSV" for a source.
TEST_F(CliTest, CommandLines) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
        std::string notOut = "";  // must not be in standard output
    };
    // Names such as "D.index", "G" and "ATT" stand for no real file. They appear in command lines
    // that must end with a usage error, so the options have to be judged before any input is
    // opened. "--js" is accepted because a single option starts that way, while "--l" could mean
    // --language or --list and is refused.
    const Case kCases[] = {
        // Commands.
        {"no command", {}, 2, "", UsageError("", "no command given")},
        {"an unknown command",
         {"frobnicate"},
         2,
         "",
         UsageError("", "unknown command \"frobnicate\"")},
        {"an unknown command's help",
         {"frobnicate", "--help"},
         2,
         "",
         UsageError("", "unknown command \"frobnicate\"")},
        {"help of an unknown command",
         {"help", "frobnicate"},
         2,
         "",
         UsageError("", "unknown command \"frobnicate\"")},
        {"help of two commands",
         {"help", "info", "dump"},
         2,
         "",
         UsageError("help", "help takes at most one COMMAND")},

        // Help, for every command, long and short, wherever it stands.
        {"--help", {"--help"}, 0, "  lxdict check FILE\n", ""},
        {"-h", {"-h"}, 0, "  lxdict check FILE\n", ""},
        {"help", {"help"}, 0, "  lxdict build [--coded]", ""},
        {"help help", {"help", "help"}, 0, "  lxdict check FILE", ""},
        {"help --version", {"help", "--version"}, 0, "  lxdict --version", "", "lxdict build"},
        {"build --help", {"build", "--help"}, 0, "  lxdict build [--coded]", "", "lxdict info"},
        {"build -h after options",
         {"build", "-o", "OUT", "-h"},
         0,
         "--strict",
         "",
         "lookup  the main"},
        {"info -h", {"info", "-h"}, 0, "  lxdict info [--json] FILE\n", "", "build   writes"},
        {"dump --help", {"dump", "--help"}, 0, "  lxdict dump [--json] FILE\n", "", "lxdict info"},
        {"check -h", {"check", "-h"}, 0, "check   signature", "", "  lxdict dump"},
        {"lookup -h", {"lookup", "-h"}, 0, "lookup  the main dialog", "", "  lxdict build"},
        {"find -h", {"find", "-h"}, 0, "  lxdict find [--config=FILE]", "", "  lxdict build"},
        {"help find", {"help", "find"}, 0, "--match prefix", "", "  lxdict build"},
        {"--help of a command says how options are written",
         {"info", "--help"},
         0,
         "--name=VALUE",
         ""},

        // Values: --name=value, --name value, short ones attached, options after operands.
        {"--json after the file", {"info", "FILE", "--json"}, 0, "\"count\": 2", ""},
        {"-- ends the options", {"info", "--", "FILE"}, 0, "entries:      2", ""},
        {"an abbreviation", {"info", "--js", "FILE"}, 0, "\"count\": 2", ""},
        {"--then=", {"lookup", "--then=down", "FILE", "a"}, 0, ">        1  c\n", ""},
        {"--then after the word",
         {"lookup", "FILE", "a", "--then", "down"},
         0,
         ">        1  c\n",
         ""},
        {"-oFILE and --collation=", {"build", "--collation=digraph", "-oOUT", "TSV"}, 0, "", ""},
        {"--output=", {"build", "--coded", "--output=OUT", "TSV"}, 0, "", ""},
        {"--from=", {"build", "--from=tsv", "-o", "OUT", "--", "TSV"}, 0, "", ""},

        // Wrong usage: one line, then where the help is.
        {"build without output",
         {"build", "TSV"},
         2,
         "",
         UsageError("build", "-o OUT and at least one INPUT are needed")},
        {"build, -o without its value",
         {"build", "TSV", "-o"},
         2,
         "",
         UsageError("build", "option -o needs a value")},
        {"build, a collation it lacks",
         {"build", "--collation=spanish", "-o", "OUT", "TSV"},
         2,
         "",
         UsageError("build", "--collation takes simple or digraph")},
        {"build, a format it lacks",
         {"build", "--from", "csv", "-o", "OUT", "TSV"},
         2,
         "",
         UsageError("build", "--from takes tsv, dictd, stardict or apertium")},
        {"build, --invert without apertium",
         {"build", "--invert", "-o", "OUT", "TSV"},
         2,
         "",
         UsageError("build", "--invert goes with --from apertium")},
        {"build, --generator with dictd",
         {"build", "--from", "dictd", "--generator", "G", "-o", "OUT", "D.index"},
         2,
         "",
         UsageError("build", "--generator goes with --from apertium")},
        {"build, --part-of-speech without apertium",
         {"build", "--part-of-speech", "n", "-o", "OUT", "TSV"},
         2,
         "",
         UsageError("build", "--part-of-speech goes with --from apertium")},
        {"build, --part-of-speech with an empty tag",
         {"build", "--from", "apertium", "--part-of-speech", "n,,vblex", "-o", "OUT", "ATT"},
         2,
         "",
         UsageError("build", "--part-of-speech takes tags separated by commas (n,vblex)")},
        {"build, a value for a flag",
         {"build", "--coded=yes", "-o", "OUT", "TSV"},
         2,
         "",
         UsageError("build", "option --coded takes no value")},
        {"info without a file", {"info"}, 2, "", UsageError("info", "no FILE given")},
        {"info with two files",
         {"info", "FILE", "FILE"},
         2,
         "",
         UsageError("info", "one FILE at a time (2 given)")},
        {"info, an unknown option",
         {"info", "--bogus", "FILE"},
         2,
         "",
         UsageError("info", "unknown option --bogus")},
        {"info, an unknown short option",
         {"info", "-x", "FILE"},
         2,
         "",
         UsageError("info", "unknown option -x")},
        {"dump without a file", {"dump"}, 2, "", UsageError("dump", "no FILE given")},
        {"check takes no --json",
         {"check", "--json", "FILE"},
         2,
         "",
         UsageError("check", "unknown option --json")},
        {"lookup without a word",
         {"lookup", "FILE"},
         2,
         "",
         UsageError("lookup", "a FILE and a WORD are needed (- for standard input)")},
        {"lookup, an unknown action",
         {"lookup", "--then=jump", "FILE", "a"},
         2,
         "",
         UsageError("lookup", "unknown action 'jump' (up, down, pgup, pgdn, sbup, sbdown)")},
        {"lookup, an empty analyser",
         {"lookup", "--analyser=", "FILE", "a"},
         2,
         "",
         UsageError("lookup",
                    "--analyser needs an analysis file (lxdict compile-analyser makes one)")},
        {"lookup, a word like an option",
         {"lookup", "FILE", "-ko"},
         2,
         "",
         UsageError("lookup", "unknown option -k")},
        {"find, --config without its value",
         {"find", "--config"},
         2,
         "",
         UsageError("find", "option --config needs a value")},
        {"find, a strategy it lacks",
         {"find", "--match=near", "x"},
         2,
         "",
         UsageError("find", "--match takes exact, prefix or fuzzy")},
        {"find, --max 0",
         {"find", "--max=0", "x"},
         2,
         "",
         UsageError("find", "--max takes a number of headwords from 1 to 100000")},
        {"find, --max not a number",
         {"find", "--max", "many", "x"},
         2,
         "",
         UsageError("find", "--max takes a number of headwords from 1 to 100000")},
        {"find, an ambiguous abbreviation",
         {"find", "--l", "x"},
         2,
         "",
         UsageError("find", "option --l is ambiguous (--language, --list)")},
    };
    // The cases rely on exactly these two entries: info must count 2, and moving down from "a"
    // must land on entry 1, "c".
    const std::string file = Build("a\tb\nc\td\n", {});
    const std::string tsv = Write("in.tsv", "x\ty\n");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args;
        // A copy, because the placeholders in it are replaced below while the case table stays
        // const.
        for (std::string a : c.args) {
            // The first pair spells out its type because the list's element type cannot be deduced
            // from the bare braces of the other two.
            for (const auto& [name, path] : {std::pair<std::string, std::string>{"FILE", file},
                                             {"OUT", Path("new.dic")},
                                             {"TSV", tsv}}) {
                // Looks for the placeholder anywhere in the argument, not just as the whole of it,
                // so "-oOUT" becomes "-o" followed by the path and "--output=OUT" works too. A new
                // case must not use the capitals FILE, OUT or TSV for anything else, or they will
                // be replaced as well.
                if (const std::size_t at = a.find(name); at != std::string::npos) {
                    a.replace(at, name.size(), path);
                }
            }
            args.push_back(a);
        }
        const Outcome r = Lxdict(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        // An empty expectation is a strict one: searching for "" would succeed in any output, so
        // this case has to be compared as a whole.
        if (c.out.empty()) {
            EXPECT_EQ(r.out, "");
        } else {
            EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        }
        if (!c.notOut.empty()) {
            EXPECT_EQ(r.out.find(c.notOut), std::string::npos) << r.out;
        }
        // Compared in full, so a command that succeeds must also leave standard error empty.
        EXPECT_EQ(r.err, c.err);
    }
    const Outcome version = Lxdict({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("lxdict (Lexaro) ") + LXDICT_VERSION + "\n");
}

// Output that cannot be written (a full disk) is a failure with a message, for every command
// that writes, help and version included; nothing else is said.
TEST_F(CliTest, AFailedWriteOfTheOutputIsAnError) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string input;
    };
    const Case kCases[] = {
        {"--help", {"--help"}, ""},
        {"--version", {"--version"}, ""},
        {"a command's help", {"find", "-h"}, ""},
        {"info", {"info", "FILE"}, ""},
        {"info --json", {"info", "--json", "FILE"}, ""},
        {"check", {"check", "FILE"}, ""},
        {"dump", {"dump", "FILE"}, ""},
        {"dump --json", {"dump", "--json", "FILE"}, ""},
        {"lookup", {"lookup", "FILE", "a"}, ""},
        {"lookup of standard input", {"lookup", "FILE", "-"}, "a\nc\n"},
        {"lookup --json of standard input", {"lookup", "--json", "FILE", "-"}, "a\nc\n"},
    };
    const std::string file = Build("a\tb\nc\td\n", {});
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {LXDICT_PATH};
        // Here the placeholder must be the whole argument, unlike in CommandLines; none of these
        // cases attaches the file's name to an option.
        for (const std::string& a : c.args) {
            args.push_back(a == "FILE" ? file : a);
        }
        // Writing to /dev/full fails with "no space left on device", which stands in for a full
        // disk. Output is usually buffered, so the failure may show only when the program flushes
        // at its end, and the exit status has to reflect that as well.
        const Outcome r = lxtest::RunProgramWritingTo(args, dir_, c.input, "/dev/full");
        EXPECT_EQ(r.status, 1);
        // With the reason where the last write tells it (an earlier one may have failed).
        EXPECT_EQ(r.err.rfind("lxdict: cannot write the output", 0), 0u) << r.err;
        // The first line feed must be the last character: exactly one line. For an empty text both
        // sides would be npos and agree, so it is the check before this one that demands a
        // message.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

// These files are refused on opening, before any entry is read, and that gives status 2. Damage
// found later, while reading entries, gives status 1, as the tests further down show.
TEST_F(CliTest, RefusedFilesForEverySubcommand) {
    const std::string good = Read(Build("a\tb\nc\td\n", {}));
    const std::string coded = Read(Build("a\tb\nc\td\n", {"--coded"}, "c.dic"));
    std::string badSignature = good;
    badSignature[3] = 'X';
    std::string noEntries = good;
    // The entry count is the 4-byte number at offsets 60 to 63, the end of the 64-byte header.
    noEntries[60] = noEntries[61] = noEntries[62] = noEntries[63] = '\0';
    struct Case {
        const char* what;
        std::string bytes;  // empty: the file does not exist
        const char* reason;
    };
    // The cuts are chosen against the header's 64 bytes: 40 bytes do not even hold the header,
    // while 65 hold it and a single byte more, too little for the code tree of a coded file.
    const Case kCases[] = {
        {"missing", "", "not found"},
        {"short", good.substr(0, 40), "shorter than its header"},
        {"signature", badSignature, "wrong signature"},
        {"tree", coded.substr(0, 65), "unreadable code tree"},
        {"count", noEntries, "no entries"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // With no bytes given, nothing is written and the path names a file that does not exist.
        const std::string file = c.bytes.empty() ? Path("absent.dic") : Write("bad.dic", c.bytes);
        for (const char* command : {"info", "dump", "check"}) {
            SCOPED_TRACE(command);
            const Outcome r = Lxdict({command, file});
            EXPECT_EQ(r.status, 2);
            EXPECT_NE(r.err.find("Ez dut hiztegia aurkitu: "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        }
    }
}

// What check finds is its result, so it is looked for on standard output, and the status is 1.
// Entries are numbered from 0 and translations from 1, as the expected texts show.
TEST_F(CliTest, CheckReportsProblems) {
    const std::vector<lxdict::Entry> sorted = {
        {"a", {"1"}}, {"b", {"2"}}, {"c", {"3"}}, {"d", {"4"}}};
    struct Case {
        const char* what;
        std::vector<lxdict::Entry> entries;
        bool coded;
        const char* problem;
    };
    // The lengths and the count are each one past what build accepts: 79 for a plain headword, 80
    // for a coded one, 80 for an item and 101 items.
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
        SCOPED_TRACE(c.what);
        const std::string file = Write("p.dic", Encoded(c.entries, c.coded));
        const Outcome r = Lxdict({"check", file});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find(c.problem), std::string::npos) << r.out;
    }
    // Offsets that lie.
    std::string bytes = Encoded(sorted, false);
    // The index starts at 64 with 4 bytes per entry, so entry 2 has the slot at 72 to 75. The
    // lowest byte comes first; 7F in the highest one makes the offset more than two thousand
    // million, far past the end of this small file.
    bytes[64 + 4 * 2] = '\x7F';
    bytes[64 + 4 * 2 + 3] = '\x7F';
    Outcome r = Lxdict({"check", Write("o.dic", bytes)});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("entry 2: offset"), std::string::npos) << r.out;
    bytes = Encoded(sorted, false);
    // A count of 100 needs an index of 400 bytes, up to offset 464. The file has 96: 64 of header,
    // four slots of 4 bytes, and 4 bytes of text for each of the four entries.
    bytes[60] = 100;
    r = Lxdict({"check", Write("n.dic", bytes)});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("index table"), std::string::npos) << r.out;
    bytes = Encoded(sorted, false);
    // The last byte is the one that ends the last translation. Without it entry 3 runs into the
    // end of the file, while the entries before it are unaffected.
    bytes.pop_back();
    r = Lxdict({"check", Write("t.dic", bytes)});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("entry 3: the translations do not end"), std::string::npos) << r.out;
}

// TSV has no way to mark a tab inside a headword: "a\tb" with the translation "c" comes out as
// "a\tb\tc", which build would read as the headword "a". So the dump is written in full but ends
// with status 1 and names the entry. JSON can escape the tab, and there the same file gives status
// 0.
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
    // Two entries make a file of 80 bytes: 64 of header, 8 of index and 8 of text.
    std::string bytes = Read(Build("a\tb\nc\td\n", {}));
    bytes[60] = '\xFF';
    bytes[61] = '\xFF';
    bytes[62] = '\xFF';
    bytes[63] = '\x7F';  // a count of 2147483647
    const Outcome r = Lxdict({"dump", Write("lying.dic", bytes)});
    EXPECT_EQ(r.status, 1) << "the file says it holds more than it does: " << r.err;
    EXPECT_NE(r.err.find("the index table holds"), std::string::npos) << r.err;
    // Both real entries must come out first and unharmed; they take exactly 8 characters.
    EXPECT_EQ(r.out.substr(0, 8), "a\tb\nc\td\n");
    // Dump must stop at the end of the file, not at the count. At most four 4-byte slots fit in
    // the 16 bytes after the header, so little can follow the two real lines, whereas trusting the
    // count would print over two thousand million.
    EXPECT_LT(r.out.size(), 100u);
}

TEST_F(CliTest, AFileCutShortIsReportedByEveryCommandThatReadsIt) {
    // What the program's reader meets past the end reads as empty text: a dump fed back to
    // build would lose those entries without a word.
    std::vector<lxdict::Entry> entries;
    // Starting at 1000 keeps every number at four digits, so the entries are in order as they are
    // made. The last headword is "hitz1299".
    for (int i = 0; i < 300; ++i) {
        entries.push_back({"hitz" + std::to_string(1000 + i), {"word", "another word"}});
    }
    for (const bool coded : {false, true}) {
        const std::string whole = Encoded(entries, coded);
        const std::string sound = Write(coded ? "sound.cod" : "sound.pla", whole);
        struct Case {
            const char* what;
            std::size_t keep;  // bytes kept of the whole file
        };
        // A plain file here is 64 + 1200 + 300 * 27 = 9364 bytes. Half of it plus 1000 is 5682,
        // well past the end of the index at 1264, so the index stays whole and only entry text is
        // lost. Cutting one byte damages nothing but the last entry.
        const Case kCases[] = {
            {"cut in the entries' middle", whole.size() / 2 + 1000},
            {"only the last byte cut", whole.size() - 1},
        };
        for (const Case& c : kCases) {
            const std::string cut = Write("cut.dic", whole.substr(0, c.keep));
            // The look-up asks for the last headword because its text lies at the end, where both
            // cuts reach it; an early entry could be found without touching the lost part.
            for (const std::vector<std::string>& args : {std::vector<std::string>{"dump", cut},
                                                         {"dump", "--json", cut},
                                                         {"info", cut},
                                                         {"lookup", cut, "hitz1299"}}) {
                SCOPED_TRACE(std::string(c.what) + (coded ? ", coded: " : ", plain: ") +
                             Joined(args));
                const Outcome r = Lxdict(args);
                EXPECT_EQ(r.status, 1) << r.err;
                EXPECT_NE(r.err.find("cut short"), std::string::npos) << r.err;
            }
        }
        // Cut inside the index table: whatever the look-up, its search reads index slots
        // beyond the end.
        for (const auto& [keep, args] :
             {std::pair<std::size_t, std::vector<std::string>>{100, {"info", "CUT"}},
              {100, {"dump", "CUT"}},
              {100, {"lookup", "CUT", "hitz1000"}}}) {
            // A copy, since the pair in the list is const. "CUT" is replaced as a whole argument,
            // by the path of a file holding only the first 100 bytes; in the plain form that
            // leaves room for 9 of the 300 index slots.
            std::vector<std::string> line = args;
            std::replace(line.begin(), line.end(), std::string("CUT"),
                         Write("cut.dic", whole.substr(0, keep)));
            SCOPED_TRACE(std::to_string(keep) + (coded ? " bytes, coded: " : " bytes, plain: ") +
                         Joined(line));
            const Outcome r = Lxdict(line);
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_NE(r.err.find("past the end of the file"), std::string::npos) << r.err;
        }
        // The counterpart: the uncut file must pass the same commands with status 0 and an empty
        // standard error, so the messages above come from the cut and not from these entries.
        for (const std::vector<std::string>& args : {std::vector<std::string>{"dump", sound},
                                                     {"info", sound},
                                                     {"lookup", sound, "hitz1299"}}) {
            SCOPED_TRACE(std::string(coded ? "sound, coded: " : "sound, plain: ") + Joined(args));
            const Outcome r = Lxdict(args);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
        }
    }
}

// A dict-server database of three definitions and its own information entry.
struct Dictd {
    // One line per definition: the folded key, the offset and the length, separated by tabs. Both
    // numbers are written in dictd's base-64 digits, where A is 0 and J is 9.
    std::string index;
    // The definitions one after another with nothing between them; only the index tells where one
    // ends and the next begins.
    std::string data;
};

// Each definition is there for one rule of the dictd reader, and BuildFromDictd's expected dump
// depends on every one of them, so a change here needs the same change there. The word with 90
// letters, for instance, is over the limit of 79 and must be left out, leaving just "court".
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
        // A headword listed twice: one entry, both definitions in order, no repeats.
        {"polish", "Polish /p/\npolonais\n"},
        {"polish", "polish /p/\n1. polir\n2. tailler, polonais\n"},
        // Unicode hyphens in the headword too; a spelling outside Windows-1252 keeps the key.
        {"aixlachapelle",
         "Aix\xE2\x80\x90la\xE2\x80\x90"
         "Chapelle /x/\nAix-la-Chapelle\n"},
        {"cesky",
         "\xC4\x8C"
         "esky\nTch\xC3\xA8que\n"},
    };
    Dictd d;
    for (const auto& [word, text] : defs) {
        // The offset is the size of the data before this definition is added, so the index line
        // must be made first. The opening note has 31 bytes, so "cat" gets offset 31 and length
        // 35, and "dog" starts at 66.
        d.index += word + "\t" + lxtest::DictdNumber(d.data.size()) + "\t" +
                   lxtest::DictdNumber(text.size()) + "\n";
        d.data += text;
    }
    return d;
}

TEST_F(CliTest, BuildFromDictd) {
    const Dictd d = SampleDictd();
    // The headwords as the definitions write them, not the index's folded keys.
    const std::string expected =
        "Aix-la-Chapelle\tAix-la-Chapelle\ncat\tchat,matou,chatte\ncesky\tTch\xC3\xA8que\n"
        "dog\tchien,chienne\nhyphen\ttrait-d'union,tiret\nisn't it\tn'est-ce pas\n"
        "long\tcourt\nParis\tParis\nPolish\tpolonais,polir,tailler\n";
    struct Case {
        const char* what;
        bool compressed;
    };
    for (const Case& c : {Case{"plain .dict", false}, Case{".dict.dz", true}}) {
        SCOPED_TRACE(c.what);
        // A stem of its own for each form, so the second case cannot pick up the uncompressed data
        // file left by the first.
        const std::string stem = Path(c.compressed ? "z" : "p");
        // Write joins its argument to the scratch folder, so it gets the bare file name, not the
        // full stem.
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
        EXPECT_EQ(b.status, 0) << b.err;
        // The counts follow from the sample: ten definitions besides the database note, two of
        // them for "polish", which are merged, leave nine entries.
        EXPECT_NE(b.err.find(": 9 entries (1 repeated headwords merged); left out: 1 database "
                             "notes, 0 headwords"),
                  std::string::npos)
            << b.err;
        const Outcome dump = Lxdict({"dump", stem + ".dic"});
        EXPECT_EQ(dump.out, expected);
        // Its own data file is an input too.
        const Outcome over =
            Lxdict({"build", "--from", "dictd", "-o", stem + (c.compressed ? ".dict.dz" : ".dict"),
                    stem + ".index"});
        // Only the index is named on the command line, so build has to work out which data file
        // belongs to it before it can see that the output would replace an input.
        EXPECT_NE(over.status, 0);
    }
}

TEST_F(CliTest, DictdDataIsReadOnlyAsFarAsItsIndexReaches) {
    // 64 MiB of zeros in 64 KiB of gzip, after one real definition.
    gzFile gz = gzopen(Path("bomb.dict.dz").c_str(), "wb9");
    gzwrite(gz, "cat\nchat\n", 9);
    const std::string zeros(1 << 20, '\0');
    // Repeats one block of 1 MiB 64 times, which avoids holding the whole 64 MiB in memory. Zeros
    // compress so well that the file stays tiny.
    for (int i = 0; i < 64; ++i) {
        gzwrite(gz, zeros.data(), static_cast<unsigned>(zeros.size()));
    }
    gzclose(gz);
    struct Case {
        std::string index;
        int status;
        const char* err;
    };
    // In the first index the definition starts at 0 and has 9 bytes, exactly "cat\nchat\n", so the
    // zeros behind it need not be unpacked. The second claims a definition 2^40 bytes in, and
    // build must refuse by the number alone instead of unpacking towards it.
    const Case kCases[] = {
        {"cat\tA\tJ\n", 0, "1 entries"},
        {"cat\tA\tJ\ndog\t" + lxtest::DictdNumber(1ULL << 40) + "\tJ\n", 1, "MiB this tool reads"},
    };
    for (const Case& c : kCases) {
        Write("bomb.index", c.index);
        // The database is named by its stem, without ".index", which the dictd reader adds.
        const Outcome r = Lxdict({"build", "--from", "dictd", "-o", Path("b.dic"), Path("bomb")});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

TEST_F(CliTest, BuildFromTheInstalledFreeDictDatabase) {
    const std::string index = "/usr/share/dictd/freedict-eng-fra.index";
    // The database comes from a system package, so its absence skips the test instead of failing
    // it.
    if (!std::filesystem::exists(index)) {
        GTEST_SKIP() << "dict-freedict-eng-fra is not installed";
    }
    for (const auto& flags : kFlagSets) {
        SCOPED_TRACE(Joined(flags));
        std::vector<std::string> args = {"build", "--from", "dictd"};
        args.insert(args.end(), flags.begin(), flags.end());
        args.insert(args.end(), {"-o", Path("fr.dic"), index});
        const Outcome b = Lxdict(args);
        ASSERT_EQ(b.status, 0) << b.err;
        EXPECT_EQ(Lxdict({"check", Path("fr.dic")}).status, 0);
        const std::string dump = Lxdict({"dump", Path("fr.dic")}).out;
        // The leading line feed ties the match to the start of a line, so an entry such as
        // "greenhouse" cannot satisfy it. The closing one demands that "maison" is the whole list
        // of translations.
        EXPECT_NE(dump.find("\nhouse\tmaison\n"), std::string::npos);
        EXPECT_NE(dump.find("\nAchilles' heel\t"), std::string::npos);
        EXPECT_NE(dump.find("\nAix-la-Chapelle\t"), std::string::npos);
        EXPECT_NE(dump.find("\nPolish\tpolonais,polir,tailler\n"), std::string::npos);
        // The database's own notes must not become entries; "00database" is how their index keys
        // begin.
        EXPECT_EQ(dump.find("00database"), std::string::npos);
        EXPECT_EQ(dump.find(" /"), std::string::npos) << "no pronunciation line kept";
    }
}

// The same sample is read in both directions. With --invert the translations become headwords, and
// "home" collects every word that led to it, "etxe" and "etxebizitza"; without it "etxe" has
// "house" and "home".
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
        SCOPED_TRACE(Joined(c.flags));
        std::vector<std::string> args = {"build", "--from", "apertium"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        args.insert(args.end(), {"-o", Path("ap.dic"), att});
        const Outcome b = Lxdict(args);
        ASSERT_EQ(b.status, 0) << b.err;
        EXPECT_NE(Lxdict({"dump", Path("ap.dic")}).out.find(c.line), std::string::npos);
        EXPECT_EQ(Lxdict({"check", Path("ap.dic")}).status, 0);
    }
}

// A generator that cannot be loaded is named; the build goes on with plain lemmas and counts
// every form it could not spell.
TEST_F(CliTest, BuildFromApertiumWithAMissingGenerator) {
    const std::string att = std::string(LXDICT_TEST_DATA) + "/apertium-sample.att";
    const Outcome b = Lxdict({"build", "--from", "apertium", "--generator", Path("none.bin"), "-o",
                              Path("ap.dic"), att});
    // A generator that cannot be loaded is a warning, not a failure: status 0, with the plain
    // lemmas in the dictionary.
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_NE(b.err.find(Path("none.bin") + ": cannot load the generator"), std::string::npos)
        << b.err;
    EXPECT_NE(b.err.find("forms the generator refused kept as plain lemmas"), std::string::npos)
        << b.err;
    EXPECT_NE(Lxdict({"dump", Path("ap.dic")}).out.find("etxe\thouse,home\n"), std::string::npos);

    // A generator that is a pipe is never opened: reading it would wait for ever.
    ASSERT_EQ(::mkfifo(Path("fifo.bin").c_str(), 0600), 0);
    // The pipe has no writer, so a blocking open for reading would not return and the test would
    // hang here. The reason in the message has to come from looking at the file's type first.
    const Outcome fifo = Lxdict({"build", "--from", "apertium", "--generator", Path("fifo.bin"),
                                 "-o", Path("ap.dic"), att});
    EXPECT_EQ(fifo.status, 0) << fifo.err;
    EXPECT_NE(fifo.err.find(Path("fifo.bin") +
                            ": cannot load the generator (is a pipe or socket, not a file)"),
              std::string::npos)
        << fifo.err;
}

TEST_F(CliTest, CheckOnTheSampleKinds) {
    for (const auto& flags : kFlagSets) {
        std::string tsv;
        // Fixed-width numbers again, "hitz1000" to "hitz1299"; each entry has two translations, so
        // check walks over a separator in every one of them.
        for (int i = 0; i < 300; ++i) {
            tsv += "hitz" + std::to_string(1000 + i) + "\tt" + std::to_string(i) + ",u\n";
        }
        const std::string file = Build(tsv, flags);
        const Outcome r = Lxdict({"check", file});
        EXPECT_EQ(r.status, 0) << Joined(flags) << r.out;
        EXPECT_NE(r.out.find("sound, 300 entries"), std::string::npos) << r.out;
    }
}

// ---- Input that is not what it should be ----

TEST_F(CliTest, WhatIsNotARegularFileIsRefusedByEverySubcommand) {
    // Nobody ever writes to this pipe, so any command that simply opened it for reading would hang
    // instead of failing.
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(Path("folder.dic"));
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case kCases[] = {
        {Path("folder.dic"), "is a directory, not a file"},
        {Path("fifo"), "is a pipe or socket, not a file"},
        {"/dev/null", "is a device, not a file"},
        {Path("absent/x.dic"), "not found"},
    };
    // Each command without its file. The path is put in at position 1, after the command, which
    // leaves "etxe" as the word for lookup.
    const std::vector<std::vector<std::string>> kCommands = {
        {"info"}, {"dump"}, {"check"}, {"lookup", "etxe"}};
    for (const Case& c : kCases) {
        // By value, because the path is inserted into the list and the table is used again for the
        // next case.
        for (std::vector<std::string> args : kCommands) {
            args.insert(args.begin() + 1, c.path);
            SCOPED_TRACE(Joined(args));
            const Outcome r = Lxdict(args);
            EXPECT_EQ(r.status, 2) << r.err;
            EXPECT_NE(r.err.find("Ez dut hiztegia aurkitu: "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        }
    }
    // And as a source of build.
    for (const char* from : {"tsv", "dictd"}) {
        SCOPED_TRACE(from);
        const Outcome r = Lxdict({"build", "--from", from, "-o", Path("o.dic"), Path("fifo")});
        EXPECT_EQ(r.status, 1) << r.err;
        // Only the path is required here, not the reason: the dictd reader looks for the name with
        // ".index" added, so what it finds wrong need not be the pipe itself.
        EXPECT_NE(r.err.find(Path("fifo")), std::string::npos) << r.err;
    }
    // The readers that take the path as given name the reason (dictd adds ".index").
    for (const Case& c : kCases) {
        for (const char* from : {"tsv", "apertium"}) {
            SCOPED_TRACE(std::string(from) + " " + c.path);
            const Outcome r = Lxdict({"build", "--from", from, "-o", Path("o.dic"), c.path});
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_NE(r.err.find(c.path + ": " + c.reason), std::string::npos) << r.err;
        }
    }
}

// A source piped in is read from standard input as "-", with the checks a file gets (named
// "-"); a pipe given by name stays refused, its message saying to give -.
TEST_F(CliTest, BuildReadsASourceFromStandardInput) {
    const std::string fromFile = Build("etxe\thouse,home\nmendi\tmountain\n", {});
    const std::string out = Path("piped.dic");
    Outcome r = Lxdict({"build", "-o", out, "-"}, "etxe\thouse,home\nmendi\tmountain\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // The bytes must equal those of a build from a file with the same text, so the way the source
    // arrives leaves no trace in the dictionary.
    EXPECT_EQ(Read(out), Read(fromFile));

    // F1 is n-tilde in Latin-1 but not valid UTF-8 before an "o". The message must give the place
    // as "-:1:", with the dash where a file's name would stand.
    r = Lxdict({"build", "-o", out, "-"}, "ni\xF1o\tchild\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("-:1:"), std::string::npos) << r.err;

    r = Lxdict({"build", "--from", "dictd", "-o", out, "-"});
    // Wrong usage, hence 2 and not 1: a dictd database is an index and a data file, which cannot
    // both come through one stream.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--from dictd reads a database's files by name"), std::string::npos)
        << r.err;

    // Standard output is no place for a dictionary: "-o -" is not taken as a file named "-".
    r = Lxdict({"build", "-o", "-", "-"}, "etxe\thouse\n");
    EXPECT_EQ(r.status, 2);
    // Neither the dictionary nor part of it may reach standard output when "-o -" is refused.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("-o takes a file"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists("-"));

    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    // Refused although the same bytes would be welcome on standard input; the message has to tell
    // the user that way out.
    r = Lxdict({"build", "-o", out, Path("fifo")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is a pipe or socket, not a file (give - to read standard input)"),
              std::string::npos)
        << r.err;
}

TEST_F(CliTest, BuildNamesTheEncodingOfItsSource) {
    struct Case {
        const char* what;
        std::string tsv;
        const char* error;  // after "FILE:"; empty when the build succeeds
    };
    // Byte positions count from 1 within the field, not within the line: in "ca\xF1a" the bad byte
    // is number 3. The bytes C4 89 decode to U+0109, which is printed as well as numbered, while
    // U+0085 is given by its code alone. The UTF-16 strings state their lengths, 10 with the mark
    // and 8 without, because they contain NUL bytes.
    const Case kCases[] = {
        // Not UTF-8 at all
        {"Latin-1 headword",
         "ok\tx\nca\xF1"
         "a\tcane\n",
         ":2: headword is not UTF-8 (byte 3)"},
        {"Latin-1 translation",
         "caña\tca\xF1"
         "a\n",
         ":1: translation 1 is not UTF-8 (byte 3)"},
        {"overlong form", "a\t\xC0\xAF\n", ":1: translation 1 is not UTF-8 (byte 1)"},
        {"surrogate", "a\t\xED\xA0\x80\n", ":1: translation 1 is not UTF-8 (byte 1)"},
        // UTF-8 that the program cannot hold
        {"outside Windows-1252", "a\tx\xC4\x89\n",
         ":1: translation 1 has a character outside Windows-1252: \xC4\x89 (U+0109) at byte 2"},
        // a control character outside Windows-1252 is named by its code alone
        {"a C1 control", "a\tx\xC2\x85\n",
         ":1: translation 1 has a character outside Windows-1252: U+0085 at byte 2"},
        // UTF-16, with or without its mark
        {"UTF-16LE",
         std::string("\xFF\xFE"
                     "a\0\t\0b\0\n\0",
                     10),
         ":1: the file is UTF-16"},
        {"UTF-16BE", std::string("\xFE\xFF\0a\0\t\0b\0\n", 10), ":1: the file is UTF-16"},
        {"UTF-16LE without a mark", std::string("a\0\t\0b\0\n\0", 8), ":1: the file is UTF-16"},
        // A UTF-8 mark is skipped
        {"UTF-8 mark",
         "\xEF\xBB\xBF"
         "a\tb\n",
         ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string in = Write("enc.tsv", c.tsv);
        // The accepted case leaves a dictionary behind. Removing it first makes the later test for
        // its absence speak of this run alone.
        std::filesystem::remove(Path("enc.dic"));
        const Outcome r = Lxdict({"build", "-o", Path("enc.dic"), in});
        // An empty error marks the case that must succeed. The dump has to be exactly "a\tb",
        // which shows that the UTF-8 mark was dropped and did not become part of the first
        // headword.
        if (*c.error == '\0') {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(Lxdict({"dump", Path("enc.dic")}).out, "a\tb\n");
            continue;
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(in + c.error), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(Path("enc.dic")));
    }
}

TEST_F(CliTest, BuildRefusesControlCharactersNamingTheLine) {
    struct Case {
        const char* what;
        std::string tsv;
        const char* error;  // after "FILE:"
    };
    const Case kCases[] = {
        {"ESC in a translation", "a\tb\nc\tred \x1B[31mtext\n",
         ":2: translation 1 holds the control character U+001B"},
        {"CR inside a line", "a\tb\rc\n", ":1: translation 1 holds the control character U+000D"},
        {"BEL in a headword", "a\x07\tb\n", ":1: headword holds the control character U+0007"},
        {"DEL in the second translation", "a\tb,c\x7F\n",
         ":1: translation 2 holds the control character U+007F"},
        {"NUL", std::string("a\tb\0c\n", 6), ":1: translation 1 holds the control character"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string in = Write("ctl.tsv", c.tsv);
        const Outcome r = Lxdict({"build", "-o", Path("ctl.dic"), in});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(in + c.error), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(Path("ctl.dic")));
    }
}

// Each sheet is built twice: without --strict it gives a warning, status 0 and a dictionary, with
// --strict the same finding gives status 1 and no file.
TEST_F(CliTest, BuildWarnsOfSpreadsheetSlipsAndStrictRefusesThem) {
    struct Case {
        const char* what;
        std::string tsv;
        const char* warning;  // after "FILE:"
    };
    // The duplicate is reported at the later line, 3, and the text then goes on to say where the
    // first one stands. A trailing comma counts as an empty last translation, so "etxe," has a
    // second one.
    const Case kCases[] = {
        {"a third column", "a\tb\nhouse\tetxe\textra\n", ":2: a tab in the translations"},
        {"empty translation between commas", "house\tetxe,,home\n", ":1: translation 2 is empty"},
        {"empty translation at the end", "x\ty\nhouse\tetxe,\n", ":2: translation 2 is empty"},
        {"space after a comma", "house\tetxe, home\n", ":1: a space after a comma"},
        {"duplicate headword", "house\tetxe\nz\tw\nhouse\thome\n",
         ":3: the headword \"house\" is also at "},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string in = Write("sheet.tsv", c.tsv);
        std::filesystem::remove(Path("sheet.dic"));
        const Outcome loose = Lxdict({"build", "-o", Path("sheet.dic"), in});
        EXPECT_EQ(loose.status, 0) << loose.err;
        EXPECT_NE(loose.err.find("warning: " + in + c.warning), std::string::npos) << loose.err;
        EXPECT_TRUE(std::filesystem::exists(Path("sheet.dic")));
        // Without this the dictionary of the first build would still be there, and the check that
        // --strict writes none would fail.
        std::filesystem::remove(Path("sheet.dic"));
        const Outcome strict = Lxdict({"build", "--strict", "-o", Path("sheet.dic"), in});
        EXPECT_EQ(strict.status, 1);
        EXPECT_NE(strict.err.find(in + c.warning), std::string::npos) << strict.err;
        // The refusal must name the option, since without it the same sheet is accepted.
        EXPECT_NE(strict.err.find("--strict"), std::string::npos) << strict.err;
        EXPECT_FALSE(std::filesystem::exists(Path("sheet.dic")));
    }
    // A duplicate across two sources names the first one's file.
    const std::string one = Write("one.tsv", "house\tetxe\n");
    const std::string two = Write("two.tsv", "house\thome\n");
    const Outcome both = Lxdict({"build", "-o", Path("both.dic"), one, two});
    EXPECT_NE(both.err.find(two + ":1: the headword \"house\" is also at " + one + ":1"),
              std::string::npos)
        << both.err;
    // A clean sheet gives no warning, and --strict takes it.
    const std::string clean = Write("clean.tsv", "house\tetxe,home\nwater\tur\n");
    const Outcome ok = Lxdict({"build", "--strict", "-o", Path("clean.dic"), clean});
    EXPECT_EQ(ok.status, 0) << ok.err;
    // Nothing at all on standard error, so scripts may take any text there as a sign of trouble.
    EXPECT_EQ(ok.err, "");
}

// The paragraph of one exit status in the manual page's EXIT STATUS section.
std::string ManualOnStatus(const std::string& page, int status) {
    // The search for the tag starts at this heading, because numbered paragraphs of the same form
    // could also occur earlier in the page.
    const std::size_t section = page.find(".SH EXIT STATUS");
    // In the page's source a paragraph opens with ".TP" on a line of its own and then the number
    // in bold, so status 2 is looked for as ".TP", ".B 2". A change of that markup makes the
    // result empty, and the phrases are then not found.
    const std::string tag = ".TP\n.B " + std::to_string(status) + "\n";
    const std::size_t at = section == std::string::npos ? section : page.find(tag, section);
    if (at == std::string::npos) {
        return "";
    }
    const std::size_t start = at + tag.size();
    // The paragraph ends at the next one or at the next section, whichever is nearer. npos is the
    // largest value, so min drops a search that found nothing; if both fail, substr cuts the
    // oversized length at the end of the page.
    const std::size_t end = std::min(page.find("\n.TP", start), page.find("\n.SH", start));
    return page.substr(start, end - start);
}

// Keeps the manual and the program in step: each command is run, and the paragraph for the status
// it really ends with must hold the phrase. No status is written in the table, so a changed status
// fails unless the manual changes with it.
TEST_F(CliTest, TheManualPageGivesTheExitStatusOfEachOutcome) {
    std::ifstream in(LXDICT_MAN_PAGE);
    std::stringstream page;
    page << in.rdbuf();
    const std::string good = Build("a\tb\n", {});
    std::string lying = Read(good);
    // Byte 64 is the lowest byte of the first index slot, so the offset becomes at least 127,
    // while the file has only 72 bytes (64 + 4 + 4).
    lying[64] = '\x7F';
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* phrase;  // in the manual's paragraph of the status the command ends with
    };
    // The Write calls run while the table is being set up, before the first command, so each file
    // needs a name of its own; a shared name would give every case the last contents.
    const Case kCases[] = {
        {"a sound file", {"check", good}, "Success"},
        {"a refused source",
         {"build", "-o", Path("x.dic"), Write("bad.tsv", "\tb\n")},
         "refused a source"},
        {"problems found", {"check", Write("lying.dic", lying)}, "found problems"},
        {"a file cut short",
         {"info", Write("cut.dic", Read(good).substr(0, Read(good).size() - 1))},
         "read past the end of the file"},
        {"wrong usage", {"info"}, "Wrong usage"},
        {"a file the program refuses", {"info", Path("absent.dic")}, "would refuse"},
        {"a word that is not UTF-8", {"lookup", good, "ni\xF1o"}, "not UTF-8 text"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const Outcome r = Lxdict(c.args);
        const std::string paragraph = ManualOnStatus(page.str(), r.status);
        EXPECT_NE(paragraph.find(c.phrase), std::string::npos)
            << "status " << r.status << ", the manual says: " << paragraph;
    }
}

TEST_F(CliTest, BuildOutputHonoursTheUmaskAndKeepsTheOldMode) {
    struct Case {
        mode_t umask;
        int oldMode;  // -1: no old file
        mode_t expected;
    };
    // With no old file the mode is 0666 less the umask: 022 gives 0644, 077 gives 0600, 002 gives
    // 0664. With an old file its mode wins in both directions: 0640 stays although the umask would
    // give 0644, and 0600 is not widened by a umask of 0.
    const Case kCases[] = {
        {022, -1, 0644}, {077, -1, 0600}, {002, -1, 0664}, {022, 0640, 0640}, {0, 0600, 0600},
    };
    const std::string in = Write("m.tsv", "a\tb\n");
    for (const Case& c : kCases) {
        std::filesystem::remove(Path("m.dic"));
        if (c.oldMode >= 0) {
            Write("m.dic", "old");
            // Set explicitly, because the mode Write gives a new file depends on the umask the
            // tests were started with.
            ASSERT_EQ(::chmod(Path("m.dic").c_str(), static_cast<mode_t>(c.oldMode)), 0);
        }
        // The umask belongs to the whole process and is passed on to the program it starts. It is
        // put back straight after the run, before the ASSERT that may leave the function, so a
        // failure cannot carry it into later tests.
        const mode_t saved = ::umask(c.umask);
        const Outcome r = Lxdict({"build", "-o", Path("m.dic"), in});
        ::umask(saved);
        ASSERT_EQ(r.status, 0) << r.err;
        struct stat st;
        ASSERT_EQ(::stat(Path("m.dic").c_str(), &st), 0);
        // The mask drops the file type from st_mode and keeps the permission, set-id and sticky
        // bits, so an unexpected special bit would show as well.
        EXPECT_EQ(st.st_mode & 07777, c.expected)
            << "umask " << std::oct << c.umask << ", old mode " << c.oldMode;
    }
}

// The output is replaced as a file, never as whatever else the name holds: a device or a FIFO
// is refused and left as it was (as root, "-o /dev/null" must not turn the device into a
// file), and a link stays a link to the file it names, which gets the dictionary.
TEST_F(CliTest, BuildReplacesOnlyARegularFile) {
    const std::string in = Write("s.tsv", "a\tb\n");
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(Path("folder"));
    for (const char* name : {"fifo", "folder"}) {
        SCOPED_TRACE(name);
        const Outcome r = Lxdict({"build", "-o", Path(name), in});
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
        struct stat st;
        // lstat looks at the name itself and does not follow a link, so it shows whether the pipe
        // or folder is still what it was.
        ASSERT_EQ(::lstat(Path(name).c_str(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode)) << "was replaced";
    }
    Write("real.dic", "old");
    std::filesystem::create_symlink(Path("real.dic"), Path("link.dic"));
    const Outcome r = Lxdict({"build", "-o", Path("link.dic"), in});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link.dic")));
    EXPECT_EQ(Lxdict({"check", Path("real.dic")}).status, 0) << "the link's file holds the build";
    // What a killed build left under the temporary name goes; a link there is nobody's
    // leftover: it stays, the file it names too, and the build goes ahead beside it.
    Write("s.dic.new", "half a dictio");
    ASSERT_EQ(Lxdict({"build", "-o", Path("s.dic"), in}).status, 0);
    EXPECT_FALSE(std::filesystem::exists(Path("s.dic.new")));
    std::filesystem::create_symlink(Path("real.dic"), Path("s.dic.new"));
    // Removed so that the check below can pass only on a dictionary written by the second build,
    // not on the one from the first.
    std::filesystem::remove(Path("s.dic"));
    const Outcome beside = Lxdict({"build", "-o", Path("s.dic"), in});
    EXPECT_EQ(beside.status, 0) << beside.err;
    EXPECT_EQ(Lxdict({"check", Path("s.dic")}).status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(Path("s.dic.new")));
    EXPECT_EQ(Lxdict({"check", Path("real.dic")}).status, 0) << "the link's file is untouched";
}

// Runs lxdict with its standard output (and its standard error when errors) on a
// pseudo-terminal and input on standard input; returns what it wrote there.
std::string OnTerminal(const std::vector<std::string>& args, const std::string& input = "",
                       bool errors = false) {
    int in[2];
    EXPECT_EQ(::pipe(in), 0);
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(::grantpt(master), 0);
    EXPECT_EQ(::unlockpt(master), 0);
    // Copied at once, since ptsname returns a pointer to a static buffer. The name is fetched
    // before the fork, so the child only has to open it.
    const std::string slaveName = ::ptsname(master);
    std::vector<std::string> all = {LXDICT_PATH};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers lead into the strings of "all", which must not be changed or destroyed before
    // execv. The closing null pointer is required by execv.
    std::vector<char*> argv;
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    // From here the child uses plain system calls up to execv. If that fails it leaves through
    // _exit, which skips the exit handlers and buffered output it inherited from the test process.
    if (pid == 0) {
        const int slave = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY);
        ::dup2(slave, STDOUT_FILENO);
        if (errors) {
            ::dup2(slave, STDERR_FILENO);
        }
        ::dup2(in[0], STDIN_FILENO);
        ::close(in[1]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    // The read end is closed in the parent by now, and the write end right after this, so the
    // program sees the end of its input. Writing everything before reading any output is fine for
    // the few bytes the cases send.
    EXPECT_EQ(::write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(in[1]);
    std::string out;
    char buffer[4096];
    // The parent never opens the terminal's other side itself, so once the child has ended and no
    // descriptor for it remains, read stops giving data (on Linux it fails with EIO) and the loop
    // ends. Reading comes before waitpid because a child blocked on a full terminal buffer would
    // never finish. The terminal may turn a line feed into CR LF, so look for text within one
    // line.
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) {
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::waitpid(pid, nullptr, 0);
    ::close(master);
    return out;
}

TEST_F(CliTest, DumpLookupAndFindNeverPrintControlCharactersToATerminal) {
    // Tried here first so that a system without pseudo-terminals skips the test; inside OnTerminal
    // the same lack would count as a failure.
    const int probe = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (probe < 0) {
        GTEST_SKIP() << "no pseudo-terminals here";
    }
    ::close(probe);
    // Only a file made by other means holds them; build refuses them.
    const std::string file = Write("ctl.dic", Encoded({{"bell\x07",
                                                        {"red \x1B[31m",
                                                         "c1 \x81"
                                                         "x"}},
                                                       {"z", {"w"}}},
                                                      false));
    // find's dictionary lies beside its configuration, under its name.
    std::filesystem::copy_file(file, Path("LEXARO.DIC"));
    const std::string config = Write("LEXARO.CFG", "[Lexaro]\nHizkuntzak=Bat\n[Bat]\n1=&a,DIC\n");
    struct Case {
        std::vector<std::string> args;
        const char* input;
        const char* shows;
        bool errors = false;  // standard error on the terminal too
    };
    const Case kCases[] = {
        {{"dump", file}, "", "bell\\x07\tred \\x1B[31m,c1 \\u0081x"},
        {{"lookup", file, "bell"}, "", "red \\x1B[31m"},
        {{"lookup", file, "-"}, "bell\nz\n", "red \\x1B[31m"},
        {{"find", "--config", config, "bell\a"}, "", "red \\x1B[31m"},
        // the nearest headword on standard error, and the word that was not found
        {{"find", "--config", config, "bellx\x1B"},
         "",
         "\"bellx\\x1B\" not found; nearest headword: \"bell\\x07\"",
         true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(Joined(c.args));
        const std::string out = OnTerminal(c.args, c.input, c.errors);
        EXPECT_NE(out.find(c.shows), std::string::npos) << out;
        // Neither BEL nor ESC may arrive raw, even next to its escaped form. The next check does
        // the same for U+0081, which would arrive as the UTF-8 bytes C2 81.
        EXPECT_EQ(out.find_first_of("\x07\x1B"), std::string::npos) << out;
        EXPECT_EQ(out.find("\xC2\x81"), std::string::npos) << out;
    }
    // Into a file, the dump stays as the program reads it.
    EXPECT_NE(Lxdict({"dump", file}).out.find("bell\x07\tred \x1B[31m"), std::string::npos);
}

// Whether the process holds a look-up's scratch folder open: made and removed at once, the
// folder is seen only through its descriptor.
bool HoldsScratchFolder(pid_t pid) {
    std::error_code ec;
    // If the process has already gone, ec is set, the loop is not entered and the answer is false.
    std::filesystem::directory_iterator fd("/proc/" + std::to_string(pid) + "/fd", ec);
    for (; !ec && fd != std::filesystem::directory_iterator(); fd.increment(ec)) {
        // An error of its own, because a descriptor may be closed between listing and reading it.
        // The link then reads as an empty path and is passed over, while an error in ec would end
        // the whole loop.
        std::error_code unread;
        const std::string target = std::filesystem::read_symlink(fd->path(), unread).string();
        // Searched for as a part of the target, since Linux adds " (deleted)" to the path of a
        // removed folder.
        if (target.find("lxdict-lookup-") != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST_F(CliTest, AKilledLookupLeavesNoFolderBehind) {
    std::string tsv;
    for (int i = 0; i < 2000; ++i) {
        tsv += "hitz" + std::to_string(10000 + i) + "\tt\n";
    }
    const std::string file = Build(tsv, {});
    // A few tenths of a second of work (the arguments cannot be much longer): time enough to
    // see it begin and stop it there.
    std::string actions = "pgdn";
    // The result has 4 + 10000 * 10 = 100004 characters, below the 128 KiB that Linux allows for a
    // single argument on common systems, which is why the work is spread over several --then
    // options.
    for (int i = 0; i < 10000; ++i) {
        actions += ",pgup,pgdn";
    }
    std::vector<std::string> args = {LXDICT_PATH, "lookup", file, "hitz"};
    // Twenty options make 20 * 20001 = 400020 actions in about 2 MB of arguments, just under the 2
    // MiB that Linux commonly allows for a whole command line. Raising either loop count can make
    // execv fail.
    for (int i = 0; i < 20; ++i) {
        args.insert(args.end(), {"--then", actions});
    }
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const std::string tmp = Path("tmp");
    std::filesystem::create_directory(tmp);
    // SIGKILL cannot be caught, so no handler can tidy up after it; the folder must already have
    // lost its name while the look-up works. SIGTERM and SIGINT must give the same result and
    // still end the process as signals.
    for (int signal : {SIGKILL, SIGTERM, SIGINT}) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("XDG_RUNTIME_DIR", tmp.c_str(), 1);  // where the scratch folder goes first
            ::setenv("TMPDIR", tmp.c_str(), 1);
            // As from a terminal: a test run in the background inherits SIGINT ignored.
            ::signal(SIGINT, SIG_DFL);
            ::signal(SIGTERM, SIG_DFL);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        SCOPED_TRACE("signal " + std::to_string(signal));
        // Stopped once it holds its scratch folder, the look-up is in the middle of its work
        // when the signal comes, however loaded the machine is.
        bool atWork = false;
        // Polls about once a millisecond, for some 20 seconds at the least, and stops as soon as
        // the folder is seen. The assignment inside the condition keeps the answer for the check
        // after the process has been dealt with.
        for (int i = 0; i < 20000 && !(atWork = HoldsScratchFolder(pid)); ++i) {
            ::usleep(1000);
        }
        ::kill(pid, SIGSTOP);
        int status = 0;
        // WUNTRACED makes waitpid return when the child stops, not just when it ends, so after
        // this line the process is either held still or already gone.
        ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
        const bool stopped = WIFSTOPPED(status);  // else it has ended, and been waited for
        // The signal is sent while the process is stopped and SIGCONT after it, so it is already
        // waiting when the process resumes; SIGTERM and SIGINT would not take effect without the
        // resume. If the process had already ended, its number was released by the first waitpid
        // and must not be used again.
        if (stopped) {
            ::kill(pid, signal);
            ::kill(pid, SIGCONT);
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        }
        // Asserted only now, when the child has been waited for, so that a failure leaves no
        // stopped process behind.
        ASSERT_TRUE(atWork) << "the look-up never held its scratch folder open";
        ASSERT_TRUE(stopped) << "the look-up ended before it was stopped at work: " << status;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
            << "the look-up did not end by the signal: " << status;
        // All three rounds share this folder, so anything left by one signal is caught in its own
        // round.
        EXPECT_TRUE(std::filesystem::is_empty(tmp));
    }
}

TEST_F(CliTest, CheckStopsAfterAHundredProblems) {
    // Every entry's translations run on past the reader's limits.
    std::vector<lxdict::Entry> entries;
    for (int i = 0; i < 5000; ++i) {
        // Five digits throughout keep the headwords in order, so the one problem of each entry is
        // its translation of 80 bytes, one over the limit, and 100 problems mean exactly the
        // entries 0 to 99.
        const std::string number = std::to_string(10000 + i);
        entries.push_back({"h" + number, {std::string(80, 'x')}});
    }
    const Outcome r = Lxdict({"check", Write("broken.dic", Encoded(entries, false))});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("checking stopped at entry 100 of 5000 after 100 problems"),
              std::string::npos)
        << r.out.substr(0, 500);
    // Room for the hundred problem lines and a few lines around them; going through the remaining
    // 4900 entries would exceed it by far.
    EXPECT_LT(std::count(r.out.begin(), r.out.end(), '\n'), 110);
}

TEST_F(CliTest, LookupReachesAFileWhateverItsPath) {
    const std::string bytes = Read(Build("etxe\thouse\n", {}));
    const std::string deep = std::string(90, 'd');
    // The same bytes are stored under each name, so a difference in the results can come only from
    // the path: its length, its folders or its characters.
    const std::string kNames[] = {
        "short.dic", deep + "/long.dic",
        "\u0142\u00F3d\u017A/x.dic",                     // a folder outside Windows-1252
        "\u0109apelo-" + std::string(80, 'n') + ".dic",  // a name it cannot spell, and long
    };
    for (const std::string& name : kNames) {
        SCOPED_TRACE(name);
        // For "short.dic" the parent is the scratch folder itself, and create_directories accepts
        // a folder that already exists.
        std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
        const std::string file = Write(name, bytes);
        const Outcome r = Lxdict({"lookup", file, "etxe"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("result: house"), std::string::npos) << r.out;
        // dump puts the file into the program's slot the same way
        const Outcome dump = Lxdict({"dump", file});
        EXPECT_EQ(dump.status, 0) << dump.err;
        EXPECT_EQ(dump.out, "etxe\thouse\n") << dump.err;
    }
}

}  // namespace
