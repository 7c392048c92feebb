// lxdict on hostile input, against the same work on sound input in the same run:
//
// - `check` per entry on a sound file and on the same file with its coded flag flipped (every
//   entry then decodes as noise that never ends); the ratio stays small because reading stops
//   where the program's reader stops.
// - dictd definitions of 1,000 to 100,000 items: finding repeated translations is linear, so
//   the time per item stays flat (the Complexity line says O(N)).
//
// Run: ./dev.sh bench, or build/default/bench/bench_lxdict_input.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/format.h"
#include "tests/support/dictionaries.h"
#include "tools/lxdict/dictfile.h"
#include "tools/lxdict/examine.h"
#include "tools/lxdict/readers.h"

namespace {

// A plain dictionary of `count` entries, as `check` sees it; flipped: its coded flag set.
lxdict::Inspection CheckedFile(int count, bool flipped) {
    std::vector<lxdict::Entry> entries;
    for (int n = 0; n < count; ++n) {
        char word[32];
        std::snprintf(word, sizeof word, "hitz%07d", n);
        entries.push_back({word, {"itzulpen" + std::to_string(n % 977), "beste"}});
    }
    std::string bytes;
    std::string error;
    lxtest::EncodeDictionary(entries, false, false, bytes, error);
    if (flipped) {
        bytes[kCodedOffset] = 1;
    }
    char path[] = "/tmp/lexaro-bench-check-XXXXXX";
    const int fd = ::mkstemp(path);
    const bool written =
        fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (fd >= 0) {
        ::close(fd);
    }
    lxdict::Inspection f;
    if (!written || !lxdict::InspectFile(path, f)) {
        f.count = 0;  // a flipped file whose tree cannot be read: nothing to check
    }
    ::unlink(path);
    return f;
}

void BM_CheckPerEntry(benchmark::State& state) {
    const lxdict::Inspection f = CheckedFile(5000, state.range(0) != 0);
    if (f.count == 0) {
        state.SkipWithError("the flipped file's tree is unreadable");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(lxdict::CheckDictionary(f));
    }
    state.SetItemsProcessed(state.iterations() * f.count);
    state.SetLabel(state.range(0) != 0 ? "coded flag flipped" : "sound");
}
BENCHMARK(BM_CheckPerEntry)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DictdDefinitionItems(benchmark::State& state) {
    std::string text = "word\n";
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        text += "item" + std::to_string(i) + (i % 10 == 9 ? "\n" : ", ");
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(lxdict::SplitDefinition("word", text));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DictdDefinitionItems)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
