// The look-up's analysers on the real dictionaries of the program folder.
//
//   BM_FirstAnalysedLookup   a look-up of an inflected word right after the dictionary's
//                            analyser was named: load, analysis and searches
//   BM_LaterAnalysedLookup   the same once the analyser is loaded
//   BM_ExactLookup           the peer: a look-up of a headword, which never analyses
//   BM_Analysis              the analysis alone (morph), without the dictionary
//   BM_PeakMemory            peak resident memory of a process before and after its first
//                            analysed look-up, and that look-up's time with the lttoolbox
//                            module's loading (measured in a child process of its own)
//   BM_TextCoverage          the share of a real text's words each dictionary finds, without
//                            and with its analyser
//
// The real text: the Basque, Spanish and English (original) messages of dpkg, apt, tar and
// coreutils as installed under /usr/share/locale, read from the system at run time (their
// translators' work, not ours; nothing of it is kept in the repository).
//
// Run: ./dev.sh bench, or build/default/bench/bench_analyser [--benchmark_filter=REGEX].
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "morph/morph.h"
#include "platform/exchange/cp1252.h"
#include "resources/resource.h"
#include "tests/support/engine_harness.h"

namespace {

const std::string kProgramDir = LEXARO_PROGRAM_DIR;

struct Direction {
    const char* name;      // the dictionary's extension
    const char* analyser;  // its analyser's file in the program folder
    const char* language;  // the text's language: a locale folder, or "en" for the originals
    const char* word;      // an inflected word of that language
    const char* headword;  // a headword of the dictionary
};

const Direction kDirections[] = {
    {"EUI", "eu-en.lxa", "eu", "etxean", "etxe"},
    {"IEU", "eng-spa.lxa", "en", "houses", "house"},
    {"EUG", "eu-es.lxa", "eu", "etxean", "etxe"},
    {"GEU", "es-eu.lxa", "es", "casas", "casa"},
};

bool Exists(const std::string& path) {
    return std::ifstream(path).good();
}

std::string DictionaryPath(const Direction& d) {
    return kProgramDir + "/LEXARO." + d.name;
}
std::string AnalyserPath(const Direction& d) {
    return kProgramDir + "/" + d.analyser;
}

// Skips the benchmark, saying why, when the direction's files were not built.
bool Ready(benchmark::State& state, const Direction& d) {
    if (!Exists(DictionaryPath(d)) || !Exists(AnalyserPath(d))) {
        state.SkipWithError("the real dictionaries or their analysers were not built");
        return false;
    }
    return true;
}

struct EngineRun {
    lxtest::EngineHarness harness;
};

EngineRun& Engine(const Direction& d, bool withAnalyser) {
    static EngineRun* run = new EngineRun();  // lives until the process ends
    run->harness.UsePath(0, DictionaryPath(d));
    SetSlotAnalyser(0, withAnalyser ? AnalyserPath(d).c_str() : "");
    return *run;
}

void Search(const char* text) {
    std::snprintf(szSearchText, sizeof szSearchText, "%s", text);
    bSearchDone = TRUE;
    SearchDictionary(0);
}

void BM_FirstAnalysedLookup(benchmark::State& state) {
    const Direction& d = kDirections[state.range(0)];
    if (!Ready(state, d)) {
        return;
    }
    Engine(d, false);
    Search(d.headword);  // the dictionary is open; only the analyser is new each time
    for (auto _ : state) {
        SetSlotAnalyser(0, "");
        SetSlotAnalyser(0, AnalyserPath(d).c_str());
        Search(d.word);
    }
    state.SetLabel(std::string(d.name) + " " + d.word + " -> " + szLemmaUsed);
}

// The same look-up again and again with the analyser loaded: of an inflected word (analysed)
// or of a headword (never analysed, the peer).
void RepeatedLookup(benchmark::State& state, bool inflected) {
    const Direction& d = kDirections[state.range(0)];
    if (!Ready(state, d)) {
        return;
    }
    const char* text = inflected ? d.word : d.headword;
    Engine(d, true);
    Search(text);
    for (auto _ : state) {
        Search(text);
    }
    state.SetLabel(std::string(d.name) + " " + text + (inflected ? " -> " : "") +
                   (inflected ? szLemmaUsed : ""));
}

void BM_LaterAnalysedLookup(benchmark::State& state) {
    RepeatedLookup(state, true);
}

void BM_ExactLookup(benchmark::State& state) {
    RepeatedLookup(state, false);
}

void BM_Analysis(benchmark::State& state) {
    const Direction& d = kDirections[state.range(0)];
    if (!Ready(state, d)) {
        return;
    }
    lx::morph::TransducerPtr analyser =
        lx::morph::LoadTransducer(AnalyserPath(d), lx::morph::Mode::Analysis);
    for (auto _ : state) {
        benchmark::DoNotOptimize(lx::morph::Lemmas(*analyser, d.word));
    }
    state.SetLabel(std::string(d.analyser) + " " + d.word);
}

long PeakKb() {
    struct rusage ru;
    ::getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// In a fresh child: the engine with the dictionary open and a look-up done, then the first
// analysed look-up, which also loads the lttoolbox module. The child writes both peaks and
// that look-up's time to a pipe.
void BM_PeakMemory(benchmark::State& state) {
    const Direction& d = kDirections[state.range(0)];
    if (!Ready(state, d)) {
        return;
    }
    long peaks[3] = {0, 0, 0};
    std::vector<long> firstUs;  // one per child; the median is reported
    for (auto _ : state) {
        int fds[2];
        if (::pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            Engine(d, true);
            Search(d.headword);
            long out[3] = {PeakKb(), 0, 0};
            const auto start = std::chrono::steady_clock::now();
            Search(d.word);
            out[2] = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                           std::chrono::steady_clock::now() - start)
                                           .count());
            out[1] = PeakKb();
            const bool ok = ::write(fds[1], out, sizeof out) == sizeof out;
            ::_exit(ok ? 0 : 1);
        }
        ::close(fds[1]);
        if (::read(fds[0], peaks, sizeof peaks) != sizeof peaks) {
            state.SkipWithError("the child did not report");
        }
        ::close(fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        firstUs.push_back(peaks[2]);
    }
    std::sort(firstUs.begin(), firstUs.end());
    state.counters["peak_kb_before"] = static_cast<double>(peaks[0]);
    state.counters["peak_kb_with_analyser"] = static_cast<double>(peaks[1]);
    state.counters["analyser_kb"] = static_cast<double>(peaks[1] - peaks[0]);
    state.counters["first_lookup_ms"] = static_cast<double>(firstUs[firstUs.size() / 2]) / 1000.0;
}

// ---------------------------------------------------------------------------------------------
// The real text.
// ---------------------------------------------------------------------------------------------

// The strings of a gettext catalogue: originals (English) or translations. The format: magic,
// revision, count, offset of the originals' table, offset of the translations' table; each
// table holds (length, offset) pairs. Every number is checked against the file's size.
std::vector<std::string> CatalogueStrings(const std::string& path, bool translations) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> out;
    auto word = [&](std::size_t at) -> std::uint32_t {
        std::uint32_t v = 0;
        if (at + 4 <= bytes.size()) {
            std::memcpy(&v, bytes.data() + at, 4);
        }
        return v;
    };
    if (bytes.size() < 20 || word(0) != 0x950412DEu) {
        return out;
    }
    const std::uint32_t count = word(8);
    const std::uint32_t table = word(translations ? 16 : 12);
    for (std::uint32_t i = 1; i < count; ++i) {  // entry 0 is the catalogue's header
        const std::size_t at = static_cast<std::size_t>(table) + 8u * i;
        const std::uint32_t length = word(at);
        const std::uint32_t offset = word(at + 4);
        if (at + 8 <= bytes.size() && offset <= bytes.size() && length <= bytes.size() - offset) {
            out.push_back(bytes.substr(offset, length));
        }
    }
    return out;
}

