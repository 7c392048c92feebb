#include "morph/morph.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using lx::morph::Mode;

const std::string kApertium = "/usr/share/apertium/";
const std::string kEuEn = kApertium + "apertium-eu-en/eu-en.";
const std::string kEuEs = kApertium + "apertium-eu-es/eu-es.";
const std::string kEsEu = kApertium + "apertium-eu-es/es-eu.";
const std::string kEngSpa = kApertium + "apertium-eng-spa/eng-spa.";
const std::string kSpaEng = kApertium + "apertium-eng-spa/spa-eng.";

// The analysis files the build compiles from Apertium's analysers, in the program folder.
const std::string kProgram = LEXARO_PROGRAM_DIR "/";
const std::string kEuEnAnalysis = kProgram + "eu-en.lxa";
const std::string kEuEsAnalysis = kProgram + "eu-es.lxa";
const std::string kEsEuAnalysis = kProgram + "es-eu.lxa";
const std::string kEngSpaAnalysis = kProgram + "eng-spa.lxa";

bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// Lemmas of inflected words, first word of the text only, tags gone. Texts are Windows-1252.
TEST(MorphLemmas, RealAnalysersGiveDictionaryForms) {
    struct Case {
        std::string analyser;
        std::string text;
        std::vector<std::string> lemmas;
    };
    const Case cases[] = {
        // Basque cases and plurals; `+` joined determiners and postpositions dropped.
        {kEuEnAnalysis, "etxean", {"etxe"}},
        {kEuEnAnalysis, "mendira", {"mendi"}},
        {kEuEnAnalysis, "gizonak", {"gizon"}},
        {kEuEsAnalysis, "etxekoa", {"etxeko", "etxe"}},
        // Capitalised at the start of a sentence, and all capitals: the dictionary's case.
        {kEuEnAnalysis, "Etxean", {"etxe"}},
        {kEuEnAnalysis, "ETXEAN", {"etxe"}},
        // Several words: their first lemmas joined (a multiword), then the first one's lemmas;
        // punctuation is no word. An unknown word leaves no joined lemma.
        {kEuEnAnalysis, "egin dut", {"egin ukan", "egin"}},
        {kEuEnAnalysis, "musua eman.", {"musu eman", "musu"}},
        {kEuEnAnalysis, "etxean.", {"etxe"}},
        {kEuEnAnalysis, "mendira xqzw", {"mendi"}},
        {kEngSpaAnalysis, "gave up", {"give up", "give"}},
        // English plurals and past tenses.
        {kEngSpaAnalysis, "houses", {"house"}},
        {kEngSpaAnalysis, "went", {"go"}},
        {kEngSpaAnalysis, "Went", {"go"}},
        // Spanish plurals, verb forms, accents and enclitics.
        {kEsEuAnalysis, "casas", {"casa", "casar"}},
        {kEsEuAnalysis, "ni\xF1os", {"ni\xF1o"}},
        {kEsEuAnalysis, "NI\xD1OS", {"ni\xF1o"}},
        {kEsEuAnalysis, "d\xE1melo", {"dar"}},
        // A hyphenated word: after its own lemmas, its last part as it is, then that part's
        // lemmas (the head of a compound is its last part).
        {kEuEnAnalysis, "fitxategi-izena", {"izena", "izen"}},
        {kEuEnAnalysis, "datu-basearen", {"datu-base", "basearen", "base"}},
        {kEngSpaAnalysis, "well-known", {"well known", "well", "known", "know"}},
        {kEuEnAnalysis, "gizonak etxe-etxean", {"gizon etxe etxe", "gizon"}},
        // Unknown words and texts without a word have no lemma.
        {kEuEnAnalysis, "xqzw", {}},
        {kEuEnAnalysis, "", {}},
        {kEuEnAnalysis, "^$/<>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (!Exists(c.analyser)) {
            GTEST_SKIP() << c.analyser << " is not installed";
        }
        lx::morph::TransducerPtr analyser = lx::morph::LoadTransducer(c.analyser, Mode::Analysis);
        ASSERT_NE(analyser, nullptr) << c.analyser;
        EXPECT_EQ(lx::morph::Lemmas(*analyser, c.text), c.lemmas);
    }
}

// The same transducer answers many calls in turn, each independent of the one before.
TEST(MorphLemmas, RepeatedCallsDoNotInterfere) {
    const std::string path = kEuEnAnalysis;
    if (!Exists(path)) {
        GTEST_SKIP() << path << " is not installed";
    }
    lx::morph::TransducerPtr analyser = lx::morph::LoadTransducer(path, Mode::Analysis);
    ASSERT_NE(analyser, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lx::morph::Lemmas(*analyser, "mendira"), std::vector<std::string>{"mendi"});
        EXPECT_EQ(lx::morph::Lemmas(*analyser, "xqzw"), std::vector<std::string>{});
        EXPECT_EQ(lx::morph::Lemmas(*analyser, "etxean"), std::vector<std::string>{"etxe"});
    }
}

// The raw analyses keep their tags and every part, for callers that need them.
TEST(MorphAnalyse, TokensKeepTagsAndOrder) {
    const std::string path = kEuEnAnalysis;
    if (!Exists(path)) {
        GTEST_SKIP() << path << " is not installed";
    }
    lx::morph::TransducerPtr analyser = lx::morph::LoadTransducer(path, Mode::Analysis);
    ASSERT_NE(analyser, nullptr);
    std::vector<lx::morph::Token> tokens = lx::morph::Analyse(*analyser, "gizonak xqzw");
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].surface, "gizonak");
    EXPECT_EQ(tokens[0].analyses, (std::vector<std::string>{"gizon<n>+a<det><art><pl>",
                                                            "gizon<n>+a<det><art><sg>+k<post>"}));
    EXPECT_EQ(tokens[1].surface, "xqzw");
    EXPECT_TRUE(tokens[1].analyses.empty());
}

