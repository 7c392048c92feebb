// The analysis file: its analyses against lt-proc's on the original transducers, and its reader
// against damaged and hostile files, which must mean "no analyser" or a bounded analysis.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "morph/analysis_format.h"
#include "morph/morph.h"
#include "tests/support/ltproc_oracle.h"
#include "tests/support/temp_dir.h"

namespace {

using lx::morph::AnalysisModel;
using lx::morph::Mode;
using lx::morph::SectionKind;

struct RealAnalyser {
    const char* bin;       // Apertium's, under /usr/share/apertium
    const char* analysis;  // the build's, in the program folder
    std::vector<std::string> texts;
};

std::string Bin(const RealAnalyser& a) {
    return std::string("/usr/share/apertium/") + a.bin;
}
std::string Analysis(const RealAnalyser& a) {
    return std::string(LEXARO_PROGRAM_DIR "/") + a.analysis;
}

// Texts where analysers disagree most easily: capitals, several words, punctuation inside and
// around words, digits, unknown words, a word cut by a soft hyphen, blanks.
const std::vector<std::string> kCommonTexts = {
    "",
    " ",
    "  etxean  ",
    "x",
    "xqzw",
    "123",
    "a1b2",
    "e-mail",
    "l'eau",
    "(etxean)",
    "...",
    "\"houses\"",
    "etx\xAD"
    "ean",
    "-",
    "a b c d",
    "\xABhola\xBB",
    "\xBF"
    "Qu\xE9?",
    "tab\there",
    "x.y.z",
    "O'Neill",
    "100%",
};

const RealAnalyser kAnalysers[] = {
    {"apertium-eu-en/eu-en.automorf.bin",
     "eu-en.lxa",
     {"etxean", "Etxean", "ETXEAN", "mendira", "gizonak", "egin dut", "musua eman.", "etxekoa",
      "Donostiako", "gure etxean bizi naiz", "zer moduz?", "etxe-etxean", "EHU-ko", "1990eko"}},
    {"apertium-eu-es/eu-es.automorf.bin",
     "eu-es.lxa",
     {"etxekoa", "etxean", "Euskal Herrian", "ez dakit", "liburuak", "ikasleei"}},
    {"apertium-eu-es/es-eu.automorf.bin",
     "es-eu.lxa",
     {"casas", "ni\xF1os", "NI\xD1OS", "d\xE1melo", "Estados Unidos", "a pesar de", "del", "al",
      "c\xF3mo est\xE1s",
      "Espa\xF1"
      "a",
      "ping\xFC"
      "ino",
      "\xE1rbol"}},
    {"apertium-eng-spa/eng-spa.automorf.bin",
     "eng-spa.lxa",
     {"houses", "went", "Went", "gave up", "don't", "children's", "United States", "I'm",
      "New York", "mother-in-law", "ISN'T", "e.g.", "3rd"}},
};

// The tokens, their surfaces and analyses in order, are lt-proc's for every text of a sample:
// the whole word lists are compared by bench/check_analysis.
TEST(AnalysisFile, EqualsLtProcOnASample) {
    if (lxtest::LtProcPath().empty()) {
        GTEST_SKIP() << "lt-proc is not installed";
    }
    lxtest::TempDir scratch("lexaro-analysis");
    for (const RealAnalyser& a : kAnalysers) {
        SCOPED_TRACE(a.analysis);
        if (!std::filesystem::exists(Bin(a)) || !std::filesystem::exists(Analysis(a))) {
            continue;
        }
        std::vector<std::string> texts = a.texts;
        texts.insert(texts.end(), kCommonTexts.begin(), kCommonTexts.end());
        const auto oracle = lxtest::LtProcTokens(Bin(a), texts, scratch.path());
        ASSERT_TRUE(oracle) << "lt-proc did not run";
        lx::morph::TransducerPtr analyser = lx::morph::LoadTransducer(Analysis(a), Mode::Analysis);
        ASSERT_NE(analyser, nullptr);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(lxtest::FormatTokens(lx::morph::Analyse(*analyser, texts[i])),
                      lxtest::FormatTokens((*oracle)[i]))
                << "text \"" << texts[i] << "\"";
        }
    }
}