bool IsLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

// The running words (Windows-1252) of the language's messages: runs of letters, without the
// placeholders of printf formats (%s, %d...) and without words of one letter.
std::vector<std::string> TextWords(const char* language) {
    const bool originals = std::strcmp(language, "en") == 0;
    const std::string locale = originals ? "eu" : language;
    std::vector<std::string> words;
    for (const char* domain : {"dpkg", "apt", "tar", "coreutils"}) {
        const std::string path = "/usr/share/locale/" + locale + "/LC_MESSAGES/" + domain + ".mo";
        for (const std::string& message : CatalogueStrings(path, !originals)) {
            const std::string text = lx::Utf8ToCp1252(message);
            std::size_t i = 0;
            while (i < text.size()) {
                std::size_t start = i;
                while (i < text.size() && IsLetter(static_cast<unsigned char>(text[i]))) {
                    ++i;
                }
                const bool placeholder = start > 0 && text[start - 1] == '%';
                if (i - start >= 2 && !placeholder && i - start < kTextSize - 1) {
                    words.push_back(text.substr(start, i - start));
                }
                i = i == start ? i + 1 : i;
            }
        }
    }
    return words;
}

// Whether the look-up of the word selects a headword (an exact match, or a lemma's).
bool Found(const std::string& word) {
    Search(word.c_str());
    return SendDlgItemMessage(hMainDlg, IDC_HEADWORDS, LB_GETCURSEL, 0, 0) >= 0;
}

void BM_TextCoverage(benchmark::State& state) {
    const Direction& d = kDirections[state.range(0)];
    if (!Ready(state, d)) {
        return;
    }
    const std::vector<std::string> words = TextWords(d.language);
    if (words.empty()) {
        state.SkipWithError("no messages of that language are installed");
        return;
    }
    const std::set<std::string> distinct(words.begin(), words.end());
    double shares[2][2] = {};  // [with analyser][running, distinct]
    for (auto _ : state) {
        for (int withAnalyser = 0; withAnalyser < 2; ++withAnalyser) {
            Engine(d, withAnalyser != 0);
            std::set<std::string> found;
            std::size_t nRunning = 0;
            for (const std::string& w : distinct) {
                if (Found(w)) {
                    found.insert(w);
                }
            }
            for (const std::string& w : words) {
                nRunning += found.count(w);
            }
            shares[withAnalyser][0] = 100.0 * static_cast<double>(nRunning) / words.size();
            shares[withAnalyser][1] = 100.0 * static_cast<double>(found.size()) / distinct.size();
        }
    }
    state.counters["words"] = static_cast<double>(words.size());
    state.counters["distinct"] = static_cast<double>(distinct.size());
    state.counters["found_%"] = shares[0][0];
    state.counters["found_analysed_%"] = shares[1][0];
    state.counters["distinct_found_%"] = shares[0][1];
    state.counters["distinct_analysed_%"] = shares[1][1];
    state.SetLabel(std::string(d.name) + " on the " + d.language + " messages");
}

}  // namespace

// First, while this process has loaded nothing that its children would inherit.
BENCHMARK(BM_PeakMemory)->DenseRange(0, 3)->Iterations(9);
BENCHMARK(BM_FirstAnalysedLookup)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaterAnalysedLookup)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExactLookup)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Analysis)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextCoverage)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
