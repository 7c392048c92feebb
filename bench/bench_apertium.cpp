// The Apertium converter of `lxdict build --from apertium` on inputs of the same size: sound
// data (distinct pairs, as the real data is) against a flood of paths that share long
// prefixes (a few dozen bytes per arc, thousands of paths per section). The flood must cost no
// more than the sound data: the reader counts what a section would spell before spelling it.
// And the real Basque -> Spanish data with and without the Spanish generator, for the cost of
// the generated forms.
//
// Counters: input bytes and lines per second (a flood's lines are shorter), pairs kept, and the
// peak memory that one read adds, taken in a child process so that each input's peak is its own.
//
// Run: ./dev.sh bench, or build/default/bench/bench_apertium [--benchmark_filter=REGEX].
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/transducer_text.h"
#include "tools/lxdict/apertium.h"

namespace {

constexpr std::size_t kInputBytes = 6u << 20;

// One section of distinct pairs, each a chain of arcs from the start: "hitzN<n>" to "wordN<n>".
std::string SoundInput() {
    lxtest::TransducerText text;
    for (int i = 0; text.text().size() < kInputBytes; ++i) {
        const std::string left = "hitz" + std::to_string(i);
        const std::string right = "word" + std::to_string(i);
        lxtest::SymbolPairs symbols;
        for (char c : left) {
            symbols.push_back({std::string(1, c), "@0@"});
        }
        for (char c : right) {
            symbols.push_back({"@0@", std::string(1, c)});
        }
        symbols.push_back({"<n>", "<n>"});
        text.AddPath(symbols);
    }
    return text.text();
}

// Sections of a chain of 900 arcs and 17 diamonds: 131,072 paths of 917 symbols each.
std::string FloodInput() {
    std::string section;
    int s = 0;
    for (; s < 900; ++s) {
        section += std::to_string(s) + "\t" + std::to_string(s + 1) + "\ta\tb\n";
    }
    for (int d = 0; d < 17; ++d, ++s) {
        section += std::to_string(s) + "\t" + std::to_string(s + 1) + "\tx\tx\n";
        section += std::to_string(s) + "\t" + std::to_string(s + 1) + "\ty\ty\n";
    }
    section += std::to_string(s) + "\n--\n";
    std::string text;
    while (text.size() < kInputBytes) {
        text += section;
    }
    return text + "0\t1\tu\tw\n1\t2\tr\ta\n2\t3\t<n>\t<n>\n3\n";
}

struct Inputs {
    lxtest::TempDir dir{"lexaro-bench-apertium"};
    std::string sound = dir.Write("sound.att", SoundInput());
    std::string flood = dir.Write("flood.att", FloodInput());
};

const Inputs& TheInputs() {
    static const Inputs inputs;
    return inputs;
}

std::size_t ReadOnce(const std::string& path, const lxdict::ApertiumReadOptions& options) {
    std::vector<lxdict::SourceEntry> out;
    lxdict::ReadApertiumAttWith(path, options, out, nullptr);
    return out.size();
}

// The peak resident memory one read adds, in KB, measured in a child process.
double AddedPeakKb(const std::string& path, const lxdict::ApertiumReadOptions& options) {
    int fds[2];
    if (pipe(fds) != 0) {
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        ReadOnce(path, options);
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        const long added = after.ru_maxrss - before.ru_maxrss;
        const ssize_t n = write(fds[1], &added, sizeof added);
        _exit(n == sizeof added ? 0 : 1);
    }
    close(fds[1]);
    long added = -1;
    if (read(fds[0], &added, sizeof added) != sizeof added) {
        added = -1;
    }
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return static_cast<double>(added);
}

std::size_t LineCount(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::size_t n = 0;
    for (int c; f != nullptr && (c = std::fgetc(f)) != EOF;) {
        n += c == '\n';
    }
    if (f != nullptr) {
        std::fclose(f);
    }
    return n;
}

void RunRead(benchmark::State& state, const std::string& path,
             const lxdict::ApertiumReadOptions& options) {
    std::size_t nKept = 0;
    for (auto _ : state) {
        nKept = ReadOnce(path, options);
        benchmark::DoNotOptimize(nKept);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
    state.counters["lines"] = benchmark::Counter(
        static_cast<double>(LineCount(path)) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
    state.counters["kept"] = static_cast<double>(nKept);
    state.counters["added_peak_kb"] = AddedPeakKb(path, options);
}

void BM_ReadSound(benchmark::State& state) {
    RunRead(state, TheInputs().sound, {});
}
void BM_ReadFlood(benchmark::State& state) {
    RunRead(state, TheInputs().flood, {});
}
BENCHMARK(BM_ReadSound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFlood)->Unit(benchmark::kMillisecond);

// The real Basque -> Spanish data as the build prints it, with and without the generator.
void BM_ReadRealSpanish(benchmark::State& state) {
    const std::string att = LEXARO_DICTS_BINARY_DIR "/eu-es.att";
    const std::string pair = "/usr/share/apertium/apertium-eu-es/eu-es";
    if (!std::filesystem::exists(att) || !std::filesystem::exists(pair + ".autogen.bin")) {
        state.SkipWithError("the real dictionaries' data is not built");
        return;
    }
    lxdict::ApertiumReadOptions options;
    if (state.range(0) != 0) {
        std::string error;
        options.generate =
            lxdict::LoadApertiumGenerator(pair + ".autogen.bin", pair + ".autopgen.bin", error);
    }
    RunRead(state, att, options);
}
BENCHMARK(BM_ReadRealSpanish)->ArgName("generator")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