// A small analyser built in memory: "ab" -> "ab<n>" and "a" -> "a<x>", one standard section.
AnalysisModel SmallModel() {
    AnalysisModel m;
    m.letters = {U'a', U'b'};
    m.tags = {"<n>", "<x>"};
    m.sections = {{0, SectionKind::Standard}};
    m.states.resize(4);
    m.states[0].arcs = {{U'a', U'a', 1, 0.0}};
    m.states[1].arcs = {{U'b', U'b', 2, 0.0}, {0, -2, 3, 0.0}};
    m.states[2].arcs = {{0, -1, 3, 0.0}};
    m.states[3].finalWeight = 0.0;
    return m;
}

class SmallAnalyser : public ::testing::Test {
  protected:
    std::vector<lx::morph::Token> AnalyseWith(const std::string& bytes, const std::string& text) {
        const std::string path = dir_.Write("small.lxa", bytes);
        lx::morph::TransducerPtr t = lx::morph::LoadTransducer(path, Mode::Analysis);
        loaded_ = t != nullptr;
        return t ? lx::morph::Analyse(*t, text) : std::vector<lx::morph::Token>{};
    }
    lxtest::TempDir dir_{"lexaro-analysis"};
    bool loaded_ = false;
};

TEST_F(SmallAnalyser, LongestMatchAndUnknownWords) {
    const std::string bytes = lx::morph::EncodeAnalysis(SmallModel());
    struct Case {
        const char* what;
        std::string text;
        std::string tokens;
    };
    const Case cases[] = {
        {"the longer match", "ab", "ab/ab<n>"},
        {"a word ends before a non-letter", "a.", "a/a<x>"},
        {"no word ends before a letter", "ac", "ac"},
        {"capitals read as small letters", "AB", "AB/ab<n>"},
        {"two words", "a ab", "a/a<x> ab/ab<n>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lxtest::FormatTokens(AnalyseWith(bytes, c.text)), c.tokens);
        EXPECT_TRUE(loaded_);
    }
}

// Files that lie: each gives no analyser, or an analysis within the reader's bounds.
TEST_F(SmallAnalyser, HostileModelsAreBounded) {
    struct Case {
        const char* what;
        void (*spoil)(AnalysisModel&);
    };
    const Case cases[] = {
        {"an empty arc that loops",
         [](AnalysisModel& m) {
             m.states[1].arcs.push_back({0, 0, 1, 0.0});
         }},
        {"paths that double at every letter",
         [](AnalysisModel& m) {
             m.states[0].arcs = {{U'a', U'a', 0, 0.0}, {U'a', U'a', 0, 0.0}};
             m.states[0].finalWeight = 0.0;
         }},
        {"a start that is final (words of no letter)",
         [](AnalysisModel& m) {
             m.sections[0].kind = SectionKind::Inconditional;
             m.states[0].finalWeight = 0.0;
         }},
        {"outputs that loop on an empty arc",
         [](AnalysisModel& m) {
             m.states[3].arcs = {{0, -1, 3, 0.0}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnalysisModel m = SmallModel();
        c.spoil(m);
        // Any answer will do, so long as one comes.
        AnalyseWith(lx::morph::EncodeAnalysis(m), std::string(200, 'a') + " ab");
        EXPECT_TRUE(loaded_);
    }
}

// The end of the text is no character of it, even for a file that counts every character as
// a letter: no token spells it.
TEST_F(SmallAnalyser, NoTokenSpellsTheEndOfTheText) {
    for (const std::u32string& letters : {std::u32string(U"ab\n"), std::u32string(U"\0\nab", 4)}) {
        AnalysisModel m = SmallModel();
        m.letters = {letters.begin(), letters.end()};
        for (const std::string text : {"ab", "ac", "b", "a\xC9"}) {
            SCOPED_TRACE("text \"" + text + "\", " + std::to_string(letters.size()) + " letters");
            std::size_t spelt = 0;
            for (const lx::morph::Token& t : AnalyseWith(lx::morph::EncodeAnalysis(m), text)) {
                EXPECT_EQ(t.surface.find('\0'), std::string::npos);
                spelt += t.surface.size();
            }
            EXPECT_TRUE(loaded_);
            EXPECT_LE(spelt, text.size() + 1) << "the line end the analyser is given may be read";
        }
    }
}

// Damaged bytes of a real analysis file: cut short, bit flips, random bytes after a sound
// header. Each is refused or analysed; none ends the process.
TEST_F(SmallAnalyser, DamagedRealFilesAreRefusedOrBounded) {
    const std::string real = lxtest::ReadFile(LEXARO_PROGRAM_DIR "/eu-en.lxa");
    if (real.empty()) {
        GTEST_SKIP() << "no eu-en.lxa in the program folder";
    }
    std::mt19937 random(23);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE("truncation " + std::to_string(i));
        AnalyseWith(real.substr(0, random() % real.size()), "etxean");
        EXPECT_FALSE(loaded_) << "a file cut short is refused by its size";
    }
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE("bit flips " + std::to_string(i));
        std::string flipped = real;
        for (int k = 0; k < 64; ++k) {
            flipped[random() % flipped.size()] ^= static_cast<char>(1 << (random() % 8));
        }
        AnalyseWith(flipped, "etxean gizonak ETXEAN");
    }
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE("random bytes after the header " + std::to_string(i));
        std::string noise = real.substr(0, lx::morph::kAnalysisHeaderSize);
        while (noise.size() < real.size()) {
            noise += static_cast<char>(random());
        }
        AnalyseWith(noise, "etxean");
    }
}

// A 2 GB file (sparse, so the test stays small) behind a sound header is refused without
// being read.
TEST_F(SmallAnalyser, AHugeFileIsRefused) {
    const std::string path = dir_.Write("huge.lxa", lx::morph::EncodeAnalysis(SmallModel()));
    ASSERT_EQ(::truncate(path.c_str(), off_t{2} << 30), 0);
    EXPECT_EQ(lx::morph::LoadTransducer(path, Mode::Analysis), nullptr);
}

// Every fault of the header has its refusal.
TEST(AnalysisView, HeaderFaults) {
    const std::string good = lx::morph::EncodeAnalysis(SmallModel());
    struct Case {
        const char* what;
        std::string bytes;
        lx::morph::AnalysisFault fault;
    };
    auto with32 = [&](std::size_t at, std::uint32_t v) {
        std::string b = good;
        for (int i = 0; i < 4; ++i) {
            b[at + i] = static_cast<char>(v >> (8 * i));
        }
        return b;
    };
    const Case cases[] = {
        {"sound", good, lx::morph::AnalysisFault::None},
        {"shorter than the header", good.substr(0, 79), lx::morph::AnalysisFault::TooShort},
        {"another signature", "X" + good.substr(1), lx::morph::AnalysisFault::Signature},
        {"another version", with32(16, 2), lx::morph::AnalysisFault::Version},
        {"grown", good + "x", lx::morph::AnalysisFault::Size},
        {"states beyond the end", with32(40, 0x10000000), lx::morph::AnalysisFault::Region},
        {"arcs before the header", with32(52, 4), lx::morph::AnalysisFault::Region},
        {"no section", with32(32, 0), lx::morph::AnalysisFault::Sections},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lx::morph::MemoryBytes bytes(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                     c.bytes.size());
        lx::morph::AnalysisView view;
        EXPECT_EQ(view.Open(bytes, c.bytes.size()), c.fault);
    }
}

}  // namespace