TEST(MorphLemmaOf, StripsTagsCompoundPartsAndJoinsMultiwordTails) {
    struct Case {
        const char* analysis;
        const char* lemma;
    };
    const Case cases[] = {
        {"etxe<n>+a<det><art><sg>+an<post>", "etxe"},
        {"go<vblex><past>", "go"},
        {"take<vblex><past># out", "take out"},
        {"a lot of<adv>", "a lot of"},
        {"anai-arreba<n>", "anai-arreba"},
        {"plain", "plain"},
        {"<n>", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lx::morph::LemmaOf(c.analysis), c.lemma) << c.analysis;
    }
}

// Generation, then the post-generator where the pair has one.
TEST(MorphGenerate, RealGeneratorsGiveSurfaceForms) {
    struct Case {
        std::string prefix;  // pair directory and name; autogen.bin and autopgen.bin follow
        std::string lemmaAndTags;
        std::optional<std::string> surface;
    };
    const Case cases[] = {
        {kEuEs, "chico<n><f><sg>", "chica"},
        {kEuEs, "hijo<n><f><sg>", "hija"},
        {kEuEs, "hermano<n><m><pl>", "hermanos"},
        {kEuEs, "ni\xF1o<n><m><pl>", "ni\xF1os"},
        {kEuEn, "house<n><pl>", "houses"},
        {kSpaEng, "go<vblex><past>", "went"},
        // Unknown lemmas and forms the generator refuses give nothing.
        {kEuEs, "xqzw<n><m><sg>", std::nullopt},
        {kEuEs, "", std::nullopt},
    };
    for (const Case& c : cases) {
        if (!Exists(c.prefix + "autogen.bin")) {
            GTEST_SKIP() << c.prefix << "autogen.bin is not installed";
        }
        lx::morph::TransducerPtr gen =
            lx::morph::LoadTransducer(c.prefix + "autogen.bin", Mode::Generation);
        ASSERT_NE(gen, nullptr) << c.prefix;
        lx::morph::TransducerPtr pgen =
            lx::morph::LoadTransducer(c.prefix + "autopgen.bin", Mode::Postgeneration);
        EXPECT_EQ(lx::morph::Generate(*gen, pgen.get(), c.lemmaAndTags), c.surface)
            << c.lemmaAndTags;
        EXPECT_EQ(lx::morph::Generate(*gen, nullptr, c.lemmaAndTags), c.surface)
            << c.lemmaAndTags << " without post-generator";
    }
}

// Missing, empty and malformed files mean "no transducer"; so does asking the wrong mode.
TEST(MorphLoad, BadFilesGiveNoTransducer) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "lexaro_morph_test";
    std::filesystem::create_directories(dir);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty.bin", ""},
        {"text.bin", "not a transducer\n"},
        {"header.bin", std::string("LTTB\0\0\0\0\0\0\0\0", 12)},
        {"garbage.bin", std::string(4096, '\xFF')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / c.name).string();
        std::ofstream(path, std::ios::binary) << c.bytes;
        EXPECT_EQ(lx::morph::LoadTransducer(path, Mode::Analysis), nullptr);
    }
    EXPECT_EQ(lx::morph::LoadTransducer((dir / "missing.bin").string(), Mode::Analysis), nullptr);
    EXPECT_EQ(lx::morph::LoadTransducer(dir.string(), Mode::Analysis), nullptr) << "a folder";
    std::filesystem::remove_all(dir);

    lx::morph::LazyTransducer none;
    EXPECT_EQ(lx::morph::Get(none), nullptr);
    lx::morph::LazyTransducer missing{"/nonexistent/x.automorf.bin", Mode::Analysis};
    EXPECT_EQ(lx::morph::Get(missing), nullptr);
    EXPECT_TRUE(missing.bTried);
}

// A named pipe in an analyser's place is no transducer, and is refused without waiting for a
// writer that never comes.
TEST(MorphLoad, APipeIsRefusedWithoutWaiting) {
    lxtest::TempDir dir("lexaro-morph");
    const std::string fifo = dir.MakeFifo("eu-en.automorf.bin");
    lx::morph::TransducerPtr loaded;
    EXPECT_TRUE(lxtest::EndsWithoutAWriter(
        fifo, [&] { loaded = lx::morph::LoadTransducer(fifo, Mode::Analysis); }));
    EXPECT_EQ(loaded, nullptr);
}

TEST(MorphLoad, LazyTransducerLoadsOnceAtFirstUse) {
    const std::string path = kEuEnAnalysis;
    if (!Exists(path)) {
        GTEST_SKIP() << path << " is not installed";
    }
    lx::morph::LazyTransducer lazy{path, Mode::Analysis};
    EXPECT_FALSE(lazy.bTried);
    EXPECT_EQ(lazy.loaded, nullptr);
    lx::morph::Transducer* first = lx::morph::Get(lazy);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(lx::morph::Get(lazy), first);
    // A transducer of the wrong mode does nothing rather than misread its input.
    EXPECT_TRUE(lx::morph::Analyse(*first, "etxean").size() == 1);
    EXPECT_EQ(lx::morph::Generate(*first, nullptr, "etxe<n>"), std::nullopt);
}

}  // namespace
