// The analysis files against Apertium's own analyser on whole word lists: every word analysed
// both ways, the tokens (surfaces, analyses and their order) and the lemma sets compared.
//
//   check_analysis BIN ANALYSIS WORDLIST...
//
// Word lists are UTF-8, one word a line (hunspell's *.dic lists lose their "/flags"); words
// outside Windows-1252 are skipped, as the program cannot hold them. Each word is also tried
// capitalised and in capitals, and every tenth word with the word after it (multiwords). Prints the
// counts and the first differences; exit status 0 when every lemma set is equal, 1 otherwise, 2 on
// a bad argument.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "morph/morph.h"
#include "platform/exchange/cp1252.h"
#include "tests/support/ltproc_oracle.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<std::string> ReadWords(const std::vector<std::string>& paths) {
    std::set<std::string> seen;
    std::vector<std::string> words;
    for (const std::string& path : paths) {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            line = line.substr(0, line.find('/'));
            line = line.substr(0, line.find('\t'));
            std::string cp1252;
            if (line.empty() || !lx::Utf8ToCp1252Strict(line, cp1252) ||
                !seen.insert(cp1252).second) {
                continue;
            }
            words.push_back(cp1252);
        }
    }
    return words;
}

// The texts tried: each word, capitalised, in capitals, and every tenth with the next one.
std::vector<std::string> Texts(const std::vector<std::string>& words) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string upper = words[i];
        for (char& c : upper) {
            c = static_cast<char>(lx::Cp1252ToUpper(static_cast<unsigned char>(c)));
        }
        std::string capital = words[i];
        capital[0] = upper[0];
        texts.push_back(words[i]);
        texts.push_back(capital);
        texts.push_back(upper);
        if (i % 10 == 0 && i + 1 < words.size()) {
            texts.push_back(words[i] + " " + words[i + 1]);
        }
    }
    return texts;
}

std::set<std::string> LemmaSet(const std::vector<lx::morph::Token>& tokens) {
    std::set<std::string> lemmas;
    for (const lx::morph::Token& t : tokens) {
        for (const std::string& a : t.analyses) {
            lemmas.insert(lx::morph::LemmaOf(a));
        }
    }
    return lemmas;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: check_analysis BIN ANALYSIS WORDLIST...\n");
        return 2;
    }
    const std::vector<std::string> words = Texts(ReadWords({argv + 3, argv + argc}));
    lx::morph::TransducerPtr analyser =
        lx::morph::LoadTransducer(argv[2], lx::morph::Mode::Analysis);
    if (!analyser || words.empty()) {
        std::fprintf(stderr, "check_analysis: no analysis file %s, or no words\n", argv[2]);
        return 2;
    }
    lxtest::TempDir scratch;
    const auto t0 = std::chrono::steady_clock::now();
    const auto oracle = lxtest::LtProcTokens(argv[1], words, scratch.path());
    const auto t1 = std::chrono::steady_clock::now();
    if (!oracle) {
        std::fprintf(stderr, "check_analysis: lt-proc cannot be run on %s\n", argv[1]);
        return 2;
    }
    std::vector<std::vector<lx::morph::Token>> ours;
    ours.reserve(words.size());
    for (const std::string& w : words) {
        ours.push_back(lx::morph::Analyse(*analyser, w));
    }
    const auto t2 = std::chrono::steady_clock::now();
    std::size_t nTokenDiffs = 0;
    std::size_t nLemmaDiffs = 0;
    std::size_t nAnalysed = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        nAnalysed += LemmaSet((*oracle)[i]).empty() ? 0 : 1;
        const bool sameTokens = lxtest::FormatTokens(ours[i]) == lxtest::FormatTokens((*oracle)[i]);
        const bool sameLemmas = LemmaSet(ours[i]) == LemmaSet((*oracle)[i]);
        nTokenDiffs += sameTokens ? 0 : 1;
        nLemmaDiffs += sameLemmas ? 0 : 1;
        if (!sameTokens && nTokenDiffs <= 10) {
            std::printf("differs: %s\n  lt-proc: %s\n  ours:    %s\n",
                        lx::Cp1252ToUtf8(words[i]).c_str(),
                        lx::Cp1252ToUtf8(lxtest::FormatTokens((*oracle)[i])).c_str(),
                        lx::Cp1252ToUtf8(lxtest::FormatTokens(ours[i])).c_str());
        }
    }
    using ms = std::chrono::duration<double, std::milli>;
    std::printf(
        "%s: %zu texts (%zu with an analysis); tokens differ for %zu, lemma sets for %zu; "
        "lt-proc %.0f ms, ours %.0f ms\n",
        argv[2], words.size(), nAnalysed, nTokenDiffs, nLemmaDiffs, ms(t1 - t0).count(),
        ms(t2 - t1).count());
    return nLemmaDiffs == 0 ? 0 : 1;
}
