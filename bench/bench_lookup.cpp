// Look-up cost on generated dictionaries of 1,000 to 1,000,000 entries, plain and coded: the
// engine (search, window and the match's translations; a move by seven entries) against two
// baselines of the same search, one pread per field and a memory map.
//
// Counters per look-up: bytes read from the file, system calls, and the process's peak
// resident memory, which must stay the same whatever the dictionary's size (the memory map's
// touched pages count as resident, so its peak grows with the file).
//
// Run: ./dev.sh bench, or build/default/bench/bench_lookup [--benchmark_filter=REGEX]. The
// dictionaries are made once in /tmp (lexaro-bench-*.dic).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/engine_harness.h"

namespace {

std::string Headword(std::int64_t n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "hitz%07lld", static_cast<long long>(n));
    return buf;
}

// The dictionary file for a size and kind, made once in a child process so that making it
// adds nothing to the peak memory measured here.
std::string DictionaryFile(std::int64_t count, bool coded) {
    const std::string path =
        "/tmp/lexaro-bench-" + std::to_string(count) + (coded ? "-coded" : "-plain") + ".dic";
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        return path;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<lxdict::Entry> entries;
        entries.reserve(static_cast<std::size_t>(count));
        for (std::int64_t n = 0; n < count; ++n) {
            entries.push_back(
                {Headword(n),
                 {"itzulpen" + std::to_string(n % 977), "beste", "hitz" + std::to_string(n % 31)}});
        }
        std::string bytes;
        std::string error;
        lxdict::EncodeDictionary(entries, coded, false, bytes, error);
        const std::string temp = path + ".tmp";
        FILE* f = std::fopen(temp.c_str(), "wb");
        const bool ok =
            f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (f != nullptr) {
            std::fclose(f);
        }
        ::_exit(ok && std::rename(temp.c_str(), path.c_str()) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return path;
}

double PeakMemoryKb() {
    struct rusage ru;
    ::getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_maxrss);
}

// Cheap, repeatable choice of words: every look-up a different one.
std::int64_t NextWord(std::uint64_t& state, std::int64_t count) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::int64_t>((state >> 33) % static_cast<std::uint64_t>(count));
}

struct EngineRun {
    lxtest::EngineHarness harness;
};

// The layer and its dialog live until the process ends (the layer's own tables go first).
EngineRun& EngineFor(const std::string& path) {
    static EngineRun* run = nullptr;
    static std::string current;
    if (run == nullptr || current != path) {
        delete run;
        run = new EngineRun();
        current = path;
    }
    run->harness.UsePath(0, path);
    return *run;
}

void SetCounters(benchmark::State& state, const StreamCounters& before, const std::string& per) {
    const StreamCounters after = GetStreamCounters();
    const double n = static_cast<double>(state.iterations());
    state.counters["bytes/" + per] = static_cast<double>(after.lBytesRead - before.lBytesRead) / n;
    state.counters["syscalls/" + per] =
        static_cast<double>(after.lSystemCalls - before.lSystemCalls) / n;
    state.counters["peak_kb"] = PeakMemoryKb();
}

void BM_EngineLookup(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    const bool coded = state.range(1) != 0;
    EngineRun& run = EngineFor(DictionaryFile(count, coded));
    run.harness.Search(0, Headword(0));  // opens the file: header and tree once
    std::uint64_t seed = 42;
    const StreamCounters before = GetStreamCounters();
    for (auto _ : state) {
        const std::string word = Headword(NextWord(seed, count));
        std::memcpy(szSearchText, word.c_str(), word.size() + 1);
        SearchDictionary(0);
    }
    SetCounters(state, before, "lookup");
}

void BM_EngineMove(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    const bool coded = state.range(1) != 0;
    EngineRun& run = EngineFor(DictionaryFile(count, coded));
    run.harness.Search(0, Headword(count / 2));
    const StreamCounters before = GetStreamCounters();
    for (auto _ : state) {
        // Paging on through the dictionary, as a user holding Page Down; back to the start
        // at its end.
        if (lWindowEnd >= count - 1) {
            lWindowStart = -kWindowMove;
        }
        PageForward(TRUE);
    }
    SetCounters(state, before, "move");
}

// The same look-up straight on the file: the search, the window's fifteen entries and the
// match's translations, each field its own read.
class FileView {
  public:
    virtual ~FileView() = default;
    virtual std::int32_t Long(std::int64_t at) = 0;
    virtual void Text(std::int64_t at, char* out, std::size_t size) = 0;
    std::uint64_t nCalls = 0;
};

class PreadView : public FileView {
  public:
    explicit PreadView(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY)) {}
    ~PreadView() override { ::close(fd_); }
    std::int32_t Long(std::int64_t at) override {
        std::int32_t v = 0;
        ++nCalls;
        if (::pread(fd_, &v, 4, at) != 4) {
            return -1;
        }
        return v;
    }
    void Text(std::int64_t at, char* out, std::size_t size) override {
        ++nCalls;
        const ssize_t n = ::pread(fd_, out, size - 1, at);
        out[n > 0 ? n : 0] = '\0';
    }

  private:
    int fd_;
};

class MmapView : public FileView {
  public:
    explicit MmapView(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        struct stat st;
        ::fstat(fd, &st);
        size_ = static_cast<std::size_t>(st.st_size);
        base_ = static_cast<const char*>(::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0));
        ::close(fd);
    }
    ~MmapView() override { ::munmap(const_cast<char*>(base_), size_); }
    std::int32_t Long(std::int64_t at) override {
        std::int32_t v;
        std::memcpy(&v, base_ + at, 4);
        return v;
    }
    void Text(std::int64_t at, char* out, std::size_t size) override {
        const std::size_t n = std::min(size - 1, size_ - static_cast<std::size_t>(at));
        std::memcpy(out, base_ + at, n);
        out[n] = '\0';
    }

  private:
    const char* base_ = nullptr;
    std::size_t size_ = 0;
};

// The headword line of a plain entry, as the engine reads it.
void Headline(FileView& f, std::int32_t index, char* text) {
    f.Text(f.Long(64 + 4 * static_cast<std::int64_t>(index)), text, 80);
    char* nl = std::strchr(text, '\n');
    if (nl != nullptr) {
        *nl = '\0';
    }
}

std::int32_t BaselineLookup(FileView& f, std::int32_t count, const char* word) {
    char text[kTextSize];
    std::int32_t lo = 0;
    std::int32_t hi = count - 1;
    while (lo + 1 < hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        Headline(f, mid, text);
        if (CompareSimple(word, text) > 0) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    Headline(f, hi, text);
    const std::int32_t start = std::max(0, std::min(hi - 4, count - 15));
    for (std::int32_t e = start; e < std::min(start + 15, count); ++e) {
        Headline(f, e, text);
    }
    char translations[8100];
    f.Text(f.Long(64 + 4 * static_cast<std::int64_t>(hi)), translations, sizeof translations);
    return hi;
}

template <class View>
void BM_Baseline(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    View view(DictionaryFile(count, false));
    std::uint64_t seed = 42;
    for (auto _ : state) {
        const std::string word = Headword(NextWord(seed, count));
        benchmark::DoNotOptimize(
            BaselineLookup(view, static_cast<std::int32_t>(count), word.c_str()));
    }
    state.counters["syscalls/lookup"] =
        static_cast<double>(view.nCalls) / static_cast<double>(state.iterations());
    state.counters["peak_kb"] = PeakMemoryKb();
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (std::int64_t count : {1000, 100000, 1000000}) {
        for (int coded : {0, 1}) {
            b->Args({count, coded});
        }
    }
    b->ArgNames({"entries", "coded"});
}

BENCHMARK(BM_EngineLookup)->Apply(Sizes);
BENCHMARK(BM_EngineMove)->Apply(Sizes);
BENCHMARK(BM_Baseline<PreadView>)
    ->Name("BM_PreadBaseline")
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->ArgName("entries");
BENCHMARK(BM_Baseline<MmapView>)
    ->Name("BM_MmapBaseline")
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->ArgName("entries");

}  // namespace

BENCHMARK_MAIN();
